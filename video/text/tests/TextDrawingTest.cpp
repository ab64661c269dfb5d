// Text primitives of captions and on-screen texts: break positions, key colours, down-sampling,
// outlines as offset copies or stroked paths, rasterizer text with its border and opacity, and
// caption text through Direct2D with outline, shadow and background box.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/Direct2D.h"
#include "platform/win32/Library.h"
#include "video/text/DirectWrite.h"
#include "video/text/TextDrawing.h"

namespace {

// A picture with a canvas on it; pixels start as `fill`.
struct TPicture {
  // The canvas draws straight into this picture's pixels, so it is declared after the picture and
  // destroyed before it.
  TFastDIB dib;
  std::unique_ptr<TCanvas> canvas;
  TPicture(int w, int h, std::uint32_t fill = 0) {
    dib.SetSize(w, h);
    std::fill(dib.PBits(), dib.PBits() + std::size_t(w) * std::size_t(h), fill);
    canvas = std::make_unique<TCanvas>(dib.PBits(), w, h, w * 4);
    canvas->Font.Name = QStringLiteral("굴림");
    // A clear brush keeps the text from filling its cell, so Touched finds the glyphs' ink alone.
    canvas->Brush.Style = TBrushStyle::bsClear;
  }
  std::uint32_t At(int x, int y) const { return dib.GetPixel(x, y); }
  // Gives positions without colours, so two pictures can be compared by shape. The whole value is
  // tested, top byte included, so the background must be exactly the fill the picture began with.
  std::set<std::pair<int, int>> Touched(std::uint32_t background) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < dib.Height(); ++y)
      for (int x = 0; x < dib.Width(); ++x)
        if (At(x, y) != background) s.insert({x, y});
    return s;
  }
};

// Every character the same advance and cell.
class TFixedMeasurer final : public ITextMeasurer {
 public:
  // The ends are cumulative, not single widths: three characters give 7, 14 and 21.
  void Extents(const TGdiFont&, const QString& text, int* ends) override {
    for (qsizetype i = 0; i < text.size(); ++i) ends[i] = int(i + 1) * 7;
  }
  TEXTMETRICW Metrics(const TGdiFont&) override {
    TEXTMETRICW t;
    t.tmHeight = 13, t.tmAscent = 10, t.tmDescent = 3;
    return t;
  }
};

TEST(TextDrawing, BreakPositionsKeyColoursAndColourWords) {
  // The expected position lies just past the last blank or comma: "ab cdefgh" breaks at 3, so the
  // blank stays with the first part. Without such a character the given length comes back, and an
  // empty text gives 0.
  struct TCase {
    const char16_t* text;
    int n, expected;
  } cases[] = {{u"abcdef", 6, 6}, {u"ab cdefgh", 9, 3}, {u"abcd efgh", 9, 5}, {u"abc,defgh", 9, 4}, {u"", 0, 0}};
  for (const TCase& c : cases) EXPECT_EQ(FindBreakPos(QString::fromUtf16(c.text), c.n), c.expected) << c.n;

  // The expected keys lie ten steps per channel from the shadow colour, 0 + 10 = 0x0A and 255 - 10
  // = 0xF5, and so match neither the shadow nor the outline.
  CaptionShadowColor[0] = 0, CaptionOutlineColor[0] = 0;
  EXPECT_EQ(CaptionKeyColor(0), 0x0A0A0Au);
  CaptionShadowColor[1] = 0xFFFFFF, CaptionOutlineColor[1] = 0;
  EXPECT_EQ(CaptionKeyColor(1), 0xF5F5F5u);
  EXPECT_EQ(SwapRedBlue(0xFF112233), 0x00332211u);
  // A point is 1/72 inch and a DIP 1/96, so 12 x 96 / 72 = 16.
  EXPECT_FLOAT_EQ(PointsToDips(12), 16);
  EXPECT_FLOAT_EQ(TransparencyToOpacity(255), 0);
  // Opaque at 255 (a zero top byte would draw it invisible), rising with alpha below.
  EXPECT_EQ(RasterizerOpacity(255), 255u);
  // Below 255 the result is half the alpha. The 128 case of the rasterizer text test expects this
  // same 64 as its brightest red.
  EXPECT_EQ(RasterizerOpacity(128), 64u);
  EXPECT_EQ(RasterizerOpacity(0), 0u);
}

