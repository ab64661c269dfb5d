// The effect menus and the screen menu on a real main window: values in memory and in the option
// area, the steps and snaps, the presets, the window sizes, places, stay-on-top and the fitting.
#include <QScreen>
#include <QWindow>
#include <cmath>
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Library.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/ColorControls.h"
#include "player/ui/window/ImageOffsetDialog.h"
#include "player/ui/window/ScreenSizeDialog.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"

namespace {

class EffectScreenMenuTest : public PlaybackTest {
 protected:
  void TearDown() override {
    BrightnessAmp = 64;
    AudioAmp = 1000;
    VolumeLevel = 100;
    AudioVolumeSteps = 1;
    GrayScaleFilter = false;
    AudioRmLeft = AudioRmRight = AudioMergeRL = false;
    DeInterlace = 0;
    FastestMode = false;
    PlaybackTest::TearDown();
  }
  void Click(const char* name) {
    TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    item->Click();
  }
};

}  // namespace


TEST_F(EffectScreenMenuTest, BrightnessStepsSnapToTheNormalValue) {
  struct TCase {
    int from;
    const char* item;
    int to;
    const char* shown;
  } cases[] = {{59, "N120", 64, "밝기를 100%로 합니다."},
               {69, "N121", 64, "밝기를 100%로 합니다."},
               {3, "N121", 0, "밝기를 0%로 합니다."},
               {252, "N120", 255, "밝기를 398%로 합니다."},
               {100, "N120", 105, "밝기를 164%로 합니다."}};
  for (const TCase& c : cases) {
    BrightnessAmp = c.from;
    Click(c.item);
    EXPECT_EQ(BrightnessAmp, c.to) << c.from;
    EXPECT_EQ(Stored("BrightnessAmp"), c.to) << c.from;
    EXPECT_EQ(LastMessage(), QString::fromUtf8(c.shown)) << c.from;
  }
}

TEST_F(EffectScreenMenuTest, SwitchesInvertWriteAndSaySo) {
  Click("N119");
  EXPECT_TRUE(GrayScaleFilter);
  EXPECT_TRUE(StoredBool("GrayScaleFilter"));
  EXPECT_EQ(LastMessage(), QStringLiteral("영상을 흑백 화면으로 변경합니다."));
  Click("N119");
  EXPECT_FALSE(GrayScaleFilter);
  EXPECT_FALSE(StoredBool("GrayScaleFilter"));
  Click("N145");  // the left channel goes
  EXPECT_TRUE(AudioRmLeft);
  Click("N438");  // left only
  EXPECT_EQ(std::make_tuple(bool(AudioRmLeft), bool(AudioRmRight), bool(AudioMergeRL)), std::make_tuple(false, true, true));
  EXPECT_TRUE(StoredBool("AudioRmRight"));
  EXPECT_EQ(LastMessage(), QStringLiteral("왼쪽 채널만 듣습니다."));
}

TEST_F(EffectScreenMenuTest, VolumeStepsAndMuteStayInMemory) {
  VolumeLevel = 50;
  AudioVolumeSteps = 5;
  Click("N136");
  EXPECT_EQ(VolumeLevel, 55);
  EXPECT_EQ(LastMessage(), QStringLiteral("볼륨을 55%로 합니다."));
  Click("N135");
  Click("N135");
  EXPECT_EQ(VolumeLevel, 45);
  EXPECT_EQ(Stored("VolumeLevel"), -12345);  // never written by the menu
  Click("N137");
  EXPECT_EQ(VolumeLevel, 0);
  Click("N137");
  EXPECT_EQ(VolumeLevel, 45);
  // Muting at 0 brings back the volume before the last mute.
  VolumeLevel = 0;
  Click("N137");
  EXPECT_EQ(VolumeLevel, 45);
  struct TAmp {
    int from;
    const char* item;
    int to;
  } amps[] = {{1140, "N139", 1000}, {1190, "N139", 1090}, {3950, "N140", 4000}, {50, "N139", 0}};
  for (const TAmp& a : amps) {
    AudioAmp = a.from;
    Click(a.item);
    EXPECT_EQ(AudioAmp, a.to) << a.from;
    EXPECT_EQ(Stored("AudioAmp"), a.to) << a.from;
  }
}

