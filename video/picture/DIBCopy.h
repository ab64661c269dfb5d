#pragma once
// Pixel work on 32-bit bitmaps: sizing a bitmap held by pointer, filling, and copying or
// stretching a rectangle of one into another, clipped to both.
#include <cstdint>
#include <memory>
#include "foundation/graphics/FastDIB.h"

// Makes the bitmap when missing and gives it the size (kept when it has it).
void SizeDIB(std::unique_ptr<TFastDIB>& dib, int w, int h);
void FillDIB(TFastDIB& dib, std::uint32_t pixel);
// w x h of src at (sx, sy) to dst at (dx, dy); pixels whose 24-bit colour is key stay out
// (-1: every pixel is copied).
void CopyDIBRect(const TFastDIB& src, int sx, int sy, int w, int h, TFastDIB& dst, int dx, int dy,
                 std::int64_t key = -1);
// sw x sh of src at (sx, sy) over dw x dh of dst at (dx, dy), nearest pixel.
void StretchDIBRect(const TFastDIB& src, int sx, int sy, int sw, int sh, TFastDIB& dst, int dx, int dy, int dw, int dh);
