#pragma once
// Writing a planar 4:2:0 picture into the colour spaces the renderers take.
#include <cstdint>
#include "video/picture/YV12Image.h"

// Colour-space codes; bit 31 writes the destination bottom-up.
enum TColorSpaceCode : std::uint32_t {
  csYV12 = 1,
  csYUY2 = 2,
  csUYVY = 3,
  csI420 = 4,
  csRGB555 = 8,
  csRGB565 = 9,
  csYVYU = 10,
  csBGR24 = 11,
  csBGRA32 = 13,
  csABGR32 = 14,
  csRGBA32 = 15,
  csNV12 = 20,
};
inline constexpr std::uint32_t csBottomUp = 0x80000000u;

// width x height pixels of the picture (luma stride srcStride, chroma srcStride / 2) into dest,
// dstStride pixels per row. chromaShift makes the planar outputs read U and V one byte further
// on. An unknown code writes nothing. viaYUY2 is accepted for callers and has no effect.
void ConvertFromYV12(const TYV12Image* picture, bool chromaShift, int width, int height, int srcStride,
                     std::uint8_t* dest, int dstStride, std::uint32_t code, int viaYUY2);
