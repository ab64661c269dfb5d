// On-screen texts composed into the frames the transform delivers: the fade of an effect text,
// a scrolling text, the removal of local effects and the static text built once per text.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <map>
#include "TransformHarness.h"
#include "foundation/options/OptionVariables.h"
#include "video/picture/DIBPicture.h"

namespace {
using namespace vttest;

const TSettings kNoResize{{"DoubleSampling", 2}};
constexpr int kW = 320, kH = 240;

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "video_transform_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    InitializeOptionVariables();
  }
};
const auto* const gGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

Bytes grey() { return Bytes(std::size_t(kW) * kH * 3 / 2, 100); }

struct TOsdGraph {
  TTransformGraph g{kNoResize, YV12Type(kW, kH)};
  TOsdGraph() {
    EXPECT_EQ(g.ConnectAll(), S_OK);
    EXPECT_EQ(g.Run(), S_OK);
    g.Push(grey());  // the first picture makes the work picture
  }
  // The luma of the next delivered frame.
  Bytes Next() {
    g.Push(grey());
    const std::vector<TFrame> frames = g.renderer->Frames();
    return Bytes(frames.back().bytes.begin(), frames.back().bytes.begin() + std::ptrdiff_t(kW * kH));
  }
};

// A 16 x 16 white picture whose first pixel (the key) is black: opaque but there.
PYV12Image whiteSquare() {
  TFastDIB dib;
  dib.SetSize(16, 16);
  dib.FillRect(0, 0, 16, 16, 0xFFFFFF);
  dib.SetPixel(0, 0, 0);
  return YV12FromDIB(dib);
}

TEST(VideoTransformOSD, AnEffectFadesInHoldsFadesOutAndGoes) {
  TOsdGraph o;
  o.g.transform->AddEffectPicture(40, 30, 1, whiteSquare());
  std::vector<int> alphas;
  for (int a = 0; a <= 240; a += 30) alphas.push_back(a);
  alphas.insert(alphas.end(), 21, 255);
  for (int a = 225; a > 0; a -= 30) alphas.push_back(a);
  alphas.push_back(-1);  // gone
  std::map<int, int> lumaOfAlpha;
  int previous = -2;
  for (std::size_t frame = 0; frame < alphas.size(); ++frame) {
    SCOPED_TRACE(frame);
    const Bytes frameLuma = o.Next();
    const int luma = frameLuma[std::size_t(35) * kW + 45];
    const int alpha = alphas[frame];
    if (alpha == 255) EXPECT_NEAR(frameLuma[std::size_t(30) * kW + 40], 100, 1) << "the key pixel stays out";
    if (alpha <= 0) EXPECT_EQ(luma, 100);
    auto [at, fresh] = lumaOfAlpha.emplace(alpha, luma);
    EXPECT_EQ(at->second, luma) << "one alpha, one level";
    if (alpha > previous && previous >= 0 && fresh) EXPECT_GT(luma, lumaOfAlpha[previous]);
    previous = alpha;
  }
  EXPECT_GE(lumaOfAlpha[255], 234);
  EXPECT_EQ(o.g.transform->EffectCount(), 0u);
}

