// GDI text in right-to-left and mixed lines: extents are logical advances (each character its own,
// the last end the width of the line, text boxes as wide and wrapped where the words fit), and a
// character extra spaces the characters out where they are drawn, as Qt's letter spacing does
// for a script without ligatures.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/gfx/GdiDC.h"
#include "platform/gfx/tests/PathFigures.h"

namespace {

struct TDC {
  std::vector<std::uint32_t> bits = std::vector<std::uint32_t>(64 * 64);
  HDC dc = CreateBitmapDC(bits.data(), 64, 64, 64 * 4);
  TGdiFont font;
  TDC() {
    int argc = 0;
    if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
    font.Face = QStringLiteral("DejaVu Sans");
    font.Height = -24;
    SetDCFont(dc, font);
  }
  ~TDC() { DeleteDC(dc); }
};

const char16_t* wide(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

TEST(GdiText, RightToLeftExtentsAreLogicalAdvances) {
  TDC d;
  const QFontMetricsF m(QtFontFor(d.font));
  for (const QString& text : {QStringLiteral("שלום עולם יפה"), QStringLiteral("مرحبا بالعالم الجميل"),
                              QStringLiteral("Hello مرحبا world"), QStringLiteral("אבג 123 def")}) {
    SCOPED_TRACE(text.toStdString());
    std::vector<int> dx(std::size_t(text.size()));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(d.dc, wide(text), int(text.size()), 0, nullptr, dx.data(), &size));
    EXPECT_NEAR(size.cx, m.horizontalAdvance(text), 1.5);
    EXPECT_EQ(dx.back(), size.cx);
    EXPECT_TRUE(std::is_sorted(dx.begin(), dx.end()));
    // Each word's characters advance by the word's own width, wherever it is drawn.
    qsizetype from = 0;
    for (const QString& word : text.split(u' ')) {
      const int before = from > 0 ? dx[std::size_t(from - 1)] : 0;
      EXPECT_NEAR(dx[std::size_t(from + word.size() - 1)] - before, m.horizontalAdvance(word), 1.5) << word.toStdString();
      from += word.size() + 1;
    }
    // Text boxes take the line's width, and wrap after the words that fit.
    RECT box{0, 0, 1000, 0};
    DrawTextW(d.dc, wide(text), int(text.size()), &box, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_NEAR(box.right, size.cx, 1);
    const QStringList words = text.split(u' ');
    box = RECT{0, 0, LONG(std::ceil(m.horizontalAdvance(words[0] + u' ' + words[1]))) + 1, 0};
    TEXTMETRICW t{};
    GetTextMetricsW(d.dc, &t);
    EXPECT_EQ(DrawTextW(d.dc, wide(text), int(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX), 2 * t.tmHeight);
  }
}

TEST(GdiText, CharacterExtraSpacesRightToLeftTextWhereItIsDrawn) {
  TDC d;
  SetTextCharacterExtra(d.dc, 5);
  QFont spaced = QtFontFor(d.font);
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 5);
  TEXTMETRICW t{};
  GetTextMetricsW(d.dc, &t);
  for (const QString& text : {QStringLiteral("שלום עולם"), QStringLiteral("abc שלום עולם de")}) {
    SCOPED_TRACE(text.toStdString());
    QPainterPath want;
    want.addText(2, 3 + t.tmAscent, spaced, text);
    ExpectSameFigures(TextPath(*d.dc, 2, 3, text), want);
    SIZE size{};
    GetTextExtentPoint32W(d.dc, wide(text), int(text.size()), &size);
    EXPECT_NEAR(size.cx, QFontMetricsF(spaced).horizontalAdvance(text), 1.5);
  }
}

}  // namespace
