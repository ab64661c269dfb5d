#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <cmath>
#include "platform/gfx/TextOutlines.h"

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

}  // namespace
