#pragma once
// The records and entry points of the RealAudio codec libraries (C calling convention). Native
// records: host and module share them.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// RAInitDecoder's parameters: packed, as the libraries read them.
struct TRADecoderParams {
  std::uint32_t sampleRate;
  std::uint16_t bitsPerSample;
  std::uint16_t channels;
  std::uint16_t quality;  // 100
  std::uint32_t subPacketSize;
  std::uint32_t codedFrameSize;
  std::uint32_t extraLength;
  const std::uint8_t* extra;
};
#pragma pack(pop)

// What one RADecode call may write at most: the caller's output area is this large.
inline constexpr std::size_t kRAMaxDecodeOutput = 256 * 1024;

using TRAOpenCodec = std::int32_t (*)(void** instance);
using TRAOpenCodec2 = std::int32_t (*)(void** instance, const char* folder);
using TRAInitDecoder = std::int32_t (*)(void* instance, const TRADecoderParams* params);
using TRASetFlavor = std::int32_t (*)(void* instance, std::uint16_t flavor);
using TRADecode = std::int32_t (*)(void* instance, const std::uint8_t* block, std::uint32_t length, std::uint8_t* out,
                                   std::uint32_t* outBytes, std::int32_t quality);
using TRAInstanceCall = std::int32_t (*)(void* instance);
using TRAGetFlavorProperty = void* (*)(void* instance, std::uint16_t flavor, std::uint16_t property,
                                       std::uint16_t* length);
using TRASetDLLAccessPath = std::int32_t (*)(const char* text);
