#include "outside/pproc/GlyphGroups.h"

#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>
#include "platform/gfx/MaskOps.h"
#include "platform/gfx/PathRaster.h"

namespace {

constexpr double kKeyGrid = 4096;  // per pixel

struct TBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  void Add(double x, double y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  void Add(const TBox& b) {
    Add(b.left, b.top);
    Add(b.right, b.bottom);
  }
};

struct TFigure {
  int from = 0, to = 0;  // elements [from, to), a move first
  TBox box;              // of the control points, which hold the curve
};

std::vector<TFigure> figuresOf(const QPainterPath& outline) {
  std::vector<TFigure> figures;
  const int n = outline.elementCount();
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = outline.elementAt(i);
    if (e.type == QPainterPath::MoveToElement || figures.empty()) figures.push_back(TFigure{i, i, TBox{e.x, e.y, e.x, e.y}});
    TFigure& f = figures.back();
    f.to = i + 1;
    f.box.Add(e.x, e.y);
  }
  return figures;
}

int root(std::vector<int>& parent, int i) {
  while (parent[std::size_t(i)] != i) i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
  return i;
}

// Figures whose boxes overlap, directly or through others, in one group; groups in the order of
// their first figure.
std::vector<std::vector<int>> groupsOf(const std::vector<TFigure>& figures) {
  const int n = int(figures.size());
  std::vector<int> parent(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return figures[std::size_t(a)].box.left < figures[std::size_t(b)].box.left; });
  // A sweep from the left: each figure meets those still open at its left edge.
  for (int i = 0; i < n; ++i) {
    const TBox& a = figures[std::size_t(order[std::size_t(i)])].box;
    for (int j = i + 1; j < n; ++j) {
      const TBox& b = figures[std::size_t(order[std::size_t(j)])].box;
      if (b.left > a.right) break;
      if (b.top <= a.bottom && a.top <= b.bottom)
        parent[std::size_t(root(parent, order[std::size_t(i)]))] = root(parent, order[std::size_t(j)]);
    }
  }
  std::vector<std::vector<int>> groups;
  std::vector<int> slot(std::size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    int& s = slot[std::size_t(root(parent, i))];
    if (s < 0) {
      s = int(groups.size());
      groups.emplace_back();
    }
    groups[std::size_t(s)].push_back(i);
  }
  return groups;
}

// One group covered and widened at an eighth-pixel fraction, its masks' origin relative to the
// group's anchor pixel.
TRasterizedRun rasterizeGroup(const QPainterPath& outline, const std::vector<TFigure>& figures,
                              const std::vector<int>& group, QPointF shift, const TRasterOptions& options) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (int f : group) {
    const TFigure& figure = figures[std::size_t(f)];
    for (int i = figure.from; i < figure.to; ++i) {
      const QPainterPath::Element e = outline.elementAt(i);
      const QPointF p = QPointF(e.x, e.y) + shift;
      if (e.type == QPainterPath::MoveToElement) {
        path.moveTo(p);
      } else if (e.type == QPainterPath::LineToElement) {
        path.lineTo(p);
      } else if (e.type == QPainterPath::CurveToElement && i + 2 < figure.to) {
        const QPainterPath::Element c2 = outline.elementAt(i + 1), end = outline.elementAt(i + 2);
        path.cubicTo(p, QPointF(c2.x, c2.y) + shift, QPointF(end.x, end.y) + shift);
        i += 2;
      }
    }
    path.closeSubpath();
  }
  const QRectF extent = path.controlPointRect();
  const int margin = 2 + int(std::ceil(std::min(options.widening, 64.0)));
  const int width = int(std::ceil(extent.width())) + 2 * margin + 1;
  const QRect area(int(std::floor(extent.left())) - margin, int(std::floor(extent.top())) - margin, (width + 15) & ~15,
                   int(std::ceil(extent.height())) + 2 * margin + 1);
  TRasterizedRun run;
  run.origin = area.topLeft();
  run.body = PathCoverageAlpha8(path, area);
  if (options.hasBorder) run.border = DilateAlpha8(run.body, std::min(options.widening, 64.0));
  return run;
}

