#pragma once
// The DVD pack and PES headers put in front of AC-3 and DTS data for decoders that take the DVD
// forms. The time stamp field holds 0: the sample times carry the timing.
#include <cstdint>
#include <cstring>

inline constexpr int kDvdPackHeaderSize = 14;
inline constexpr int kDvdPesHeaderSize = 21;

// Writes the pack header (when pack) and the PES header for length data bytes with the given
// sub-stream id; the number of header bytes written.
inline int WriteDvdAudioHeaders(std::uint8_t* p, bool pack, int length, std::uint8_t streamId) {
  static constexpr std::uint8_t kPack[kDvdPackHeaderSize] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                                                             0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
  static constexpr std::uint8_t kPes[kDvdPesHeaderSize] = {0x00, 0x00, 0x01, 0xBD, 0x07, 0xEC, 0x81,
                                                           0x80, 0x08, 0x21, 0x00, 0x01, 0x00, 0x01,
                                                           0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x01};
  int at = 0;
  if (pack) {
    std::memcpy(p, kPack, sizeof kPack);
    at = kDvdPackHeaderSize;
  }
  std::uint8_t* pes = p + at;
  std::memcpy(pes, kPes, sizeof kPes);
  const int packet = length + 15;
  pes[4] = std::uint8_t(packet >> 8), pes[5] = std::uint8_t(packet);
  pes[17] = streamId;
  return at + kDvdPesHeaderSize;
}