TEST(TextDrawing, ExtentsSumSingleCharacters) {
  TPicture p(64, 32);
  // Starting from 9 x 9 shows that an empty text writes zeros and does not leave the size
  // untouched.
  SIZE s{9, 9};
  GetCharsTextExtent(*p.canvas, QString(), s);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  SetDCTextMeasurer(p.canvas->Handle(), std::make_shared<TFixedMeasurer>());
  // Four characters, the blank among them, at 7 each make 28.
  GetCharsTextExtent(*p.canvas, QStringLiteral("하나 둘"), s);
  EXPECT_EQ(s.cx, 28);
  EXPECT_EQ(s.cy, 13);
  SetTextCharacterExtra(p.canvas->Handle(), 2);
  int fit = 0, dx[3] = {};
  SIZE whole{};
  // The extra 2 makes each advance 9, so the ends are 9, 18 and 27. An end equal to the limit of
  // 18 still fits, which gives two characters, yet the ends and the total cover the third one too.
  GetTextExtentExPointW(p.canvas->Handle(), u"abc", 3, 18, &fit, dx, &whole);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[2], 27);
  EXPECT_EQ(whole.cx, 27);
}

TEST(TextDrawing, DownsamplingTakesTruncatedMeansAndIgnoresTheRest) {
  TFastDIB source, target;
  // Neither side divides evenly: blocks of 3 leave a column and a row over, blocks of 2 leave a
  // column. Each value is repeated in all four bytes, so every channel's mean is checked at once.
  source.SetSize(7, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) source.SetPixel(x, y, std::uint32_t(x + y * 7) * 0x01010101u);
  Downsample3x3(source, target);
  ASSERT_EQ(target.Width(), 2);
  ASSERT_EQ(target.Height(), 1);
  EXPECT_EQ(target.GetPixel(0, 0), 8 * 0x01010101u);  // mean of 0,1,2,7,8,9,14,15,16
  // Columns 3 to 5 hold 3, 4, 5, 10, 11, 12, 17, 18 and 19, which sum to 99, and 99 / 9 = 11.
  EXPECT_EQ(target.GetPixel(1, 0), 11 * 0x01010101u);
  Downsample2x2(source, target);
  ASSERT_EQ(target.Width(), 3);
  ASSERT_EQ(target.Height(), 2);
  EXPECT_EQ(target.GetPixel(0, 0), 4 * 0x01010101u);  // (0 + 1 + 7 + 8) / 4 truncated
}

