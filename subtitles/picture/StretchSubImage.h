#pragma once
// Scales a decoded sub-picture (BGRA, alpha 0 = transparent) into a rectangle of a 32-bit caption
// layer, which holds colour premultiplied by alpha and the alpha inverted (255 = transparent).
#include <cstdint>
#include <vector>
#include "platform/win32/WinTypes.h"

// Column and row tables kept between calls, so that a blit allocates nothing once warm.
struct TStretchScratch {
  std::vector<std::int32_t> cols, rows;
};

// dsth < 0: the destination's rows are stored bottom first.
void StretchSubImage(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dstw, int dsth, int dstpitch,
                     RECT dstrect, TStretchScratch& scratch);

// One bilinear sample at (x, y) in 16.16 fixed point: alpha, and colour already weighted by it.
struct TSubSample {
  std::uint32_t b, g, r, a;
};
TSubSample SampleSubPixel(const std::uint32_t* src, int sw, int sh, std::int64_t x, std::int64_t y);