// Text rows: the first and last rows of the region that differs from the plain frame.
std::pair<int, int> textRows(const Bytes& luma) {
  int first = -1, last = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (luma[std::size_t(y) * kW + x] != 100) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST(VideoTransformOSD, TextsAppearScrollAndAreRemoved) {
  TOsdGraph o;
  TVideoTransform& t = *o.g.transform;
  const int measured = t.EffectTextOut(10, 200, 0xFFFFFF, QStringLiteral("5초앞으로 00:00:05"), true);
  EXPECT_GT(measured, 8);
  EXPECT_EQ(t.EffectCount(), 0u) << "measuring adds nothing";
  EXPECT_EQ(t.EffectTextOut(10, 200, 0xFFFFFF, QString(), false), 0);
  EXPECT_EQ(t.EffectTextOut(10, 200, 0xFFFFFF, QStringLiteral("5초앞으로 00:00:05"), false), measured);
  for (int i = 0; i < 12; ++i) o.Next();
  const auto [top, bottom] = textRows(o.Next());
  EXPECT_GE(top, 200);
  EXPECT_LE(bottom, 200 + measured + 4);
  t.RemoveLocalEffect();
  o.Next();
  EXPECT_EQ(textRows(o.Next()).first, -1);
  EXPECT_EQ(t.EffectCount(), 0u);

  // A scrolling text rises a row per frame.
  t.EffectTextOutSub(10, 150, 2, 0xFFFFFF, QStringLiteral("ABC"), false);
  for (int i = 0; i < 5; ++i) o.Next();
  const int before = textRows(o.Next()).first;
  const int after = textRows(o.Next()).first;
  EXPECT_EQ(before - after, 1);
  // Above row 40 it fades away and is dropped.
  for (int i = 0; i < 200 && t.EffectCount() > 0; ++i) o.Next();
  EXPECT_EQ(t.EffectCount(), 0u);
}

TEST(VideoTransformOSD, StaticTextIsBuiltOncePerText) {
  TOsdGraph o;
  TVideoTransform& t = *o.g.transform;
  t.StaticTextOut(8, 8, 0x00FFFF, QStringLiteral("정지"));
  PYV12Image first = t.FStaticFontImage;
  ASSERT_TRUE(first);
  const Bytes with = o.Next();
  EXPECT_NE(textRows(with).first, -1);
  t.StaticTextOut(8, 8, 0x00FFFF, QStringLiteral("정지"));
  EXPECT_EQ(t.FStaticFontImage, first);
  t.StaticTextOut(8, 8, 0x00FFFF, QString());
  EXPECT_EQ(t.FStaticFontImage, first) << "an empty text keeps the picture";
  EXPECT_TRUE(t.FOldStaticText.isEmpty());
  EXPECT_EQ(o.Next(), with);
  EXPECT_GT(t.GetTextHeight(), 8);
  EXPECT_EQ(t.GetTextHeight() % 2, 0);
}

// The brightest luma of the rows in [top, bottom).
int brightest(const Bytes& luma, int top, int bottom) {
  int best = 0;
  for (int y = std::max(0, top); y < std::min(kH, bottom); ++y)
    for (int x = 0; x < kW; ++x) best = std::max(best, int(luma[std::size_t(y) * kW + x]));
  return best;
}

TEST(VideoTransformOSD, CaptionsSitAtTheirPositionAndCrossFade) {
  CaptionRenderMode = 0;  // GDI: a white body on the key colour
  TOsdGraph o;
  TVideoTransform& t = *o.g.transform;
  t.DrawImageCaption(0, 0, QStringLiteral("자막 하나"), {}, nullptr);
  Bytes frame = o.Next();
  EXPECT_GE(brightest(frame, kH / 2, kH), 200) << "the lower part holds the text";
  EXPECT_EQ(brightest(frame, 0, kH / 3), 100);
  const TPictureRect bottom = t.PlaceCaption(0, t.FCaptionForeImage[0]);
  EXPECT_EQ(bottom.bottom, kH - kH * CaptionPercent[0] / 100 - CaptionTBPixel[0]);
  CaptionPos[0] = 0;
  const TPictureRect top = t.PlaceCaption(0, t.FCaptionForeImage[0]);
  EXPECT_EQ(top.top, kH * CaptionPercent[0] / 100 + CaptionTBPixel[0]);
  CaptionPos[0] = 2;

  // Fading: the new caption rises over five frames while the old one sinks.
  CaptionFade = true;
  t.DrawImageCaption(0, 0, QStringLiteral("둘째 자막"), {}, nullptr);
  std::vector<int> levels;
  for (int i = 0; i < 7; ++i) levels.push_back(brightest(o.Next(), kH / 2, kH));
  EXPECT_GT(levels[0], 100) << "the old caption is still drawn";
  EXPECT_EQ(levels[4], levels[5]);
  EXPECT_EQ(levels[5], levels[6]);
  EXPECT_GE(levels[5], 200);
  // The same text again is not faded.
  t.DrawImageCaption(0, 0, QStringLiteral("둘째 자막"), {}, nullptr);
  EXPECT_EQ(brightest(o.Next(), kH / 2, kH), levels[6]);
  CaptionFade = false;
  // An empty caption leaves the slot blank.
  t.DrawImageCaption(0, 0, QString(), {}, nullptr);
  EXPECT_EQ(brightest(o.Next(), 0, kH), 100);
  CaptionRenderMode = 1;
}

}  // namespace