TEST_F(EffectScreenMenuTest, ModeSwitchesRestoreTheLastMode) {
  Click("N180");  // deinterlace on without a stored mode
  EXPECT_EQ(DeInterlace, 6);
  EXPECT_EQ(Stored("DeInterlace"), 6);
  DeInterlace = 3;
  Click("N180");  // off remembers 3
  EXPECT_EQ(DeInterlace, 0);
  EXPECT_EQ(Stored("OldDeinterlace"), 3);
  Click("N180");
  EXPECT_EQ(DeInterlace, 3);
  // The fast mode twice returns the transform type and leaves the fastest mode off.
  SetOption(QStringLiteral("VideoTransType"), 1);
  FastestMode = true;
  Click("N421");
  EXPECT_EQ(Stored("VideoTransType"), 2);
  Click("N421");
  EXPECT_EQ(Stored("VideoTransType"), 1);
  EXPECT_FALSE(FastestMode);
  EXPECT_EQ(Stored("AudioTransType"), 1);
  EXPECT_TRUE(MainForm->ReceivedCalls.contains(QStringLiteral("ReLoadMovie 0")));
}

TEST_F(EffectScreenMenuTest, PresetsWriteTheirColumns) {
  Click("N169");  // fast
  EXPECT_EQ(Stored("VideoRenderDevice"), 1);
  EXPECT_EQ(Stored("DoubleSampling"), 2);
  EXPECT_EQ(Stored("CaptionDrawMode"), 0);
  EXPECT_EQ(Stored("PPPreset"), -12345);  // the fast preset has no column for it
  EXPECT_TRUE(FastestMode);                // read back into memory
  Click("N208");                           // high quality
  EXPECT_EQ(Stored("VideoRenderDevice"), 5);
  EXPECT_EQ(Stored("DeBlockStrenth_1"), 350);
  EXPECT_EQ(Stored("CaptionDrawMode"), 2);
  EXPECT_TRUE(StoredBool("VMRForceRGB"));
  EXPECT_FALSE(FastestMode);
  EXPECT_EQ(LastMessage(), QStringLiteral("환경을 고화질로 설정합니다."));
}

TEST_F(EffectScreenMenuTest, WindowSizesFollowTheVideoAndItsPixelAspect) {
  MainForm->FVideoWidth = 800, MainForm->FVideoHeight = 400;
  MainForm->FVideoPixWidth = 760, MainForm->FVideoPixHeight = 400;
  auto sizeAfter = [&](const char* item) {
    Click(item);
    return MainForm->size();
  };
  for (int persist : {1, 0}) {
    MainForm->FPersistScreen = persist;
    const QSize half = sizeAfter("N71"), once = sizeAfter("N72");
    // Once less half is half the video, whatever the skin's margins.
    EXPECT_EQ(once - half, persist == 1 ? QSize(380, 200) : QSize(400, 200)) << persist;
  }
  sizeAfter("N15X2");
  EXPECT_EQ(LastMessage(), QStringLiteral("1.5배 크기"));
}

TEST_F(EffectScreenMenuTest, FullScreenCoversTheMonitorAndComesBack) {
  MainForm->showNormal();
  MainForm->setGeometry(50, 60, 400, 300);
  QCoreApplication::processEvents();
  const QRect before = MainForm->geometry();
  Click("N74");
  QCoreApplication::processEvents();
  EXPECT_TRUE(MainForm->IsFullScreen());
  EXPECT_EQ(MainForm->geometry(), MainForm->screen()->geometry());
  Click("N74");
  QCoreApplication::processEvents();
  EXPECT_FALSE(MainForm->IsFullScreen());
  EXPECT_EQ(MainForm->geometry(), before);
}

