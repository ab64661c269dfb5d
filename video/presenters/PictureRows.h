#pragma once
// The sub and message pictures of the presenters: their rectangles and their rows written into a
// presenter's locked staging texture.
#include <cstdint>
#include "foundation/graphics/FastDIB.h"

// No picture: its source and destination rectangles are empty.
inline constexpr RECT kNoPicture{0, 0, 0, 0};
// A rectangle of a picture that is in use (one never set has no right edge).
inline bool IsPictureRectSet(const RECT& r) { return r.right > 0; }
// The part of a bitmap a picture shows: all of it.
inline RECT PictureSourceOf(const TFastDIB* dib) { return RECT{0, 0, dib->Width(), dib->Height()}; }

// The whole texture transparent (0xFF000000: alpha holds transparency), then the bitmap's rows
// from its first row in memory, cut to the texture; no bitmap leaves it cleared.
void WritePictureRows(void* bits, int pitch, unsigned rows, const TFastDIB* dib);
