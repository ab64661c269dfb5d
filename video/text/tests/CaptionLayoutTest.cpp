// Caption layout: font sizes, line breaks at blanks and hard breaks, dialogue indents, one-line
// captions as high as two, and drawn captions centred in GDI, Direct2D and rasterizer modes.
#include <gtest/gtest.h>
#include <algorithm>
#include "foundation/options/OptionVariables.h"
#include "video/text/CaptionLayout.h"

namespace {

// Every character half the font's pixel height wide; cells 1.25 times its height.
class THalfWidthMeasurer final : public ITextMeasurer {
 public:
  void Extents(const TGdiFont& font, const QString& text, int* ends) override {
    for (qsizetype i = 0; i < text.size(); ++i) ends[i] = int(i + 1) * (std::abs(font.Height) / 2);
  }
  TEXTMETRICW Metrics(const TGdiFont& font) override {
    TEXTMETRICW t;
    t.tmHeight = std::abs(font.Height) * 5 / 4;
    t.tmAscent = std::abs(font.Height);
    t.tmDescent = t.tmHeight - t.tmAscent;
    return t;
  }
};

// The caption options back at their defaults, in GDI mode without Direct2D unless a test asks.
struct TStyleDefaults {
  TStyleDefaults() { Reset(); }
  ~TStyleDefaults() { Reset(); }
  static void Reset() {
    CaptionRenderMode = 0;
    CaptionDirectWrite = false;
    CaptionLineNum[0] = 45;
    CaptionLRPercent[0] = 2;
    CaptionLRPixel[0] = 0;
    CaptionChWidth[0] = 0;
    CaptionChHeight[0] = 5;
    CaptionBreakWord[0] = true;
    CaptionOneTwoLine[0] = false;
    CaptionAutoParaAlign[0] = true;
    CaptionParaAlign[0] = true;
    CaptionAlign[0] = 1;
    CaptionTagIgnore[0] = false;
    CaptionFontNameMain[0] = QStringLiteral("굴림");
    CaptionShadow[0] = true;
    CaptionOutline[0] = true;
    CaptionBkgnd[0] = false;
    MessageFontSize = 14;
  }
};

struct TTarget {
  TFastDIB dib;
  std::unique_ptr<TCanvas> canvas;
  TTarget(int w, int h, bool fake) {
    dib.SetSize(w, h);
    std::fill(dib.PBits(), dib.PBits() + std::size_t(w) * std::size_t(h), 0u);
    canvas = std::make_unique<TCanvas>(dib.PBits(), w, h, w * 4);
    if (fake) SetDCTextMeasurer(canvas->Handle(), std::make_shared<THalfWidthMeasurer>());
  }
  TCaptionLayoutInput Input(const QString& text, bool measuring) {
    TCaptionLayoutInput in;
    in.Dib = &dib;
    in.Canvas = canvas.get();
    in.Width = dib.Width();
    in.Height = dib.Height();
    in.Text = text;
    in.Measuring = measuring;
    return in;
  }
};

QString joined(const TCaptionCalList& lines) {
  QStringList parts;
  for (const TCaptionCalRec& l : lines) parts << l.Caption;
  return parts.join(u' ');
}

TEST(CaptionLayout, FontSizes) {
  TStyleDefaults defaults;
  TTarget t(800, 200, true);
  TCaptionCalList lines;
  LayoutCaptionText(t.Input(QStringLiteral("하"), true), lines);
  // 768 pixels of line (2 % margins): 768 x 200 / (66 x 45) = 51 points (the fake's "하" is 66
  // pixels wide at 100 points).
  EXPECT_EQ(t.canvas->Font.Size(), 51);
  CaptionLineNum[0] = 0;
  LayoutCaptionText(t.Input(QStringLiteral("하"), true), lines);
  EXPECT_EQ(t.canvas->Font.Size(), 28) << "twice the message size in GDI mode";
  CaptionLineNum[0] = 45;
  TTarget tiny(40, 20, true);
  LayoutCaptionText(tiny.Input(QStringLiteral("하"), true), lines);
  EXPECT_EQ(tiny.canvas->Font.Size(), 11);
}

TEST(CaptionLayout, LinesBreakAtBlanksAndAtHardBreaks) {
  TStyleDefaults defaults;
  CaptionLineNum[0] = 0;  // 28 points: 37 pixels high, 18 wide
  TTarget t(400, 300, true);
  TCaptionCalList lines;
  const QString words = QStringLiteral("one two three four five six seven");
  const int height = LayoutCaptionText(t.Input(words, true), lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(joined(lines), words);
  for (const TCaptionCalRec& l : lines) {
    EXPECT_FALSE(l.Caption.startsWith(u' ') || l.Caption.endsWith(u' ')) << l.Caption.toStdString();
    EXPECT_EQ(l.Width, int(l.Caption.size()) * 18) << l.Caption.toStdString();
    EXPECT_LE(l.Width, 384);
  }
  EXPECT_EQ(height % 2, 0);

  // A hard break always ends a line; one right after a soft end adds no empty line.
  LayoutCaptionText(t.Input(QStringLiteral("ab\rcd"), true), lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Caption, QStringLiteral("cd"));
  const QString soft = QStringLiteral("aaaa bbbb cccc dddd eeee ffff");
  LayoutCaptionText(t.Input(soft, true), lines);
  const std::size_t plain = lines.size();
  QString withBreak = soft;
  withBreak[lines[0].Caption.size()] = QChar(13);  // the blank the first line ended at
  LayoutCaptionText(t.Input(withBreak, true), lines);
  EXPECT_EQ(lines.size(), plain);
  // With "CaptionTagIgnore" the breaks are blanks.
  CaptionTagIgnore[0] = true;
  LayoutCaptionText(t.Input(QStringLiteral("ab\rcd"), true), lines);
  EXPECT_EQ(lines.size(), 1u);
}

TEST(CaptionLayout, OneLineAsHighAsTwoAndDialogueIndents) {
  TStyleDefaults defaults;
  CaptionLineNum[0] = 0;
  TTarget t(400, 300, true);
  TCaptionCalList lines;
  const int two = LayoutCaptionText(t.Input(QStringLiteral("ab\rcd"), true), lines);
  const int one = LayoutCaptionText(t.Input(QStringLiteral("ab"), true), lines);
  EXPECT_LT(one, two);
  CaptionOneTwoLine[0] = true;
  EXPECT_EQ(LayoutCaptionText(t.Input(QStringLiteral("ab"), true), lines), two);
  CaptionOneTwoLine[0] = false;

  LayoutCaptionText(t.Input(QStringLiteral("- ab cd\rxyz"), true), lines);
  ASSERT_EQ(lines.size(), 2u);
  LayoutCaptionText(t.Input(QString(), false), lines);
  EXPECT_EQ(lines[0].mislen, 0);
  EXPECT_EQ(lines[1].mislen, 2 * 18) << "under the word after the dash";
}

// The columns of drawn pixels: first, last.
std::pair<int, int> drawnColumns(const TFastDIB& dib) {
  int first = dib.Width(), last = -1;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x)
      if ((dib.GetPixel(x, y) & 0xFFFFFF) != 0) first = std::min(first, x), last = std::max(last, x);
  return {first, last};
}

TEST(CaptionLayout, DrawnCaptionsAreCentredInEveryMode) {
  struct TMode {
    const char* name;
    int renderMode;
    bool directWrite;
  } modes[] = {{"gdi", 0, false}, {"direct2d", 0, true}, {"rasterizer", 1, false}};
  for (const TMode& mode : modes) {
    SCOPED_TRACE(mode.name);
    TStyleDefaults defaults;
    CaptionRenderMode = mode.renderMode;
    CaptionDirectWrite = mode.directWrite;
    CaptionPrimColor[0] = 0xFFFFFF;
    TTarget measure(640, 480, false);
    TCaptionCalList lines;
    const int height = LayoutCaptionText(measure.Input(QStringLiteral("안녕하세요 자막"), true), lines);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GT(height, 10);
    TTarget draw(640, height, false);
    LayoutCaptionText(draw.Input(QString(), false), lines);
    const auto [first, last] = drawnColumns(draw.dib);
    ASSERT_LT(first, last);
    EXPECT_NEAR((first + last) / 2.0, 320, 12);
    EXPECT_GT(last - first, lines[0].Width * 3 / 4);
  }
}

}  // namespace