// The group's masks into the run's, added and held at 255 (the body) or the larger kept (the
// border), sixteen bytes at a time: group masks are a multiple of sixteen wide and lie within the
// run's.
void place(QImage& into, const QImage& mask, QPoint at, bool add) {
  const qsizetype stride = into.bytesPerLine(), from = mask.bytesPerLine();
  std::uint8_t* row = into.bits() + at.y() * stride + at.x();
  const std::uint8_t* in = mask.constBits();
  const int width = mask.width(), height = mask.height();
  for (int y = 0; y < height; ++y, row += stride, in += from)
    for (int x = 0; x < width; x += 16) {
      auto* o = reinterpret_cast<__m128i*>(row + x);
      const __m128i a = _mm_loadu_si128(o), b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      _mm_storeu_si128(o, add ? _mm_adds_epu8(a, b) : _mm_max_epu8(a, b));
    }
}

}  // namespace

bool ComposeRunFromGlyphs(const QPainterPath& outline, const TRasterOptions& options, int margin,
                          TRasterizedRuns& glyphs, TComposedRun& out) {
  out = TComposedRun{};
  const std::vector<TFigure> figures = figuresOf(outline);
  if (figures.empty()) return true;
  const double subX = options.xsub / 8.0, subY = options.ysub / 8.0;
  struct TPlaced {
    TRasterizedRun masks;  // shared with the cache, which may drop them while later groups are added
    QPoint at;             // the masks' top-left, in pixels
  };
  std::vector<TPlaced> placed;
  QRect united;
  for (const std::vector<int>& group : groupsOf(figures)) {
    // The anchor is the group's first point: its shape is keyed relative to it, on a grid fine
    // enough that no pixel can tell, since a glyph moved along the line lands a rounding off.
    // The group is placed at the eighth pixel nearest to the anchor.
    const QPainterPath::Element first = outline.elementAt(figures[std::size_t(group.front())].from);
    const double ax = std::round((first.x + subX) * 8), ay = std::round((first.y + subY) * 8);
    if (!std::isfinite(ax) || !std::isfinite(ay) || std::fabs(ax) > 8 * 65536.0 || std::fabs(ay) > 8 * 65536.0)
      return false;
    const int fx = int(ax - 8 * std::floor(ax / 8)), fy = int(ay - 8 * std::floor(ay / 8));
    const QPoint pixel(int(std::floor(ax / 8)), int(std::floor(ay / 8)));
    TRunKey key;
    key.options = TRasterOptions{fx, fy, 0, options.widening, 0, options.hasBorder};
    for (int f : group)
      for (int i = figures[std::size_t(f)].from; i < figures[std::size_t(f)].to; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        key.points.insert(key.points.end(),
                          {std::round((e.x - first.x) * kKeyGrid), std::round((e.y - first.y) * kKeyGrid), double(e.type)});
      }
    TRasterizedRuns::Seal(key);
    TRasterizedRun masks;
    if (const TRasterizedRun* seen = glyphs.Find(key)) {
      masks = *seen;
    } else {
      TBox box = figures[std::size_t(group.front())].box;
      for (int f : group) box.Add(figures[std::size_t(f)].box);
      // Also false for points that are not numbers, as a transform can leave them.
      if (!(box.right - box.left <= 16384 && box.bottom - box.top <= 16384)) return false;
      masks = rasterizeGroup(outline, figures, group, QPointF(fx / 8.0 - first.x, fy / 8.0 - first.y), options);
      if (masks.body.isNull() || (options.hasBorder && masks.border.isNull())) return false;  // out of memory
      glyphs.Add(std::move(key), masks);
    }
    const QPoint at = pixel + masks.origin;
    united = united.united(QRect(at, masks.body.size()));
    placed.push_back(TPlaced{std::move(masks), at});
  }
  if (united.width() > 16384 + 256 || united.height() > 16384 + 256) return false;
  const QRect area = united.adjusted(-margin, -margin, margin, margin);
  out.origin = area.topLeft();
  auto blank = [&] {
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    return mask;
  };
  out.body = blank();
  if (options.hasBorder) out.border = blank();
  if (out.body.isNull() || (options.hasBorder && out.border.isNull())) {
    out = TComposedRun{};
    return false;
  }
  for (const TPlaced& p : placed) {
    place(out.body, p.masks.body, p.at - out.origin, true);
    if (options.hasBorder) place(out.border, p.masks.border, p.at - out.origin, false);
  }
  return true;
}
