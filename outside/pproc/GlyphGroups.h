#pragma once
// A run's coverage put together from its glyphs. The outline is split into groups of figures whose
// control boxes overlap (a letter with its holes, letters that touch), and each group is covered
// and widened once per shape and eighth-pixel place, then kept: a caption's lines repeat the same
// few hundred glyphs, so a new line mostly reuses what earlier lines scanned. Groups are disjoint,
// so their coverages add up to the run's; each is placed at the eighth pixel nearest to where the
// outline puts it.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include "outside/pproc/RasterizedRuns.h"

struct TComposedRun {
  QImage body, border;  // Format_Alpha8, same size; the border is null without one
  QPoint origin;        // the masks' top-left, in pixels
};

// The outline in pixels, the run's eighth-pixel offset and its widening; margin pixels are left
// around the masks for a blur. False for an outline too large to rasterize.
bool ComposeRunFromGlyphs(const QPainterPath& outline, const TRasterOptions& options, int margin,
                          TRasterizedRuns& glyphs, TComposedRun& out);