TEST_F(EffectScreenMenuTest, PlacesStayOnTopAndTheMouseSwitches) {
  MainForm->showNormal();
  MainForm->resize(300, 200);
  QCoreApplication::processEvents();
  const QRect work = MainForm->screen()->availableGeometry();
  const QSize frame = MainForm->frameGeometry().size();
  Click("N56");
  EXPECT_EQ(MainForm->frameGeometry().topLeft(), work.topLeft());
  Click("N60");
  EXPECT_EQ(MainForm->frameGeometry().topLeft(),
            QPoint(work.left() + (work.width() - frame.width()) / 2, work.top() + (work.height() - frame.height()) / 2));
  Click("N64");
  MainForm->FTopMost = 1;
  Click("N307");
  EXPECT_EQ(MainForm->FTopMost, 2);
  EXPECT_EQ(Stored("TopMost"), 2);
  EXPECT_FALSE(MainForm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  Click("N307");
  EXPECT_EQ(MainForm->FTopMost, 0);
  EXPECT_TRUE(MainForm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  Click("N66");  // the chosen one again switches it off
  EXPECT_EQ(MainForm->FTopMost, 2);
  const bool hide = MainForm->FHideMouse;
  Click("N70");
  EXPECT_EQ(MainForm->FHideMouse, !hide);
  EXPECT_EQ(StoredBool("HideMouse"), !hide);
}

TEST_F(EffectScreenMenuTest, TheAspectModesAndTheCustomDialog) {
  MainForm->FAutoCalPersist = true;
  Click("N43TV1");
  EXPECT_EQ(MainForm->FPersistScreen, 3);
  EXPECT_EQ(Stored("PersistScreen"), 3);
  EXPECT_FALSE(MainForm->FAutoCalPersist);
  EXPECT_EQ(LastMessage(), QStringLiteral("4:3 비율로 유지합니다."));
  // The custom size dialog: Cancel changes nothing, OK stores the two values and mode 7.
  auto answer = [](bool ok, int w, int h) {
    TScreenUDAForm::SetModalHandler([=](TScreenUDAForm& dialog) {
      dialog.SetValues(w, h);
      return ok ? 1 : 2;
    });
  };
  answer(false, 5, 4);
  Click("N255");
  EXPECT_EQ(MainForm->FPersistScreen, 3);
  answer(true, 21, 9);
  Click("N255");
  EXPECT_EQ(MainForm->FPersistScreen, 7);
  EXPECT_EQ(std::make_pair(MainForm->FCustomWidth, MainForm->FCustomHeight), std::make_pair(21, 9));
  // The next-aspect item goes one further, from 2.35:1 back to none.
  MainForm->FPersistScreen = 4;
  Click("N65");
  EXPECT_EQ(MainForm->FPersistScreen, 5);
  MainForm->FPersistScreen = 6;
  Click("N65");
  EXPECT_EQ(MainForm->FPersistScreen, 0);
}

TEST_F(EffectScreenMenuTest, EdgeOffsetsAndAspectSnapping) {
  MainForm->ScreenSizeCtrl(0, 0, 0, 0, true);
  for (int i = 0; i < 50; ++i) MainForm->ScreenSizeCtrl(1, 1, -2, -2, false);
  EXPECT_EQ(MainForm->FPanDx, 50);
  EXPECT_EQ(MainForm->FPanDw, -90);
  EXPECT_EQ(MainForm->FPanDh, -90);
  MainForm->ScreenSizeCtrl(0, 0, -150, 0, true);
  EXPECT_EQ(MainForm->FPanDw, -90);
  MainForm->ScreenSizeCtrl(0, 0, 0, 0, true);
  MainForm->FAutoCalPersist = true;
  struct TCase {
    int w, h, choice;
  } cases[] = {{720, 576, 3}, {1920, 1080, 4}, {1850, 1000, 5}, {2390, 1000, 6}, {0, 480, 0}, {2100, 1000, 5}};
  for (const TCase& c : cases) {
    MainForm->ReCalPersistRatio(c.w, c.h, false);
    EXPECT_EQ(MainForm->FPersistScreen, c.choice) << c.w << "x" << c.h;
  }
  MainForm->FAutoCalPersist = false;
  MainForm->FPersistScreen = 2;
  MainForm->ReCalPersistRatio(720, 576, false);
  EXPECT_EQ(MainForm->FPersistScreen, 2);  // only when the aspect follows the video
}

TEST_F(EffectScreenMenuTest, TheMonitorCorrectionStretchesAFittedHeight) {
  const QSize monitor = MainForm->screen()->size();
  const double f = double(monitor.width()) / monitor.height();
  MainForm->FMonDeskARDiff = 2;  // a 16:9 monitor shown through this mode
  int w = 1000, h = 500;
  MainForm->AdjustToMonitorAspect(w, h, false);
  const double e = 16.0 / 9;
  if (e > f) EXPECT_EQ(std::make_pair(w, h), std::make_pair(1000, int(std::trunc(500 * e / f))));
  else EXPECT_EQ(std::make_pair(w, h), std::make_pair(int(std::trunc(1000 * f / e)), 500));
  MainForm->FMonDeskARDiff = 0;
  w = 1000, h = 500;
  MainForm->AdjustToMonitorAspect(w, h, false);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1000, 500));
}

