#pragma once
// The transform's work picture and its black margin frame.
#include "video/picture/YV12Image.h"

// A picture of w x h with the extras as room in front of each plane: the working planes start
// one w x h picture into their allocations. Its chroma is grey over the picture and
// kWorkGuardRows chroma rows above and below it, and zero beyond.
constexpr int kWorkGuardRows = 32;
PYV12Image MakeWorkPicture(int w, int h, int extraW, int extraH);
// Luma 0 and chroma 128 everywhere outside the picture area (x, y, w, h), each side reaching
// `reach` pixels into it (the picture drawn afterwards covers that part).
void PaintMarginFrame(PYV12Image p, int x, int y, int w, int h, int reach);