TEST(TextDrawing, HangulDrawsItsOwnGlyphs) {
  TPicture a(120, 40), b(120, 40);
  for (TPicture* p : {&a, &b}) {
    p->canvas->Font.SetSize(16);
    p->canvas->Font.Color = 0xFFFFFF;
  }
  WORD glyphs[2] = {};
  // The flag marks a character the font lacks with 0xFFFF, which would otherwise pass as an
  // ordinary glyph index.
  ASSERT_EQ(GetGlyphIndicesW(a.canvas->Handle(), u"가나", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_NE(glyphs[0], 0xFFFF);
  EXPECT_NE(glyphs[0], glyphs[1]);
  a.canvas->TextOut(2, 2, QStringLiteral("가나다"));
  b.canvas->TextOut(2, 2, QStringLiteral("라마바"));
  EXPECT_GT(a.Touched(0).size(), 100u);
  // Both texts have three syllables at one position, so a single placeholder shape drawn for every
  // character would make the two sets equal.
  EXPECT_NE(a.Touched(0), b.Touched(0));
}

// Offset outlines are the body's pixels at every offset of the table; below 16 points with the
// advanced outline the path is stroked with a pen of a quarter of "W", odd, at least 3.
TEST(TextDrawing, OutlinesAsOffsetCopiesOrStrokedPath) {
  // Red in the option's byte order, where red is the low byte. In the picture it is 0xFF0000,
  // hence the mask below that demands empty green and blue.
  CaptionOutlineColor[0] = 0x0000FF;
  for (bool useDirectWrite : {false, true}) {
    SCOPED_TRACE(useDirectWrite);
    TPicture body(160, 60), outline(160, 60);
    body.canvas->Font.SetSize(20);
    body.canvas->Font.Color = 0xFFFFFF;
    body.canvas->TextOut(20, 10, QStringLiteral("Ab하"));
    outline.canvas->Font.SetSize(20);
    DrawOutlineText(0, *outline.canvas, 20, 10, QStringLiteral("Ab하"), useDirectWrite, true, true);
    EXPECT_EQ(outline.canvas->Font.Color, 0x0000FFu);
    std::set<std::pair<int, int>> expected;
    // Moves each body pixel by each offset and collects the results. The outline must equal this
    // set, so a missing pixel fails as surely as a stray one.
    for (const auto& [x, y] : body.Touched(0))
      for (const POINT& o : ThickOutlineOffsets) expected.insert({x + int(o.x), y + int(o.y)});
    EXPECT_EQ(outline.Touched(0), expected);
    for (const auto& [x, y] : outline.Touched(0)) EXPECT_EQ(outline.At(x, y) & 0xFFFF, 0u) << "red only";
  }
  TPicture small(160, 60);
  small.canvas->Font.SetSize(15);
  SIZE w{};
  GetCharTextExtent(*small.canvas, u'W', w);
  // Integer steps: a "W" 22 pixels wide gives 5, which is odd and stays; 16 gives 4, raised to 5;
  // 4 gives 1, raised to 3.
  int pen = int(w.cx) * 25 / 100;
  pen = std::max(pen % 2 ? pen : pen + 1, 3);
  DrawOutlineText(0, *small.canvas, 10, 10, QStringLiteral("W"), true, true, true);
  // The stroke leaves its pen on the canvas, which is where the test reads the width and colour
  // from.
  EXPECT_EQ(small.canvas->Pen.Width, pen);
  EXPECT_EQ(small.canvas->Pen.Color, 0x0000FFu);
  EXPECT_GT(small.Touched(0).size(), 50u);
}

TEST(TextDrawing, RasterizerTextHasABodyAndAThinnerBorder) {
  // The bindings are filled by the load, so it comes before any look at them.
  LoadPProcDLL();
  ASSERT_TRUE(PProcBindings().Rasterizer[2]);
  for (int alpha : {255, 128}) {
    SCOPED_TRACE(alpha);
    TPicture p(200, 80, 0xFF000000);  // transparent
    p.canvas->Font.SetSize(30);
    RasterizerTextOut(2, p.dib, *p.canvas, 16, 8, QStringLiteral("Il"), 0xFFFFFF, alpha, true);
    EXPECT_EQ(p.canvas->Font.Size(), 30) << "the size comes back";
    // The most covered pixel is the body's colour at the body's opacity; pixels around the body
    // carry the black border at 0xC7 opacity (transparency 56); far pixels stay transparent.
    int brightest = 0, borderPixels = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 200; ++x) {
        const std::uint32_t v = p.At(x, y);
        const int red = int((v >> 16) & 0xFF), transparency = int(v >> 24);
        if (red > brightest) brightest = red;
        if (red == 0 && transparency >= 50 && transparency <= 60) ++borderPixels;
      }
    // The colour is stored already multiplied by its opacity, so white at alpha 128, which is
    // opacity 64, peaks at 64 and not at 255.
    EXPECT_EQ(brightest, alpha == 255 ? 255 : 64);
    EXPECT_GT(borderPixels, 20);
    EXPECT_EQ(p.At(199, 79), 0xFF000000u);
    EXPECT_EQ(p.At(0, 0), 0xFF000000u);
  }
}

// A blur softens the border of outlined text and leaves its body as sharp as without the blur;
// text without a border has its body softened.
TEST(TextDrawing, RasterizerBlurSoftensTheBorderAndKeepsTheBodySharp) {
  LoadPProcDLL();
  const TPProcBindings& b = PProcBindings();
  ASSERT_TRUE(b.Rasterizer[3]);
  // The pixels one part (body, border) of "I" covers, rasterized with the blur and widening given.
  auto draw = [&](double blur, int widen, bool body) {
    TPicture p(120, 80, 0xFF000000);
    // The path has 64 units to a pixel, so the font is set 64 times as large as it is to appear.
    p.canvas->Font.SetSize(30 * 64);
    HDC dc = p.canvas->Handle();
    // The order matters: text put out between begin and end is recorded as a path, the path is
    // scan-converted, the widened region is made from that, and rasterizing turns the result into
    // the coverage that Ras_Draw paints.
    b.Ras_BeginPath(b.Rasterizer[3], dc);
    TextOutW(dc, 0, 0, QStringLiteral("I"));
    b.Ras_EndPath(b.Rasterizer[3], dc);
    b.Ras_ScanConvert(b.Rasterizer[3]);
    if (widen) b.Ras_CreateWidenedRegion(b.Rasterizer[3], widen);
    b.Ras_Rasterize(b.Rasterizer[3], 0, 0, 0, blur);
    TRasSurface s{1, 120, 60, 32, 120 * 4, p.dib.PBits()};
    const DWORD white[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    RECT bounds{};
    // Positions are in eighths of a pixel, so this is (20, 10). The last two flags are opposites,
    // so one call paints either the body or the border.
    b.Ras_Draw(&s, TRUE, b.Rasterizer[3], &bounds, nullptr, nullptr, 20 * 8, 10 * 8, white, body, !body);
    std::vector<std::uint32_t> pixels(p.dib.PBits(), p.dib.PBits() + 120 * 80);
    return pixels;
  };
  auto touched = [](const std::vector<std::uint32_t>& v) {
    return std::count_if(v.begin(), v.end(), [](std::uint32_t x) { return x != 0xFF000000u; });
  };
  // The body is compared pixel by pixel since the blur may not change it at all. The two checks
  // after it compare counts, because a blur spreads ink over more pixels.
  EXPECT_EQ(draw(2.0, 24, true), draw(0.0, 24, true)) << "the body of outlined text";
  EXPECT_GT(touched(draw(2.0, 24, false)), touched(draw(0.0, 24, false))) << "the border spreads";
  EXPECT_GT(touched(draw(2.0, 0, true)), touched(draw(0.0, 0, true))) << "the body of text without a border";
}

// A context that drew a run before gives what a fresh one gives, for the same run and for runs
// that differ from it only in their text, offset, widening or blur.
TEST(TextDrawing, RasterizerRedrawsARunAsAFreshContextWould) {
  LoadPProcDLL();
  const TPProcBindings& b = PProcBindings();
  ASSERT_TRUE(b.Rasterizer[3] && b.CreateRasterizer && b.FreeRasterizer);
  // Picture, font and canvas are new at each call, so the context passed in is the one thing that
  // can carry something over from an earlier run.
  auto draw = [&](void* ras, const QString& text, int xsub, int widen, double blur) {
    TPicture p(160, 80, 0xFF000000);
    p.canvas->Font.SetSize(30 * 64);
    HDC dc = p.canvas->Handle();
    b.Ras_BeginPath(ras, dc);
    TextOutW(dc, 0, 0, text);
    b.Ras_EndPath(ras, dc);
    b.Ras_ScanConvert(ras);
    if (widen) b.Ras_CreateWidenedRegion(ras, widen);
    b.Ras_Rasterize(ras, xsub, 0, 0, blur);
    TRasSurface s{1, 160, 80, 32, 160 * 4, p.dib.PBits()};
    const DWORD white[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    RECT bounds{};
    b.Ras_Draw(&s, TRUE, ras, &bounds, nullptr, nullptr, 10 * 8, 10 * 8, white, TRUE, widen > 0);
    return std::vector<std::uint32_t>(p.dib.PBits(), p.dib.PBits() + 160 * 80);
  };
  struct TRun {
    const char* text;
    int xsub, widen;
    double blur;
  };
  // The first run is repeated at once. The next ones change the text, the offset, the widening and
  // the blur, then drop the widening, and the last returns to the first after all of them.
  const TRun runs[] = {{"Ab", 0, 16, 2.0}, {"Ab", 0, 16, 2.0}, {"Ac", 0, 16, 2.0}, {"Ab", 3, 16, 2.0},
                       {"Ab", 0, 24, 2.0}, {"Ab", 0, 16, 0.0}, {"Ab", 0, 0, 2.0},  {"Ab", 0, 16, 2.0}};
  const auto create = reinterpret_cast<TCreateRasterizer>(b.CreateRasterizer);
  const auto release = reinterpret_cast<TFreeRasterizer>(b.FreeRasterizer);
  std::set<std::vector<std::uint32_t>> distinct;
  for (const TRun& run : runs) {
    SCOPED_TRACE(std::string(run.text) + " " + std::to_string(run.xsub) + " " + std::to_string(run.widen) + " " +
                 std::to_string(run.blur));
    // The reference context draws once and is freed, while the shared one goes through all the
    // runs in order.
    void* fresh = create();
    const auto expected = draw(fresh, QString::fromLatin1(run.text), run.xsub, run.widen, run.blur);
    release(fresh);
    EXPECT_EQ(draw(b.Rasterizer[3], QString::fromLatin1(run.text), run.xsub, run.widen, run.blur), expected);
    distinct.insert(expected);
  }
  // Of the eight runs the first, second and last are the same, which leaves six. Fewer would mean
  // that a changed parameter had no effect and that its comparison proved nothing.
  EXPECT_EQ(distinct.size(), 6u) << "every variant draws differently";
}

// An eighth-pixel offset moves the coverage by that much.
TEST(TextDrawing, RasterizerPlacesAtEighthPixels) {
  LoadPProcDLL();
  const TPProcBindings& b = PProcBindings();
  ASSERT_TRUE(b.Rasterizer[3]);
  // Gives the mean column weighted by brightness, which shows shifts smaller than a pixel. The
  // transparent background has a low byte of 0 and adds no weight.
  auto centroid = [&](int xsub) {
    TPicture p(120, 60, 0xFF000000);
    p.canvas->Font.SetSize(20 * 64);
    HDC dc = p.canvas->Handle();
    b.Ras_BeginPath(b.Rasterizer[3], dc);
    TextOutW(dc, 0, 0, QStringLiteral("I"));
    b.Ras_EndPath(b.Rasterizer[3], dc);
    b.Ras_ScanConvert(b.Rasterizer[3]);
    b.Ras_Rasterize(b.Rasterizer[3], xsub, 0, 0, 0.0);
    TRasSurface s{1, 120, 60, 32, 120 * 4, p.dib.PBits()};
    const DWORD white[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    RECT bounds{};
    b.Ras_Draw(&s, TRUE, b.Rasterizer[3], &bounds, nullptr, nullptr, 10 * 8, 5 * 8, white, TRUE, FALSE);
    // An empty box would mean no ink, and the division at the end would then be 0 / 0.
    EXPECT_GT(bounds.right, bounds.left);
    double sum = 0, moment = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 120; ++x) {
        const double v = double(p.At(x, y) & 0xFF);
        sum += v, moment += v * x;
      }
    return moment / sum;
  };
  // Four eighths are half a pixel.
  EXPECT_NEAR(centroid(4) - centroid(0), 0.5, 0.05);
}

// A transform scales about its origin, given in path units: stretched twice as wide about the
// middle of an "I", the letter stays centred there and covers twice the columns.
TEST(TextDrawing, RasterizerTransformsAboutItsOrigin) {
  LoadPProcDLL();
  const TPProcBindings& b = PProcBindings();
  ASSERT_TRUE(b.Rasterizer[3] && b.Ras_Transform);
  struct TSpread {
    double centre = 0;
    int columns = 0;
  };
  auto draw = [&](double sx, LONG orgX) {
    TPicture p(160, 60, 0xFF000000);
    p.canvas->Font.SetSize(30 * 64);
    HDC dc = p.canvas->Handle();
    b.Ras_BeginPath(b.Rasterizer[3], dc);
    TextOutW(dc, 0, 0, QStringLiteral("I"));
    b.Ras_EndPath(b.Rasterizer[3], dc);
    // Scales are percentages, so 100 needs no call. The transform works on the recorded path and
    // therefore comes before the scan conversion.
    if (sx != 100) b.Ras_Transform(b.Rasterizer[3], orgX, 0, sx, 100, 0, 0, 0);
    b.Ras_ScanConvert(b.Rasterizer[3]);
    b.Ras_Rasterize(b.Rasterizer[3], 0, 0, 0, 0.0);
    TRasSurface s{1, 160, 60, 32, 160 * 4, p.dib.PBits()};
    const DWORD white[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    RECT bounds{};
    b.Ras_Draw(&s, TRUE, b.Rasterizer[3], &bounds, nullptr, nullptr, 60 * 8, 5 * 8, white, TRUE, FALSE);
    TSpread out;
    double sum = 0;
    std::set<int> columns;
    for (const auto& [x, y] : p.Touched(0xFF000000)) {
      const double v = double(p.At(x, y) & 0xFF);
      sum += v, out.centre += v * x;
      // Only columns with a pixel more than half covered count, so faint edges do not widen the
      // letter.
      if (v > 128) columns.insert(x);
    }
    // The lower limit of 1 avoids a division by zero when nothing was drawn.
    out.centre /= std::max(1.0, sum);
    out.columns = int(columns.size());
    return out;
  };
  const TSpread plain = draw(100, 0);
  ASSERT_GT(plain.columns, 1);
  // The text is drawn at column 60, so the rest is the distance into the letter, times 64 for path
  // units: a centre of 64.5 gives 4.5 x 64 = 288.
  const LONG middle = LONG(std::lround((plain.centre - 60) * 64));
  const TSpread wide = draw(200, middle);
  EXPECT_NEAR(wide.centre, plain.centre, 0.5);
  EXPECT_NEAR(wide.columns, 2 * plain.columns, 2);
}

TEST(TextDrawing, CaptionTextThroughDirect2D) {
  ASSERT_TRUE(IsDirect2DAvailable());
  TCaptionTextEffects e;
  e.Outline = true;
  e.OutlineDepth = 10;
  e.OutlineColor = 0x0000FF;  // red
  e.ShadowColor = 0x00FF00;   // green
  TPicture p(240, 80);
  p.canvas->Font.SetSize(24);
  p.canvas->Font.Color = 0xFFFFFF;
  // The result tells the two ways apart: -1 is Direct2D, while the fallback to GDI in the last
  // test gives TRUE.
  EXPECT_EQ(DirectWriteCaptionTextOut(*p.canvas, 10, 10, e, -1, QStringLiteral("Hi 하")), -1);
  int white = 0, red = 0;
  for (const auto& [x, y] : p.Touched(0)) {
    const std::uint32_t v = p.At(x, y) & 0xFFFFFF;
    // Only pure colours count; the blended pixels at smoothed edges match neither.
    white += v == 0xFFFFFF;
    red += v == 0xFF0000;
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(red, 50);

  // The shadow pass draws body and outline in the shadow colour only.
  TPicture s(240, 80);
  s.canvas->Font.SetSize(24);
  e.ShadowPass = true;
  DirectWriteCaptionTextOut(*s.canvas, 10, 10, e, -1, QStringLiteral("Hi 하"));
  // The mask keeps red and blue, so anything but green fails. The equal pixel count below shows
  // that the pass covers as many pixels as body and outline together.
  for (const auto& [x, y] : s.Touched(0)) EXPECT_EQ(s.At(x, y) & 0xFF00FF, 0u);
  EXPECT_EQ(s.Touched(0).size(), p.Touched(0).size());

  // The background pass of an EVR in mode 0 fills the clip box at the background's opacity.
  TPicture box(40, 20);
  // Starts from fresh effects, or the outline and the shadow pass set above would carry over.
  e = TCaptionTextEffects{};
  e.Bkgnd = true, e.LineIndex = -1, e.OnStockEVR = true, e.BakColor = 0xFFFFFF, e.BakTrans = 128;
  EXPECT_EQ(DirectWriteCaptionTextOut(*box.canvas, 0, 0, e, -1, QStringLiteral("x")), -1);
  // A transparency of 128 leaves 255 - 128 = 127 of white over the black picture. The equal
  // opposite corners then show that the fill spans the whole box.
  EXPECT_NEAR(double(box.At(20, 10) & 0xFF), 127, 1.5);
  EXPECT_EQ(box.At(39, 19), box.At(0, 0));
}

TEST(TextDrawing, WithoutDirect2DTextFallsBackToGdiAtThePosition) {
  TPicture direct(120, 40), gdi(120, 40), fallback(120, 40);
  for (TPicture* p : {&direct, &gdi, &fallback}) p->canvas->Font.SetSize(16), p->canvas->Font.Color = 0xFFFFFF;
  EXPECT_EQ(DirectWriteTextOut(*direct.canvas, 5, 5, QStringLiteral("Abc"), 3), -1);
  gdi.canvas->TextOut(5, 5, QStringLiteral("Abc"));
  UnregisterVirtualModule(QStringLiteral("d2d1.dll"));
  // Released after the module is unregistered, so that the next use has to look for Direct2D again
  // and finds none.
  ReleaseDirectWrite();
  EXPECT_FALSE(IsDirect2DAvailable());
  // The count of 3 must hold in the fallback as well: "Abcdef" has to leave the same pixels as
  // "Abc" drawn through GDI.
  EXPECT_EQ(DirectWriteTextOut(*fallback.canvas, 5, 5, QStringLiteral("Abcdef"), 3), TRUE);
  // Registered and released again before the comparisons, so Direct2D is back for later tests even
  // if these fail.
  RegisterDirect2DModule();
  ReleaseDirectWrite();
  EXPECT_EQ(fallback.Touched(0), gdi.Touched(0));
  EXPECT_EQ(direct.Touched(0), gdi.Touched(0)) << "one engine, one place";
}

}  // namespace