// The video filter's colour values: any step switches them on, the percentage shows the value
// before it is limited, and the stored value is the limited one.
TEST_F(EffectScreenMenuTest, SoftwareColourStepsShowThenLimit) {
  MainForm->CommandMessage(12578, 0, false);  // brightness up
  EXPECT_EQ(Stored("LumOffset"), 5);
  EXPECT_TRUE(StoredBool("PictureProperty"));
  EXPECT_EQ(LastMessage(), FormatMessageText(SoftwareBrightnessInc, 101));
  LumOffset = 256;
  Click("N620");
  EXPECT_EQ(LastMessage(), FormatMessageText(SoftwareBrightnessInc, 201));
  EXPECT_EQ(Stored("LumOffset"), 256);
  GammaCorrection = 5;
  Click("N635");
  EXPECT_EQ(LastMessage(), FormatMessageText(SoftwareGammaDec, 0));
  EXPECT_EQ(Stored("GammaCorrection"), 1);
  Click("N636");  // "use" while on switches off
  EXPECT_FALSE(PictureProperty);
  EXPECT_FALSE(StoredBool("PictureProperty"));
  LumOffset = 0;
  GammaCorrection = 100;
}

// The hardware record: a step switches the control on and stores the record, "use" while on
// switches it off, and the reset leaves both controls off at their defaults.
TEST_F(EffectScreenMenuTest, HardwareColourStepsAndReset) {
  MainForm->CommandMessage(12569, 0, false);  // brightness up
  EXPECT_EQ(Stored("OverlayBrightness"), 780);
  EXPECT_TRUE(StoredBool("OverlayControlUse"));
  EXPECT_EQ(LastMessage(), FormatMessageText(OverlayBrightnessInc, 104));
  MainForm->CommandMessage(5011, 0, false);
  EXPECT_FALSE(StoredBool("OverlayControlUse"));
  EXPECT_FALSE(OverlayControlUse);
  EXPECT_EQ(LastMessage(), HWColorControlUseMsg[0]);
  LumOffset = 40;
  TMenuItem reset(QStringLiteral("HWReset"), QString(), 100);
  MainForm->HardwareColorControl(&reset);
  EXPECT_EQ(LumOffset, 0);
  EXPECT_FALSE(StoredBool("OverlayControlUse"));
  EXPECT_EQ(Stored("OverlayBrightness"), 750);
  EXPECT_EQ(LastMessage(), DefaultHWSWSettingMsg);
}

