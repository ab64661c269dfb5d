// On-screen layers composed into the frames the transform delivers: the fade of an effect text,
// a scrolling text, the removal of local effects, the static text built once per text, the
// captions, and the on-screen menus' hit tests, fades and build requests.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <map>
#include "TransformHarness.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/graphics/FrameDIBs.h"
#include "platform/win32/messages/WindowMessages.h"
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
    if (alpha == 255) {
      EXPECT_NEAR(frameLuma[std::size_t(30) * kW + 40], 100, 1) << "the key pixel stays out";
    }
    if (alpha <= 0) {
      EXPECT_EQ(luma, 100);
    }
    auto [at, fresh] = lumaOfAlpha.emplace(alpha, luma);
    EXPECT_EQ(at->second, luma) << "one alpha, one level";
    if (alpha > previous && previous >= 0 && fresh) {
      EXPECT_GT(luma, lumaOfAlpha[previous]);
    }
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

// Skin pictures for the menus: a title bar of six 20 x 20 cells (the icon and buttons on a key
// colour, an opaque background), a control bar of 7 x 12 cells of 20 x 30, a seek bar and tips.
void fillMenuSkins() {
  constexpr std::uint32_t key = 0xFF00FF;
  for (int slot : {fsTopNormal, fsTopSelected}) {
    TFastDIB& top = FrameDIB(slot);
    top.SetSize(120, 20);
    top.FillRect(0, 0, 120, 20, key);
    for (int c = 0; c < 5; ++c) top.FillRect(c * 20 + 5, 5, 10, 10, slot == fsTopNormal ? 0x808080 : 0xFFFFFF);
    top.FillRect(100, 0, 20, 20, 0x202020);
  }
  TFastDIB& ctrl = FrameDIB(fsControlMenu);
  ctrl.SetSize(140, 360);
  ctrl.FillRect(0, 0, 140, 360, 0xF0F0F0);
  TFastDIB& bar = FrameDIB(fsTrackBar);
  bar.SetSize(16, 6);
  bar.FillRect(0, 0, 16, 6, 0x000000);
  for (int slot : {fsTrackBarTip, fsVolumeTip}) {
    TFastDIB& tip = FrameDIB(slot);
    tip.SetSize(8, 8);
    tip.FillRect(0, 0, 8, 8, key);
    tip.FillRect(2, 2, 4, 4, 0x000000);
  }
}

struct TMenuGraph : TOsdGraph {
  TMenuGraph() {
    fillMenuSkins();
    g.transform->InitTopMenu();
    g.transform->InitBtmMenu();
  }
};

TEST(VideoTransformOSD, MenuHitTestsFollowTheCells) {
  TMenuGraph o;
  TVideoTransform& t = *o.g.transform;
  // The window area is twice the picture: (x, y) in the window is (x / 2, y / 2) in the picture.
  const struct {
    int x, y;
    bool zoomed;
    int want;
  } top[] = {{10, 10, false, 1},  {10, 10, true, 6},   {620, 10, false, 4}, {620, 10, true, 9},
             {540, 10, false, 2}, {580, 10, false, 3}, {320, 10, false, 0}, {320, 100, false, -1},
             {-4, 10, false, -1}};
  for (const auto& c : top) EXPECT_EQ(t.TopMenuMouseMove(c.x, c.y, 2 * kW, 2 * kH, c.zoomed), c.want) << c.x << "," << c.y;
  const struct {
    int x, y, want;
  } bottom[] = {{10, 430, 1}, {10, 460, 7}, {180, 430, 5}, {180, 460, 11}, {620, 440, 6}, {400, 440, 0}, {400, 200, -1}};
  for (const auto& c : bottom) EXPECT_EQ(t.BtmMenuMouseMove(c.x, c.y, 2 * kW, 2 * kH, 0), c.want) << c.x << "," << c.y;

  // Dragging the seek bar (from x 110 to 290 in the picture) sets the time under the pointer.
  t.FTimeTotal = 1000;
  t.FTimeCurrent = 700;
  t.BtmMenuMouseMove(2 * 50, 440, 2 * kW, 2 * kH, 1);
  EXPECT_EQ(t.FTimeCurrent, 0) << "left of the seek bar";
  t.BtmMenuMouseMove(2 * 200, 440, 2 * kW, 2 * kH, 1);
  EXPECT_EQ(t.FTimeCurrent, 500);
  t.BtmMenuMouseMove(2 * 319, 440, 2 * kW, 2 * kH, 1);
  EXPECT_EQ(t.FTimeCurrent, 1000);
  // Dragging the volume: 100 - (y - 240 + 30 - 5) * 100 / 15, within 0..100.
  const int before = VolumeLevel;
  for (const auto [y, want] : {std::pair{225, 34}, std::pair{215, 100}, std::pair{239, 0}}) {
    int volume = -1;
    t.BtmMenuMouseMove(2 * 310, 2 * y, 2 * kW, 2 * kH, 2, &volume);
    EXPECT_EQ(volume, want) << y;
  }
  // The window sets the level; the transform only reports it.
  EXPECT_EQ(VolumeLevel, before);
}

