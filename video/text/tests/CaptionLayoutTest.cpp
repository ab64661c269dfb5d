// Caption layout: font sizes, line breaks at blanks and hard breaks, dialogue indents, one-line
// captions as high as two, drawn captions centred in GDI, Direct2D and rasterizer modes, and
// right-to-left and mixed lines in Unicode's visual order, word beside word, as libass draws them.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include "foundation/options/OptionVariables.h"
#include "subtitles/SmiAnalysis.h"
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

// The drawing modes of horizontal captions, white on black.
struct TMode {
  const char* name;
  int renderMode;
  bool directWrite;
  void Apply() const {
    CaptionRenderMode = renderMode;
    CaptionDirectWrite = directWrite;
    CaptionPrimColor[0] = 0xFFFFFF;
  }
};
constexpr TMode kModes[] = {{"gdi", 0, false}, {"direct2d", 0, true}, {"rasterizer", 1, false}};

TEST(CaptionLayout, DrawnCaptionsAreCentredInEveryMode) {
  for (const TMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TStyleDefaults defaults;
    mode.Apply();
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

// Ink per column: pixels lighter than mid-grey, the white body and not its dark outline.
std::vector<int> inkColumns(const QImage& image) {
  std::vector<int> ink(std::size_t(image.width()), 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink[std::size_t(x)] += qGray(image.pixel(x, y)) > 128;
  return ink;
}

std::pair<int, int> inkExtent(const std::vector<int>& ink) {
  int first = int(ink.size()), last = -1;
  for (int x = 0; x < int(ink.size()); ++x)
    if (ink[std::size_t(x)] > 0) first = std::min(first, x), last = x;
  return {first, last};
}

// Where a line's words are drawn: its inked width over the sum of its words' widths, and the centre
// of each word as a share of the line's inked extent, found by sliding the word's own ink along
// the line's.
struct TWordPlaces {
  double middle = 0;  // of the line's ink, pixels
  double spread = 0;
  std::vector<double> centres;
};

TWordPlaces wordPlaces(const std::vector<int>& line, const std::vector<std::vector<int>>& words) {
  TWordPlaces places;
  const auto [left, right] = inkExtent(line);
  if (right <= left) return places;
  int widths = 0;
  for (const std::vector<int>& word : words) {
    const auto [from, to] = inkExtent(word);
    if (to < from) return places;
    widths += to - from + 1;
    long best = -1;
    int at = 0;
    for (int offset = left - 8; offset <= right + 8 - (to - from); ++offset) {
      long difference = 0;
      for (int k = from; k <= to; ++k) {
        const int x = offset + k - from;
        difference += std::abs(word[std::size_t(k)] - (x >= 0 && x < int(line.size()) ? line[std::size_t(x)] : 0));
      }
      if (best < 0 || difference < best) best = difference, at = offset;
    }
    places.centres.push_back((at + (to - from) / 2.0 - left) / (right - left));
  }
  places.middle = (left + right) / 2.0;
  places.spread = double(right - left + 1) / widths;
  return places;
}

bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An SRT file of the texts, one cue a second.
QString writeCues(const QTemporaryDir& dir, const QStringList& texts) {
  QFile srt(dir.filePath(QStringLiteral("cues.srt")));
  if (!srt.open(QIODevice::WriteOnly)) return {};
  for (int i = 0; i < int(texts.size()); ++i)
    srt.write(QStringLiteral("%1\n00:00:%2,100 --> 00:00:%2,900\n%3\n\n").arg(i + 1).arg(i, 2, 10, QChar(u'0')).arg(texts[i]).toUtf8());
  return srt.fileName();
}

// libass's pictures of the cues (ffmpeg's subtitles filter at 720 x 480), each in the middle of its cue.
std::vector<QImage> libassPictures(const QTemporaryDir& dir, const QString& srt, int cues) {
  const QString out = dir.filePath(QStringLiteral("frames.png"));
  if (!run(QStringLiteral("ffmpeg"),
           {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", QStringLiteral("color=black:s=720x480:r=2:d=%1").arg(cues),
            "-vf", QStringLiteral("subtitles=%1,select='eq(mod(n\\,2)\\,1)',tile=1x%2").arg(srt).arg(cues), "-frames:v", "1", out}))
    return {};
  const QImage frames(out);
  std::vector<QImage> pictures;
  for (int i = 0; i < cues && frames.height() == 480 * cues; ++i) pictures.push_back(frames.copy(0, 480 * i, 720, 480));
  return pictures;
}

// Our caption of a cue of the file as the player loads it, with the style runs the subtitle
// reader gives it (letters the caption font cannot show in the second font, blanks in the first).
QImage ourPicture(TSmiAnalysis& model, int cue) {
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  model.GetCurrentInfo((cue * 1000 + 500) * std::int64_t(10000), true, text, styles, normal, force, img);
  TTarget measure(720, 480, false);
  TCaptionCalList lines;
  TCaptionLayoutInput in = measure.Input(text, true);
  in.Styles = &styles;
  const int height = LayoutCaptionText(in, lines);
  EXPECT_EQ(lines.size(), 1u);
  TTarget draw(720, std::max(2, height), false);
  LayoutCaptionText(draw.Input(QString(), false), lines);
  return QImage(reinterpret_cast<const uchar*>(draw.dib.PBits()), 720, draw.dib.Height(), 720 * 4, QImage::Format_RGB32).copy();
}

TEST(CaptionLayout, RightToLeftAndMixedLinesAreDrawnInVisualOrderAsLibassDrawsThem) {
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  const QStringList lines{QStringLiteral("مرحبا بالعالم"), QStringLiteral("שלום עולם יפה"),
                          QStringLiteral("Hello مرحبا world"), QStringLiteral("abc שלום עולם")};
  QStringList texts;
  for (const QString& line : lines) texts << line << line.split(u' ');
  QTemporaryDir dir;
  const QString srt = writeCues(dir, texts);
  const std::vector<QImage> theirs = libassPictures(dir, srt, int(texts.size()));
  ASSERT_EQ(theirs.size(), std::size_t(texts.size()));
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  ASSERT_TRUE(model.LoadSmiFile(srt, CaptionAutoAddBR[0], 0, true, false, false));
  for (const TMode& mode : kModes) {
    TStyleDefaults defaults;
    mode.Apply();
    qsizetype next = 0;
    for (const QString& line : lines) {
      SCOPED_TRACE(std::string(mode.name) + " " + line.toStdString());
      const QStringList words = line.split(u' ');
      std::vector<std::vector<int>> ourWords, theirWords;
      for (qsizetype w = 0; w < words.size(); ++w) {
        ourWords.push_back(inkColumns(ourPicture(model, int(next + 1 + w))));
        theirWords.push_back(inkColumns(theirs[std::size_t(next + 1 + w)]));
      }
      const TWordPlaces ours = wordPlaces(inkColumns(ourPicture(model, int(next))), ourWords);
      const TWordPlaces reference = wordPlaces(inkColumns(theirs[std::size_t(next)]), theirWords);
      next += 1 + words.size();
      ASSERT_EQ(ours.centres.size(), std::size_t(words.size()));
      ASSERT_EQ(reference.centres.size(), std::size_t(words.size()));
      EXPECT_NEAR(ours.middle, reference.middle, 12);
      EXPECT_NEAR(ours.spread, reference.spread, 0.15 * reference.spread);
      for (std::size_t w = 0; w < ours.centres.size(); ++w)
        EXPECT_NEAR(ours.centres[w], reference.centres[w], 0.08) << words[qsizetype(w)].toStdString();
    }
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

// A vertical caption of the text in a picture 400 pixels high.
QImage verticalPicture(const QString& text) {
  TTarget measure(200, 400, false);
  TCaptionCalList columns;
  TCaptionLayoutInput in = measure.Input(text, true);
  in.AreaRatio = 0.5;
  const int width = LayoutVerticalCaptionText(in, columns);
  TTarget draw(std::max(2, width), 400, false);
  TCaptionLayoutInput d = draw.Input(QString(), false);
  d.AreaRatio = 0.5;
  LayoutVerticalCaptionText(d, columns);
  return QImage(reinterpret_cast<const uchar*>(draw.dib.PBits()), draw.dib.Width(), 400, draw.dib.Width() * 4,
                QImage::Format_RGB32)
      .copy();
}

// Hebrew and Arabic letters stand in the middle of their column as Hangul and Latin ones do, in
// every mode.
TEST(CaptionLayout, VerticalRightToLeftLettersAreCentredInTheirColumn) {
  for (int renderMode : {0, 1})
    for (bool directWrite : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "render mode " << renderMode << ", Direct2D " << directWrite);
      TStyleDefaults defaults;
      CaptionVert[0] = true;
      CaptionRenderMode = renderMode;
      CaptionDirectWrite = directWrite;
      CaptionPrimColor[0] = 0xFFFFFF;
      const auto [left, right] = inkExtent(inkColumns(verticalPicture(QStringLiteral("가"))));
      ASSERT_LT(left, right);
      for (const QString& letter : {QStringLiteral("H"), QStringLiteral("ש"), QStringLiteral("م"), QStringLiteral("ب")}) {
        const auto [from, to] = inkExtent(inkColumns(verticalPicture(letter)));
        ASSERT_LE(from, to) << letter.toStdString();
        EXPECT_NEAR((from + to) / 2.0, (left + right) / 2.0, 2) << letter.toStdString();
      }
      CaptionVert[0] = false;
    }
}

}  // namespace
