#pragma once
// The names of the analogue video standards by their bit in the standards mask.
#include <QString>

inline QString AnalogVideoStandardName(int bit) {
  static const char* const names[] = {"NTSC_M",  "NTSC_M_J", "NTSC_433", "Unknown", "PAL_B",   "PAL_D",   "PAL_G",
                                      "PAL_H",   "PAL_I",    "PAL_M",    "PAL_N",   "PAL_60",  "SECAM_B", "SECAM_D",
                                      "SECAM_G", "SECAM_H",  "SECAM_K",  "SECAM_K1", "SECAM_L", "SECAM_L1"};
  if (bit < 0 || bit >= int(std::size(names))) return QStringLiteral("Unknown");
  return QString::fromLatin1(names[bit]);
}
