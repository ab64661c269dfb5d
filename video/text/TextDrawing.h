#pragma once
// The text primitives of captions and on-screen texts: measuring one character at a time (the
// caption layout relies on the kerning this leaves out), line-break positions, the caption key
// colour, box down-sampling for the blur modes, outlined text through GDI (offset copies or a
// stroked path) and anti-aliased text through the outside rasterizer.
#include <QString>
#include <cstdint>
#include "foundation/graphics/FastDIB.h"
#include "platform/vcl/Canvas.h"

void GetCharsTextExtent(TCanvas& canvas, const QString& text, SIZE& size);
void GetCharTextExtent(TCanvas& canvas, QChar c, SIZE& size);
// The break position (1-based) for the first n characters: a blank or comma from n div 2 on up
// to n, else from n div 2 - 1 down to n div 4 + 1, else n.
int FindBreakPos(const QString& text, int n);
// Near the style's outline and shadow colours and distinct from both.
COLORREF CaptionKeyColor(int style);
// Truncated means of 3x3 (2x2) blocks, every byte alike, into the target's top-left; a target
// smaller than a third (half) of the source is sized to it.
void Downsample3x3(const TFastDIB& source, TFastDIB& target);
void Downsample2x2(const TFastDIB& source, TFastDIB& target);
inline float PointsToDips(float points) { return points / 72.0f * 96.0f; }
inline float TransparencyToOpacity(int transparency) { return 1.0f - float(transparency) / 255.0f; }

// The outline offset tables (x, y pairs): |dx| + |dy| from 1 to 3, and from 1 to 2.
extern const POINT ThickOutlineOffsets[24];
extern const POINT ThinOutlineOffsets[12];

// Only the outline of text, in the style's "CaptionOutlineColor"; the caller draws the body.
void DrawOutlineText(int style, TCanvas& canvas, int x, int y, const QString& text, bool useDirectWrite,
                     bool advOutline, bool thick);
// Text with an outline at (x, y) into dib through rasterizer context `context` (canvas draws on
// dib and holds the font); alpha 0..255. Without the context, GDI with style 0's outline.
void RasterizerTextOut(int context, TFastDIB& dib, TCanvas& canvas, int x, int y, const QString& text,
                       COLORREF colour, int alpha, bool useDirectWrite);
// The rasterizer's colour word opacity for an alpha (255 at 255).
std::uint32_t RasterizerOpacity(int alpha);
