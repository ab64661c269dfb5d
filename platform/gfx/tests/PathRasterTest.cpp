#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include "platform/gfx/PathRaster.h"

namespace {

// The exact area coverage, near enough: Qt fills the path sixteen times larger, and each pixel
// takes the mean of its 16 x 16 block.
QImage supersampled(const QPainterPath& path, const QRect& area) {
  QImage big(area.size() * 16, QImage::Format_Alpha8);
  big.fill(0);
  {
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(16, 16);
    p.translate(-area.topLeft());
    p.fillPath(path, Qt::black);
  }
  QImage mask(area.size(), QImage::Format_Alpha8);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      int sum = 0;
      for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) sum += big.constScanLine(y * 16 + j)[x * 16 + i];
      mask.scanLine(y)[x] = std::uint8_t((sum + 128) / 256);
    }
  return mask;
}

QPainterPath star() {
  QPainterPath p;
  p.moveTo(50, 2);
  for (int i = 1; i <= 5; ++i) p.lineTo(50 + 48 * std::sin(i * 4 * M_PI / 5), 50 - 48 * std::cos(i * 4 * M_PI / 5));
  p.closeSubpath();
  p.setFillRule(Qt::WindingFill);
  return p;
}

QPainterPath text() {
  QPainterPath p;
  QFont font;
  font.setPixelSize(40);
  p.addText(3.3, 45.6, font, QStringLiteral("Rag 자막 &@"));
  p.setFillRule(Qt::WindingFill);
  return p;
}

QPainterPath rings() {
  // Two overlapping discs, one with a hole wound the other way.
  QPainterPath p;
  p.addEllipse(QPointF(40, 40), 30.25, 30.25);
  p.addEllipse(QPointF(70, 45), 25.5, 20);
  QPainterPath hole;
  hole.moveTo(40, 30);
  hole.lineTo(30, 50);
  hole.lineTo(50, 50);
  hole.closeSubpath();
  p.addPath(hole);
  p.setFillRule(Qt::WindingFill);
  return p;
}

// Every pixel holds the share of it the path covers, also where the path leaves the area on any
// side, where contours overlap, and where a hole is wound the other way.
TEST(PathRaster, CoverageIsThePixelsCoveredArea) {
  int argc = 0;
  if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
  struct Case {
    const char* name;
    QPainterPath path;
    QRect area;
    int crossings;
  } cases[] = {
      {"star", star(), QRect(0, 0, 101, 101), 5},
      {"star clipped", star(), QRect(20, -10, 50, 40), 2},
      {"text", text(), QRect(0, 0, 260, 60), 0},
      {"text clipped", text(), QRect(30, 20, 90, 30), 0},
      {"rings", rings(), QRect(0, 0, 100, 80), 4},
      {"rings clipped", rings(), QRect(-7, 15, 60, 100), 4},
  };
  for (const Case& c : cases) {
    const QImage ours = PathCoverageAlpha8(c.path, c.area), exact = supersampled(c.path, c.area);
    ASSERT_EQ(ours.size(), exact.size()) << c.name;
    int off = 0, marked = 0, full = 0;
    double error = 0;
    for (int y = 0; y < exact.height(); ++y)
      for (int x = 0; x < exact.width(); ++x) {
        const int e = exact.constScanLine(y)[x];
        const int d = std::abs(int(ours.constScanLine(y)[x]) - e);
        error += d;
        off += d > 8;
        marked += e > 0;
        full += e == 255;
      }
    EXPECT_GT(full, 50) << c.name;
    EXPECT_GT(marked, full) << c.name;
    // Only pixels where two edges cross can be off: their signed areas add before the rule
    // takes them, as in every cell-accumulating rasterizer.
    EXPECT_LE(off, c.crossings * 2) << c.name;
    EXPECT_LT(error / marked, 1.0) << c.name;
  }
}

TEST(PathRaster, EmptyAndDegeneratePathsCoverNothing) {
  QPainterPath flat;
  flat.moveTo(0, 5);
  flat.lineTo(50, 5);
  flat.setFillRule(Qt::WindingFill);
  for (const QPainterPath& p : {QPainterPath(), flat}) {
    const QImage m = PathCoverageAlpha8(p, QRect(0, 0, 64, 10));
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) ASSERT_EQ(m.constScanLine(y)[x], 0);
  }
}

}  // namespace
