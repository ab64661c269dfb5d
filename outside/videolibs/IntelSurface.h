#pragma once
// The output surface record of "LibIntelCodec.dll": the media SDK's 160-byte frame-surface layout
// at the offsets the wrapper reads (the plane pointers widened to 64 bits), NV12 planes.
#include <cstddef>
#include <cstdint>
#include "platform/win32/WinTypes.h"

struct TIntelSurface {
  std::uint8_t reserved0[60];
  std::uint16_t CropW;  // Info.CropW
  std::uint16_t CropH;  // Info.CropH
  std::uint8_t reserved1[70];
  std::uint16_t Pitch;  // Data.Pitch
  std::uint8_t* Y;
  std::uint8_t* UV;  // interleaved U, V
  std::uint8_t reserved2[8];
};
static_assert(offsetof(TIntelSurface, CropW) == 60 && offsetof(TIntelSurface, CropH) == 62);
static_assert(offsetof(TIntelSurface, Pitch) == 134 && offsetof(TIntelSurface, Y) == 136);
static_assert(offsetof(TIntelSurface, UV) == 144 && sizeof(TIntelSurface) == 160);

// The codec codes Intel_Init takes.
inline constexpr std::uint32_t kIntelCodecMpeg2 = MAKEFOURCC('M', 'P', 'G', '2');
inline constexpr std::uint32_t kIntelCodecH264 = MAKEFOURCC('A', 'V', 'C', ' ');
inline constexpr std::uint32_t kIntelCodecVc1 = MAKEFOURCC('V', 'C', '1', ' ');

struct TIntelDecoder;  // opaque
extern "C" {
using TIntel_Init = TIntelDecoder* (*)(std::uint32_t codec, std::int32_t width, std::int32_t height, std::uint32_t fcc,
                                       const std::uint8_t* extra, std::int32_t extraLen, const void* mt, void* wnd);
// > 0 with *surface set: a picture. No data (len 0): the pictures still held come out one per call.
using TIntel_Decode = std::int32_t (*)(TIntelDecoder*, const std::uint8_t* data, std::int32_t len,
                                       TIntelSurface** surface);
using TIntel_UnInit = void (*)(TIntelDecoder*);
}