TEST(VideoTransformOSD, MenusFadeInWhileThePointerIsOverThemAndOut) {
  TMenuGraph o;
  TVideoTransform& t = *o.g.transform;
  const Bytes plain = o.Next();
  ASSERT_EQ(t.BtmMenuMouseMove(10, 430, 2 * kW, 2 * kH, 0), 1);
  std::vector<int> levels;
  Bytes last;
  for (int i = 0; i < 6; ++i) {
    last = o.Next();
    levels.push_back(last[std::size_t(kH - 20) * kW + 150]);  // the bar's middle cell (light)
  }
  // CtrlMenuAlpha 200 in steps of 50: four rising frames, then steady.
  for (int i = 1; i < 4; ++i) EXPECT_GT(levels[i], levels[i - 1]);
  EXPECT_EQ(levels[3], levels[5]);
  EXPECT_GT(levels[0], 100);
  EXPECT_EQ(Bytes(last.begin(), last.begin() + std::ptrdiff_t(kW) * (kH - 30)),
            Bytes(plain.begin(), plain.begin() + std::ptrdiff_t(kW) * (kH - 30)))
      << "nothing above the bar";
  // The seek-bar tip shows the time against the total.
  t.FTimeTotal = 100;
  t.FTimeCurrent = 50;
  const int tipX = 110 + 180 / 2, tipY = kH - 30 + 15 + 2;
  EXPECT_LT(o.Next()[std::size_t(tipY) * kW + tipX], 100);

  // Off the bar it fades out and is drawn no more.
  EXPECT_EQ(t.BtmMenuMouseMove(10, 10, 2 * kW, 2 * kH, 0), -1);
  for (int i = 0; i < 6; ++i) o.Next();
  EXPECT_EQ(t.FBtmMenuIndex, -1);
  EXPECT_EQ(o.Next(), plain);
}

TEST(VideoTransformOSD, MissingMenusAreAskedForOnceWhenTheMenuTypeDrawsThem) {
  const HWND main = CreateMessageWindow(DefWindowProc);
  VideoCodecMainWindow = main;
  auto asked = [main] {
    std::vector<WPARAM> which;
    MSG m;
    while (PeekMessage(&m, main, 0, 0, PM_REMOVE))
      if (m.message == MsgBuildOsdMenu) which.push_back(m.wParam);
    return which;
  };
  const int type = ControlMenuType;
  {
    ControlMenuType = 0;
    TOsdGraph o;
    for (int i = 0; i < 3; ++i) o.Next();
    EXPECT_TRUE(asked().empty());
    ControlMenuType = 2;
    for (int i = 0; i < 3; ++i) o.Next();
    EXPECT_EQ(asked(), (std::vector<WPARAM>{0, 1}));
    fillMenuSkins();
    o.g.transform->InitTopMenu();
    o.g.transform->InitBtmMenu();
    ASSERT_TRUE(o.g.transform->FBtmMenuArray[13]);
    o.Next();
    EXPECT_TRUE(asked().empty());
  }
  ControlMenuType = type;
  VideoCodecMainWindow = 0;
  DestroyWindow(main);
}

// The capture hooks see the captions but not the texts and menus drawn after them.
Bytes gCaptured;
int gPostCalls = 0;
TEST(VideoTransformOSD, CaptureHooksTakeThePictureWithItsCaptions) {
  CaptionRenderMode = 0;
  TOsdGraph o;
  TVideoTransform& t = *o.g.transform;
  t.FOutMainCaptureCallBack = [](TVideoTransform* s) {
    gCaptured.assign(s->FCaptureImage->y_plain, s->FCaptureImage->y_plain + std::ptrdiff_t(kW) * kH);
  };
  t.FPostVideoCaptureEvent = [](void*, std::int64_t, std::int64_t, std::uint8_t*, std::uint8_t*, std::uint8_t*, int width,
                                int, int) {
    if (width == kW) ++gPostCalls;
  };
  t.DrawImageCaption(0, 0, QStringLiteral("자막"), {}, nullptr);
  t.StaticTextOut(8, 8, 0x00FFFF, QStringLiteral("정지"));
  const Bytes out = o.Next();
  EXPECT_GE(brightest(gCaptured, kH / 2, kH), 200) << "the caption is in the capture";
  EXPECT_EQ(brightest(gCaptured, 0, kH / 4), 100) << "the static text is not";
  EXPECT_GT(brightest(out, 0, kH / 4), 100);
  EXPECT_GE(gPostCalls, 1);
  t.FOutMainCaptureCallBack = nullptr;
  t.FPostVideoCaptureEvent = nullptr;
  CaptionRenderMode = 1;
}

}  // namespace
