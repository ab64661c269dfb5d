// A run put together from its glyphs' kept masks: what covering and widening the whole outline
// gives, but for each glyph landing on the nearest eighth pixel.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <cmath>
#include <QTransform>
#include "outside/pproc/GlyphGroups.h"
#include "platform/gfx/MaskOps.h"
#include "platform/gfx/PathRaster.h"

namespace {

// Text as the rasterizer gets it: points on the 1/64 grid of a path drawn 64 times larger.
QPainterPath textOutline(const QString& text, const QString& family, bool italic) {
  QFont font(family);
  font.setPixelSize(40 * 64);
  font.setItalic(italic);
  QPainterPath big;
  big.addText(0, 40 * 64, font, text);
  QPainterPath grid;
  grid.setFillRule(Qt::WindingFill);
  for (int i = 0; i < big.elementCount(); ++i) {
    const QPainterPath::Element e = big.elementAt(i);
    const QPointF p(std::round(e.x) / 64, std::round(e.y) / 64);
    if (e.type == QPainterPath::MoveToElement) {
      grid.moveTo(p);
    } else if (e.type == QPainterPath::LineToElement) {
      grid.lineTo(p);
    } else if (e.type == QPainterPath::CurveToElement) {
      const QPainterPath::Element c2 = big.elementAt(i + 1), end = big.elementAt(i + 2);
      grid.cubicTo(p, QPointF(std::round(c2.x) / 64, std::round(c2.y) / 64),
                   QPointF(std::round(end.x) / 64, std::round(end.y) / 64));
      i += 2;
    }
  }
  return grid;
}

struct TDifference {
  int largest = 0;
  double total = 0, sum = 0;  // of the differences, of the wanted mask
};

// The composed mask against the wanted one, over the wanted one's area.
TDifference compare(const QImage& got, QPoint gotAt, const QImage& want, QPoint wantAt) {
  TDifference d;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const int gx = x + wantAt.x() - gotAt.x(), gy = y + wantAt.y() - gotAt.y();
      const int g = gx >= 0 && gy >= 0 && gx < got.width() && gy < got.height() ? got.constScanLine(gy)[gx] : 0;
      const int w = want.constScanLine(y)[x];
      d.largest = std::max(d.largest, std::abs(g - w));
      d.total += std::abs(g - w);
      d.sum += w;
    }
  return d;
}

// Letters with holes, letters whose boxes overlap (italic, kerned pairs), Hangul built of
// separate strokes, at eighth-pixel offsets, with and without a border: each glyph moves by at
// most a sixteenth of a pixel each way, so no pixel differs by more than about two sixteenths of
// full coverage and the whole by little; drawn again from the kept masks, the run is the same.
TEST(GlyphGroups, ARunFromItsGlyphsIsTheWholeOutlineCovered) {
  int argc = 0;
  if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
  struct TCase {
    const char* text;
    const char* family;
    bool italic;
  };
  const TCase cases[] = {{"Bob 8AV.", "DejaVu Sans", false}, {"fjord Wave", "DejaVu Serif", true},
                         {"안녕하세요 자막", "NanumGothic", false}};
  for (const TCase& c : cases)
    for (int sub = 0; sub < 8; sub += 3)
      for (double widening : {0.0, 2.5}) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(sub) + "/8, widened " + std::to_string(widening));
        const QPainterPath outline = textOutline(QString::fromUtf8(c.text), QString::fromLatin1(c.family), c.italic);
        const TRasterOptions options{sub, sub, 0, widening, 0, widening > 0};
        TRasterizedRuns glyphs(8u << 20, 4096);
        TComposedRun first, again;
        ASSERT_TRUE(ComposeRunFromGlyphs(outline, options, 1, glyphs, first));
        ASSERT_TRUE(ComposeRunFromGlyphs(outline, options, 1, glyphs, again));
        EXPECT_EQ(again.body, first.body);
        EXPECT_EQ(again.border, first.border);
        EXPECT_EQ(again.origin, first.origin);

        QPainterPath shifted = outline.translated(sub / 8.0, sub / 8.0);
        shifted.setFillRule(Qt::WindingFill);
        const QRect area = shifted.boundingRect().toAlignedRect().adjusted(-6, -6, 6, 6);
        const QImage body = PathCoverageAlpha8(shifted, area);
        const TDifference b = compare(first.body, first.origin, body, area.topLeft());
        EXPECT_LE(b.largest, 36);
        EXPECT_LT(b.total, 0.04 * b.sum);
        if (widening > 0) {
          const TDifference e = compare(first.border, first.origin, DilateAlpha8(body, widening), area.topLeft());
          EXPECT_LE(e.largest, 36);
          EXPECT_LT(e.total, 0.04 * e.sum);
        } else {
          EXPECT_TRUE(first.border.isNull());
        }
      }
}

// An empty outline, one too large to cover and one with a point at infinity.
TEST(GlyphGroups, EmptyAndHugeOutlines) {
  TRasterizedRuns glyphs;
  TComposedRun run;
  QPainterPath empty;
  EXPECT_TRUE(ComposeRunFromGlyphs(empty, TRasterOptions{}, 0, glyphs, run));
  EXPECT_TRUE(run.body.isNull());
  QPainterPath huge;
  huge.addRect(0, 0, 40000, 10);
  EXPECT_FALSE(ComposeRunFromGlyphs(huge, TRasterOptions{}, 0, glyphs, run));
  QPainterPath small;
  small.moveTo(0, 0);
  small.lineTo(1e10, 5);
  small.lineTo(3, 9);
  const QPainterPath broken = QTransform::fromScale(1e300, 1).map(small);
  ASSERT_FALSE(std::isfinite(broken.elementAt(1).x));
  EXPECT_FALSE(ComposeRunFromGlyphs(broken, TRasterOptions{}, 0, glyphs, run));
}

}  // namespace