TEST(ProcAmpMapping, NeutralBandsAndFractions) {
  EXPECT_FLOAT_EQ(VmrProcAmpValue(0, 750, -100, 100, 7), 7);
  EXPECT_FLOAT_EQ(VmrProcAmpValue(0, 770, -100, 100, 7), 7);
  EXPECT_NEAR(VmrProcAmpValue(0, 771, -100, 100, 7), -100 + 200 * 771 / 1500.0, 1e-5);
  EXPECT_FLOAT_EQ(VmrProcAmpValue(3, 4000, 0, 2, 1), 0);  // below the bottom fifth
  EXPECT_NEAR(VmrProcAmpValue(2, 90, -180, 180, 0), 90, 1e-5);
  EXPECT_EQ(EvrProcAmpValue(1, 15000, 0, 0x20000, 0x10000), LONG(0x20000 * 0.75));
  EXPECT_EQ(EvrProcAmpValue(1, 10000, 0, 0x20000, 0x10000), 0x10000);
}

// The margin dialog stores what it shows on OK and lays the video out again only when a margin
// or the extension changed; its position slider acts at once.
TEST_F(EffectScreenMenuTest, TheMarginDialogStoresAndRelaysOnlyOnAChange) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  TImageOffsetForm::SetModalHandler([](TImageOffsetForm& f) {
    TImageOffsetValues v = f.Values();
    v.Margins[3] = 7;
    v.MarginPos = 30;
    f.SetValues(v);
    return 1;
  });
  MainForm->ReceivedCalls.clear();
  Click("AdvVideoOffsetMenu");
  EXPECT_EQ(Stored("BottomSpace"), 7);
  EXPECT_EQ(Stored("VideoMarginPos"), 30);
  EXPECT_EQ(VideoMarginPos, 30);
  EXPECT_EQ(MainForm->ReceivedCalls.filter(QStringLiteral("ReLoadMovie 1")).size(), 1);
  // The same values again: nothing to lay out.
  MainForm->ReceivedCalls.clear();
  Click("AdvVideoOffsetMenu");
  EXPECT_TRUE(MainForm->ReceivedCalls.filter(QStringLiteral("ReLoadMovie")).isEmpty());
  VideoMarginPos = 50;
}

namespace {

// The wallpaper hook: a message window that records what it is told.
std::vector<std::tuple<UINT, WPARAM, LPARAM>> HookMessages;
HWND HookWindow = nullptr;
int HookStops = 0;
LRESULT HookProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 2030 || msg == 2039) HookMessages.emplace_back(msg, wParam, lParam);
  return 0;
}
HWND StartHook() { return HookWindow; }
void StopHook() { ++HookStops; }
HWND HookHandle() { return HookWindow; }

}  // namespace

