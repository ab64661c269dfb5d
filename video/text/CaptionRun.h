#pragma once
// Inside the caption layout: the drawing mode and scale, the reference metrics, the run font,
// and the drawing pass over the measured lines.
#include "video/text/CaptionLayout.h"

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
// The rasterizer's colour word for a colour and a transparency (0: opaque).
DWORD CaptionColourWord(COLORREF colour, int transparency);