namespace {

// Vertical text: columns of the available height, right to left, the width they need.
TEST(CaptionLayout, VerticalColumnsRunRightToLeft) {
  TStyleDefaults defaults;
  CaptionVert[0] = true;
  TTarget measure(200, 400, true);
  TCaptionCalList columns;
  TCaptionLayoutInput in = measure.Input(QStringLiteral("가나다라마바사아자차카타파하\r끝"), true);
  in.AreaRatio = 0.5;
  const int width = LayoutVerticalCaptionText(in, columns);
  ASSERT_GE(columns.size(), 2u);
  EXPECT_EQ(columns.back().Caption, QStringLiteral("끝"));
  EXPECT_EQ(width % 2, 0);
  for (const TCaptionCalRec& c : columns) EXPECT_LE(c.Width, 400);
  EXPECT_EQ(SumVerticalAdvance(QStringLiteral("a b"), 30), 70);

  TTarget draw(width, 400, false);
  CaptionPrimColor[0] = 0xFFFFFF;
  TCaptionLayoutInput d = draw.Input(QString(), false);
  d.AreaRatio = 0.5;
  LayoutVerticalCaptionText(d, columns);
  const auto [first, last] = drawnColumns(draw.dib);
  EXPECT_LT(first, last);
  EXPECT_LE(last, width - 4);
  CaptionVert[0] = false;
}

}  // namespace
