#pragma once
// Overlay pictures from 32-bit bitmaps: the pixels through conversion code 18 (top row first),
// and optionally the luma mask keyed by the first pixel's colour with the chroma mask from it.
#include "foundation/graphics/FastDIB.h"
#include "video/picture/YV12Image.h"

// A new picture of the bitmap's size (nil for an empty bitmap).
PYV12Image YV12FromDIB(const TFastDIB& dib, bool withMasks);
// Refills a picture of the bitmap's size; masks are rebuilt (and OldAlpha reset) when asked.
void RefillYV12FromDIB(PYV12Image picture, const TFastDIB& dib, bool withMasks);
