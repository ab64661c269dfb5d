#pragma once
// Overlay pictures from 32-bit bitmaps: the pixels through conversion code 18 (top row first),
// and the luma mask by a key colour or from the fourth byte, with the chroma mask from it.
#include <cstdint>
#include "foundation/graphics/FastDIB.h"
#include "video/picture/YV12Image.h"

// How the masks come from the bitmap.
struct TDIBMasks {
  enum TKind { None, Key, Alpha } Kind = Key;
  std::int64_t KeyColour = -1;  // -1: the first pixel's colour
  bool SmoothChroma = false;    // the luma mask smoothed over 3x3 for the chroma mask
};

// A new picture of the bitmap's size (nil for an empty bitmap).
PYV12Image YV12FromDIB(const TFastDIB& dib, TDIBMasks masks = {});
// Refills a picture of the bitmap's size; masks are rebuilt (and OldAlpha reset) unless None.
void RefillYV12FromDIB(PYV12Image picture, const TFastDIB& dib, TDIBMasks masks = {});

// Overlay bitmaps are as wide as a multiple of 16 and as high as an even number.
constexpr int RoundUp16(int v) { return (v + 15) & ~15; }
constexpr int RoundUpEven(int v) { return (v + 1) & ~1; }
