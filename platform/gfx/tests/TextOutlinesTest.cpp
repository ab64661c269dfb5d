#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include "platform/gfx/TextOutlines.h"
#include "platform/gfx/tests/PathFigures.h"

namespace {

std::vector<double> elements(const QPainterPath& path) {
  std::vector<double> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    out.insert(out.end(), {e.x, e.y, double(e.type)});
  }
  return out;
}

// Kerned Latin, Hangul, a glyph from a fallback font, blanks and a repeat, at a caption's
// path size and a small one, plain and bold: the outline is the one Qt's addText gives, point
// for point, the first time and from the kept glyphs and shaping.
TEST(TextOutlines, AreWhatAddTextGives) {
  int argc = 0;
  if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
  for (const char* family : {"DejaVu Sans", "NanumGothic"})
    for (int size : {13, 56 * 64})
      for (bool bold : {false, true}) {
        QFont font{QString::fromLatin1(family)};
        font.setPixelSize(size);
        font.setBold(bold);
        font.setKerning(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        for (const QString& text : {QStringLiteral("AVAWAY To."), QStringLiteral("안녕하세요 자막"),
                                    QStringLiteral("ab 日本 가"), QStringLiteral("  x  ")}) {
          SCOPED_TRACE((QString::fromLatin1(family) + u' ' + QString::number(size) + u' ' + text).toStdString());
          QPainterPath want;
          want.addText(3.5, 17, font, text);
          for (int pass = 0; pass < 2; ++pass) {
            QPainterPath got;
            AddTextOutline(got, 3.5, 17, font, text);
            const std::vector<double> g = elements(got), w = elements(want);
            ASSERT_EQ(g.size(), w.size()) << "pass " << pass;
            // The same points but for the last bits: Qt turns the font's quadratic curves into
            // cubic ones before or after moving the glyph into place.
            for (std::size_t k = 0; k < g.size(); ++k) ASSERT_NEAR(g[k], w[k], 1e-9 * (1 + std::fabs(w[k]))) << k;
          }
        }
      }
}

// Right-to-left and mixed lines (Arabic in its joined forms, Hebrew, either beside Latin, digits
// and brackets inside a right-to-left line, a blank at its end) are drawn in Unicode's visual
// order, word beside word, as Qt's own addText lays them out, at a caption's path size too,
// and in a font that has no Arabic or Hebrew of its own.
TEST(TextOutlines, RightToLeftAndMixedTextInVisualOrder) {
  int argc = 0;
  if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
  for (const char* family : {"DejaVu Sans", "NanumGothic"})
    for (int size : {20, 56 * 64}) {
      QFont font{QString::fromLatin1(family)};
      font.setPixelSize(size);
      font.setKerning(true);
      font.setHintingPreference(QFont::PreferNoHinting);
      for (const QString& text : {QStringLiteral("مرحبا بالعالم"), QStringLiteral("שלום עולם יפה"),
                                  QStringLiteral("Hello مرحبا world"), QStringLiteral("abc שלום עולם def"),
                                  QStringLiteral("שלום (עולם) 2024 יפה!"), QStringLiteral("مرحبا ")}) {
        SCOPED_TRACE((QString::fromLatin1(family) + u' ' + QString::number(size) + u' ' + text).toStdString());
        QPainterPath want;
        want.addText(3.5, 17, font, text);
        QPainterPath got;
        AddTextOutline(got, 3.5, 17, font, text);
        ExpectSameFigures(got, want);
      }
    }
}

// Scripts that no installed font covers (Devanagari, Thaana, Tamil, Khmer, beside Latin) come
// back from the shaper as a run of missing-glyph boxes: their outline is hollow boxes where Qt
// draws its own, at sizes kept apart (a caption's path size among them, where tracing the
// boxes' bitmaps would take gigabytes), not a crash.
TEST(TextOutlines, TextNoFontCoversIsDrawnAsBoxes) {
  int argc = 0;
  if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
  for (int size : {20, 40, 56 * 64}) {
    QFont font{QStringLiteral("DejaVu Sans")};
    font.setPixelSize(size);
    for (const QString& text : {QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947"), QStringLiteral("\u0795\u078B.mp4"),
                                QStringLiteral("a \u0BA4\u0BAE\u0BBF\u0BB4\u0BCD \u1781\u17D2\u1798\u17C2\u179A b")}) {
      SCOPED_TRACE((QString::number(size) + u' ' + text).toStdString());
      QPainterPath want;
      want.addText(0, 30, font, text);
      QPainterPath got;
      AddTextOutline(got, 0, 30, font, text);
      EXPECT_FALSE(got.isEmpty());
      const QRectF g = got.boundingRect(), w = want.boundingRect();
      for (const auto& [a, b] : {std::pair{g.left(), w.left()}, {g.top(), w.top()}, {g.right(), w.right()}, {g.bottom(), w.bottom()}})
        EXPECT_NEAR(a, b, 3 * (1 + size / 100));
      // Hollow: the first box's middle lies outside the outline, its left side inside.
      if (text.front() != u'a') {
        const double middle = (g.top() + g.bottom()) / 2, side = g.bottom() - g.top();
        EXPECT_FALSE(got.contains(QPointF(g.left() + side / 2, middle)));
        EXPECT_TRUE(got.contains(QPointF(g.left() + side / 40, middle)));
      }
    }
  }
}

}  // namespace