// With the overlay path and the hook library the video goes to the desktop window, which learns
// the key colour and the video's place; its end message brings the window back.
TEST_F(EffectScreenMenuTest, DesktopPlayHandsTheVideoToTheHookWindow) {
  Click("DesktopMenu");  // no overlay path: nothing starts
  EXPECT_EQ(MainForm->FDeskTopHan, nullptr);
  RegisterVirtualModule(QStringLiteral("DTView.dll"), {{"StartDeskTopHook", ExportAddress(&StartHook)},
                                                       {"StopDeskTopHook", ExportAddress(&StopHook)},
                                                       {"GetDeskTopHandle", ExportAddress(&HookHandle)}});
  HookWindow = CreateMessageWindow(&HookProc, 0);
  MainForm->show();
  MainForm->FSession.FDirectDrawOverlay = true;
  MainForm->FSession.FColorKey = 0x00100010;
  Click("DesktopMenu");
  ASSERT_EQ(MainForm->FDeskTopHan, HookWindow);
  EXPECT_FALSE(MainForm->isVisible());
  EXPECT_EQ(LastMessage(), QStringLiteral("바탕 화면으로 재생합니다."));
  ASSERT_EQ(HookMessages.size(), 2u);
  EXPECT_EQ(std::get<1>(HookMessages[0]), WPARAM(MainForm->FSession.FHandle));
  EXPECT_EQ(std::get<2>(HookMessages[0]), LPARAM(0x00100010));
  const QPoint origin = MainForm->MainPanel->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(std::get<1>(HookMessages[1]), WPARAM((origin.x() << 16) + origin.y()));
  SendMessage(MainForm->FSession.FHandle, 0x7EB, 0, 0);
  EXPECT_EQ(MainForm->FDeskTopHan, nullptr);
  EXPECT_EQ(HookStops, 1);
  EXPECT_TRUE(MainForm->isVisible());
  EXPECT_EQ(LastMessage(), QStringLiteral("바탕 화면 재생을 종료합니다."));
  MainForm->FSession.FDirectDrawOverlay = false;
  MainForm->FSession.FColorKey = 0x1FFFFFFF;
  DestroyWindow(HookWindow);
  UnregisterVirtualModule(QStringLiteral("DTView.dll"));
}

TEST_F(EffectScreenMenuTest, APanAndScanPresetSetsItsEdges) {
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);  // writes the six presets
  TMenuItem* presets = MainForm->MenuItem(QStringLiteral("PanScanPresetMenu"));
  ASSERT_GE(presets->Count(), 8);
  presets->Items(7)->Click();  // "Zoom to Widescreen": -17, -17, 34, 34
  EXPECT_EQ(std::make_tuple(MainForm->FPanDx, MainForm->FPanDy, MainForm->FPanDw, MainForm->FPanDh),
            std::make_tuple(-17, -17, 34, 34));
  EXPECT_EQ(LastMessage(), presets->Items(7)->Caption);
  presets->Items(3)->Click();  // "Default"
  EXPECT_EQ(std::make_tuple(MainForm->FPanDx, MainForm->FPanDy, MainForm->FPanDw, MainForm->FPanDh),
            std::make_tuple(0, 0, 0, 0));
  // The next-preset item steps on from the preset in force and wraps.
  Click("N467");
  EXPECT_EQ(MainForm->FPanDy, -17);  // "Stretch vertically to 16:9 TV"
  MainForm->ScreenSizeCtrl(-37, -37, 74, 74, true);
  Click("N467");
  EXPECT_EQ(std::make_tuple(MainForm->FPanDx, MainForm->FPanDy, MainForm->FPanDw, MainForm->FPanDh),
            std::make_tuple(0, 0, 0, 0));
}

// Sized by its frame, the window keeps the aspect it follows; a dragged left edge moves with
// the fitted width while the right edge stays.
TEST_F(EffectScreenMenuTest, ASizedWindowKeepsItsAspect) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  MainForm->FUseFrameForPersist = true;
  MainForm->FPersistScreen = 3;  // 4:3
  int mw = 0, mh = 0;
  MainForm->GetWindowMarginSize(mw, mh, true);
  const QSize border = MainForm->frameGeometry().size() - MainForm->geometry().size();
  QRect proposed(100, 100, 400 + mw + border.width(), 500 + mh + border.height());
  const int right = proposed.right();
  MainForm->FitSizingRect(proposed, 1);
  EXPECT_EQ(proposed.height() - mh - border.height(), 300);
  EXPECT_EQ(proposed.right(), right);
  QRect bottom(100, 100, 400 + mw + border.width(), 500 + mh + border.height());
  MainForm->FitSizingRect(bottom, 6);
  EXPECT_EQ(bottom.topLeft(), QPoint(100, 100));
  MainForm->FUseFrameForPersist = false;
  MainForm->FPersistScreen = 0;
}
