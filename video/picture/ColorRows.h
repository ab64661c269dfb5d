#pragma once
// Row-pair converters between the planes and packed layouts: the plain members and the SIMD
// members of the picture unit's table. Every member gives the bytes stated beside it.
#include "video/picture/PictureUnit.h"

// BT.601 studio range, 13 fractional bits.
struct TYuvToRgbTables {
  std::int32_t y[256], ub[256], ug[256], vg[256], vr[256];
};
const TYuvToRgbTables& YuvToRgbTables();

// Plain members.
void YUY2RowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                   std::uint8_t* u, std::uint8_t* v, int width);
void UYVYRowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                   std::uint8_t* u, std::uint8_t* v, int width);
// RGB in, by byte order (B, G, R offsets and bytes per pixel).
template <int B, int G, int R, int Bpp>
void RgbRowsPlain(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width);
void YV12ToYUY2Plain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width);
void YV12ToUYVYPlain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width);
// RGB out through the lookup tables, by byte order (alpha offset -1: none; written as 0).
template <int B, int G, int R, int A, int Bpp>
void YV12ToRgbPlain(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width);

// SIMD members (x86-64). The MMX-named members of the row slots give the plain bytes, except
// the RGB outputs, which use the 16-bit formula of the MMX member.
void YUY2RowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width);
void UYVYRowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width);
void BGRARowsSimd(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0, std::uint8_t* y1,
                  std::uint8_t* u, std::uint8_t* v, int width);
void YV12ToYUY2Simd(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width);
void YV12ToUYVYSimd(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width);
void YV12ToBGRA32Mmx(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                     std::uint8_t* d0, std::uint8_t* d1, int width);
void YV12ToBGR24Mmx(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u, const std::uint8_t* v,
                    std::uint8_t* d0, std::uint8_t* d1, int width);
// Whole pictures: YUY2 in (plain bytes), and YUY2 out with interpolated chroma, exact (MMX) or
// through averages that may be one off (SSE).
void YUY2ToYV12DirectSimd(TPackedView src, TPlanarView dst, int width, int height);
void YV12ToYUY2DirectMmx(TPlanarView src, TPackedView dst, int width, int height, int firstRow, int endRow,
                         TPlanesOrigin origin);
void YV12ToYUY2DirectSse(TPlanarView src, TPackedView dst, int width, int height, int firstRow, int endRow,
                         TPlanesOrigin origin);
// One pixel of the MMX member's 16-bit formula (B, G, R).
void MmxYuvToRgb(int Y, int U, int V, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r);
