#pragma once
// QuickTime's sound converter as the audio decoder calls it ("QuickTime.qts" with
// "qtmlClient.dll"): the sound description record and the nine entry points. Native records:
// host and module share them.
#include <cstddef>
#include <cstdint>

struct TSoundComponentData {
  std::uint32_t flags;
  std::uint32_t format;  // four-character code, first character in the high byte
  std::uint16_t numChannels;
  std::uint16_t sampleSize;
  std::uint32_t sampleRate;  // Hz
  std::uint32_t sampleCount;
  void* buffer;
  std::uint32_t reserved;
};

constexpr std::uint32_t QTFourCC(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

// What one conversion may write at most: the caller's output area is this large.
inline constexpr std::size_t kQTMaxConvertOutput = 102400;

using TSoundConverter = void*;
using TInitializeQTML = std::int32_t (*)(std::int32_t flags);
using TTerminateQTML = void (*)();
using TSoundConverterOpen = std::int32_t (*)(const TSoundComponentData* in, const TSoundComponentData* out,
                                             TSoundConverter* converter);
using TSoundConverterClose = std::int32_t (*)(TSoundConverter converter);
// 'wave': info points at QuickTime atoms (size and type, big-endian) that end with an empty one.
using TSoundConverterSetInfo = std::int32_t (*)(TSoundConverter converter, std::uint32_t selector, const void* info);
using TSoundConverterGetBufferSizes = std::int32_t (*)(TSoundConverter converter, std::uint32_t inputBytesTarget,
                                                       std::uint32_t* inputFrames, std::uint32_t* inputBytes,
                                                       std::uint32_t* outputBytes);
using TSoundConverterConvertBuffer = std::int32_t (*)(TSoundConverter converter, const void* input,
                                                      std::uint32_t inputFrames, void* output,
                                                      std::uint32_t* outputFrames, std::uint32_t* outputBytes);
using TSoundConverterEndConversion = std::int32_t (*)(TSoundConverter converter, void* output,
                                                      std::uint32_t* outputFrames, std::uint32_t* outputBytes);
using TSoundConverterBeginConversion = std::int32_t (*)(TSoundConverter converter);
