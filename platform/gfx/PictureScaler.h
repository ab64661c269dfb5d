#pragma once
// Pictures scaled by the scaling library straight into a 32-bit RGB surface: a YUV picture scaled
// and turned to RGB in one pass (the way a video picture reaches the screen without a full-size
// RGB copy first), and an RGB picture scaled.
#include <QRect>

namespace d3d9impl {

class TSurface;

// src's rectangle (a YUV surface, or one holding a YUV picture not yet converted) into dst's
// rectangle (32 bits a pixel), BT.601 studio range as the surfaces' own conversion, bilinear or
// nearest. False, with nothing written, when the scaler cannot take it (another format, a
// rectangle past a surface, a crop on an odd chroma line) or need not (no change of size): the
// caller then goes the general way.
bool ScaleYuvInto(const TSurface& src, const QRect& sr, TSurface& dst, const QRect& dr, bool linear);

// The same for a 32-bit RGB surface (its memory, no picture held), all four bytes scaled.
bool ScaleRgbInto(const TSurface& src, const QRect& sr, TSurface& dst, const QRect& dr, bool linear);

}  // namespace d3d9impl
