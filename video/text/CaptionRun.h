#pragma once
// Inside the caption layout: the drawing mode and scale, the reference metrics, the run font,
// and the drawing pass over the measured lines.
#include "video/text/CaptionLayout.h"

// The reference glyph of sizes and line heights.
inline const QString& CaptionReferenceGlyph() {
  static const QString glyph = QStringLiteral("하");
  return glyph;
}

struct TCaptionMode {
  bool Raster = false;  // the rasterizer draws (context 0)
  int sx = 100, sy = 100;  // scale in percent
  int t = 1;  // font multiplier
  int v = 1;  // coordinate multiplier
};

struct TCaptionMetrics {
  int W = 0;  // width of the reference glyph, pixels
  int L = 0;  // line height, pixels
};

TCaptionMode CaptionModeFor(const TCaptionLayoutInput& in);
// The style's font, or a run's font name and style when the runs are honoured.
void ApplyCaptionFont(TCanvas& canvas, int style, const TCaptionStyle* run, bool html);
void DrawCaptionLines(const TCaptionLayoutInput& in, const TCaptionMode& m, const TCaptionMetrics& metrics, int wrap,
                      TCaptionCalList& lines);
TColor CaptionAlternativeColor();
void SetCaptionLineCounter(int value);
// A piece of text with the style's shadow and body through Direct2D or GDI (the shadow at the
// offset of the path used), or through rasterizer context 0 with its widening and shadow offset.
void DrawCaptionTextGdi(const TCaptionLayoutInput& in, const QString& text, int x, int y, COLORREF colour,
                        POINT gdiShadow, POINT directShadow);
void DrawCaptionTextRasterized(const TCaptionLayoutInput& in, const TCaptionMode& m, const QString& text, int x, int y,
                               COLORREF colour, int widen, int shadowOffset);
// The rasterizer's colour word for a colour and a transparency (0: opaque).
DWORD CaptionColourWord(COLORREF colour, int transparency);
