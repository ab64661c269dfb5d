#pragma once
// Every picture entering the video side becomes a planar 4:2:0 picture, and every picture leaving
// it is written back in the colour space its taker wants.
#include <cstdint>
#include "video/picture/YV12Image.h"

// Colour-space codes; bit 31 marks a bottom-up buffer.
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
  csBGR24DIB = 17,  // rows padded to 4 bytes; input only
  csBGRA32In = 18,  // the usual 32-bit bitmap; input only
  csYV12Rows = 19,  // input only
  csNV12 = 20,
};
inline constexpr std::uint32_t csBottomUp = 0x80000000u;

// width x height pixels of source into the picture's planes (luma stride dstStride, chroma
// dstStride / 2). srcStride is in pixels for the packed and 32-bit layouts; planar, NV12 and
// 16-bit sources are read at the width. An unknown code writes nothing; sizes past 32 bits
// throw std::overflow_error.
void ConvertToYV12(TYV12Image* picture, int width, int height, int dstStride, const std::uint8_t* source,
                   int srcStride, std::uint32_t code);

// width x height pixels of the picture (luma stride srcStride, chroma srcStride / 2) into dest,
// dstStride pixels per row. chromaShift makes the planar outputs read U and V one byte further
// on. viaYUY2 is accepted for callers and has no effect.
void ConvertFromYV12(const TYV12Image* picture, bool chromaShift, int width, int height, int srcStride,
                     std::uint8_t* dest, int dstStride, std::uint32_t code, int viaYUY2);

// Where the Y, U and V planes of a planar 4:2:0 buffer (csYV12 or csI420 rows of dstStride bytes,
// height rows) lie, and their strides.
void PlanarBufferPlanes(std::uint8_t* dest, int dstStride, int height, std::uint32_t layout, std::uint8_t* planes[3],
                        int strides[3]);

// Planes to planes, strides in bytes; flip writes the rows bottom to top.
void PlanarCopy(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int srcYStride, int srcCStride,
                std::uint8_t* dy, std::uint8_t* du, std::uint8_t* dv, int dstYStride, int dstCStride, int width,
                int height, bool flip);
