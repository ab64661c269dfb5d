#pragma once
// The AAC encoder library's interface as the AAC wrapper calls it ("libfaac.dll").
#include <cstdint>

struct faacEncConfiguration {
  int version;
  const char* name;
  const char* copyright;
  unsigned int mpegVersion;    // 0 MPEG-4, 1 MPEG-2
  unsigned int aacObjectType;  // 1 Main, 2 LC
  unsigned int allowMidside;
  unsigned int useLfe;
  unsigned int useTns;
  unsigned long bitRate;  // per channel, bit/s
  unsigned int bandWidth;
  unsigned long quantqual;
  unsigned int outputFormat;  // 0 raw access units, 1 ADTS
  unsigned int inputFormat;   // 1 16-bit
};
using faacEncHandle = void*;

constexpr unsigned kFaacInput16Bit = 1;
constexpr unsigned kFaacOutputRaw = 0, kFaacOutputAdts = 1;
