#pragma once
// Anti-aliased coverage of a filled path, as exact pixel areas accumulated edge by edge and summed
// along each row. Qt's raster engine hands long span lists to a thread pool, and waking it costs
// more than a caption's glyphs take to fill; this runs on the caller's thread alone.
#include <QImage>
#include <QPainterPath>

// A Format_Alpha8 mask of the area's size holding the path's coverage, the path taken in the
// area's coordinates (its top-left is the mask's origin). Winding paths are filled non-zero;
// even-odd paths go to Qt.
QImage PathCoverageAlpha8(const QPainterPath& path, const QRect& area);
