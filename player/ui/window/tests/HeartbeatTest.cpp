// The heartbeat on a medium whose seeking interface the test keeps: its sub-rates, the labels
// and sliders it fills, the skip-end and the off timer.
#include "controls/SkinLabel.h"
#include "controls/SkinSlider.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "platform/win32/messages/WindowMessages.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "player/ui/commands/tests/FakeSeeking.h"
#include "sources/winamp/WinampPlugins.h"
#include "player/ui/commands/tests/FakeDvdTuner.h"
#include "player/ui/window/WebSearchForms.h"
#include <QApplication>
#include <functional>
#include <QLineEdit>
#include "platform/vcl/VideoPanel.h"

[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

namespace {

constexpr std::int64_t Second = 10000000;

class HeartbeatTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    MainForm->IdleTimer.stop();
    MainForm->FTickClock = [this] { return Now; };
    MainForm->FSecondOfDay = [this] { return SecondOfDay; };
    UseDirKeyFrame = UseAVIKeyFrame = false;
    // The built-in skin's time label and seek bar, and labels of the test's own.
    for (int id : {0x6005, 0x600f, 0x6006}) {
      auto* l = new TSkinLabel(MainForm->FVideoHost);
      l->Tag = id;
      MainForm->FSkinLabelList.push_back(l);
    }
    for (TSkinSlider* s : MainForm->FSkinSliderList)
      if (s->Tag == 0) Seek = s;
    ASSERT_TRUE(Seek);
    MainForm->IdleTimerCount = 1;
  }
  void TearDown() override {
    if (MainForm) MainForm->FSession.FMediaSeeking = nullptr;
    PlaybackTest::TearDown();
  }
  QString Label(int id) {
    for (TSkinLabel* l : MainForm->FSkinLabelList)
      if (l->Tag == id) return l->Caption();
    return {};
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Now += 100;
      MainForm->IdleTimerTimer();
    }
  }
  TFakeSeeking Seeking;
  TSkinSlider* Seek = nullptr;
  std::uint32_t Now = 50000;
  int SecondOfDay = 3600;
};

}  // namespace

TEST_F(HeartbeatTest, WithoutMediaTheLabelsShowZeroAndTheSeekBarIsOff) {
  Tick(5);
  EXPECT_EQ(Label(0x6001), QStringLiteral("00:00:00/00:00:00"));
  EXPECT_EQ(Label(0x6005), QStringLiteral("0%"));
  EXPECT_EQ(Label(0x600f), QStringLiteral("00:00"));
  EXPECT_FALSE(Seek->Enabled());
}

TEST_F(HeartbeatTest, SubRatesOfTheSlowSteps) {
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  Seeking.duration = 100 * Second;
  // Labels follow every fifth tick; the audio type (a slow label) every fifteenth.
  std::vector<int> timeUpdates, slowUpdates;
  for (int tick = 1; tick <= 30; ++tick) {
    Seeking.position = tick * Second;
    const QString before = Label(0x6001), slowBefore = Label(0x6006);
    const int count = MainForm->IdleTimerCount;
    Tick();
    if (Label(0x6001) != before) timeUpdates.push_back(count);
    if (Label(0x6006) != slowBefore) slowUpdates.push_back(count);
  }
  for (int c : timeUpdates) EXPECT_EQ(c % 5, 0) << c;
  EXPECT_EQ(timeUpdates.size(), 6u);
  ASSERT_EQ(slowUpdates.size(), 1u);
  EXPECT_EQ(slowUpdates[0] % 15, 0);
  EXPECT_EQ(Label(0x6006), QStringLiteral("none"));
}

TEST_F(HeartbeatTest, TheSeekBarFollowsAndSeeks) {
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  Seeking.duration = 600 * Second;
  Seeking.position = 30 * Second;
  Tick(5);
  EXPECT_TRUE(Seek->Enabled());
  EXPECT_EQ(Seek->Max, 6000);
  EXPECT_EQ(Seek->Position(), 300);
  EXPECT_EQ(Label(0x6001), QStringLiteral("00:00:30/00:10:00(5.00%)"));
  const QString first = Label(0x6001);
  Seeking.position = 31 * Second;
  Tick(5);
  EXPECT_EQ(Seek->Position(), 310);
  EXPECT_NE(Label(0x6001), first) << "the time label moved on";
  // A drag released at 3/4 of the bar seeks there.
  const int half = Seek->Thumb().Width() / 2;
  const int x = half / 2 + (Seek->Width() - half) * 3 / 4;
  Seek->MouseDown(mbLeft, 0, x, Seek->Height() / 2);
  Seek->MouseUp(mbLeft, 0, x, Seek->Height() / 2);
  EXPECT_NEAR(double(Seeking.position) / Second, 450, 6);
}

// The picture moves at a seek; the bar and the time label beside it move with it, not up to half
// a second later at the next slow step.
TEST_F(HeartbeatTest, ASeekShowsItsPlaceAtOnce) {
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  Seeking.duration = 600 * Second;
  Seeking.position = 30 * Second;
  Tick(5);
  ASSERT_EQ(Label(0x6001), QStringLiteral("00:00:30/00:10:00(5.00%)"));
  struct Case {
    const char* how;
    std::function<void()> seek;
    QString label;
    int bar;
  } cases[] = {
      {"the 5-second key step", [] { MainForm->MenuItem(QStringLiteral("N511"))->Click(); }, QStringLiteral("00:00:35/00:10:00(5.83%)"), 350},
      {"an absolute seek", [] { MainForm->SeekPos(120 * Second, true, -1); }, QStringLiteral("00:02:00/00:10:00(20.00%)"), 1200},
  };
  for (const Case& c : cases) {
    c.seek();
    EXPECT_EQ(Label(0x6001), c.label) << c.how;
    EXPECT_EQ(Seek->Position(), c.bar) << c.how;
  }
}

// The volume, the level a mute goes back to and the balance reach the settings at the slow step
// after they change, not only at the medium's end; levels that stay are not written again.
TEST_F(HeartbeatTest, SoundLevelsReachTheSettingsSoonAfterTheyChange) {
  Tick(5);
  MainForm->FSession.SetVolumeLevel(37);
  MainForm->FOldVolume = 64;
  MainForm->FAudioBalance = 20;
  Tick(5);
  EXPECT_EQ(Stored("VolumeLevel"), 37);
  EXPECT_EQ(Stored("OldVolumeLevel"), 64);
  EXPECT_EQ(Stored("AudioBalance"), 20);
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteInteger(QStringLiteral("AudioBalance"), 90);
  }
  Tick(5);
  EXPECT_EQ(Stored("AudioBalance"), 90) << "unchanged levels are left as stored";
}

TEST_F(HeartbeatTest, SkipEndRaisesTheEndOfMedia) {
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  Seeking.duration = 600 * Second;
  UseSkipEnd = true;
  SkipEndPos = 30;
  Seeking.position = 560 * Second;
  Tick(5);
  EXPECT_FALSE(IsMessagePending(MainForm->Handle(), 0x860));
  Seeking.position = 570 * Second;
  Tick(5);
  EXPECT_TRUE(IsMessagePending(MainForm->Handle(), 0x860)) << "at 9:30 of 10:00";
  UseSkipEnd = false;
  SkipEndPos = 0;
  MainForm->FSession.FMediaSeeking = nullptr;
  PumpFor(50);
}

TEST_F(HeartbeatTest, TheOffTimerPromptsOnce) {
  UseOffTimer = true;
  ShutdownTimerVal = 81000;
  SecondOfDay = 80990;
  Tick();
  EXPECT_FALSE(MainForm->ReceivedCalls.contains(QStringLiteral("ShutDownSystemWithPrompt")));
  SecondOfDay = 81000;
  Tick();
  SecondOfDay = 81001;
  Tick();
  EXPECT_EQ(MainForm->ReceivedCalls.count(QStringLiteral("ShutDownSystemWithPrompt")), 1);
  EXPECT_FALSE(UseOffTimer);
}

namespace {
struct TFakeOpenProgress final : IAMOpenProgress {
  LONGLONG total = 100, current = 40;
  HRESULT QueryInterface(REFIID, void** ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT QueryProgress(LONGLONG* t, LONGLONG* c) override { return *t = total, *c = current, S_OK; }
  HRESULT AbortOperation() override { return S_OK; }
};
}  // namespace

TEST_F(HeartbeatTest, ADownloadShowsOnTheSeekBarUntilItIsWhole) {
  TFakeOpenProgress progress;
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  MainForm->FSession.FOpenProgress = ComPtr<IAMOpenProgress>(&progress);
  Seeking.duration = 100 * Second;
  Tick(5);
  EXPECT_FALSE(Seek->AutoMax2);
  EXPECT_EQ(Seek->Max2, 400) << "40 % of 1000 tenths";
  progress.current = 100;
  Tick(5);
  EXPECT_FALSE(MainForm->FSession.FOpenProgress) << "released once whole";
  Tick(5);
  EXPECT_TRUE(Seek->AutoMax2);
}

namespace {
// An AVI reader whose index reaches a given time.
struct TFakeAviSource final : IZuvAVIMediaSource {
  LONGLONG indexTime = 0;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IZuvAVIMediaSource::iid) return *ppv = nullptr, E_NOINTERFACE;
    return *ppv = this, S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void SetUseMultiThread(bool) override {}
  HRESULT OpenAVIMedia(const TMyWideStrings&, bool) override { return S_OK; }
  void CloseMedia() override {}
  LONGLONG GetIndexTime() override { return indexTime; }
  QStringList FileList() override { return {}; }
  std::vector<LONGLONG> DurationList() override { return {}; }
  bool FirstVideoIndex(std::uint32_t&, std::uint32_t&, std::vector<bool>&) override { return false; }
};
}  // namespace

// While a growing AVI file downloads, the time shown is how far its index reaches, and the
// message warns when the picture is about to catch up with it.
TEST_F(HeartbeatTest, AGrowingAviShowsItsIndexTimeAndTheBufferLeft) {
  TFakeOpenProgress progress;
  TFakeAviSource avi;
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  MainForm->FSession.FOpenProgress = ComPtr<IAMOpenProgress>(&progress);
  MainForm->FSession.FAVIMediaSource = ComPtr<IBaseFilter>(reinterpret_cast<IBaseFilter*>(static_cast<IUnknown*>(&avi)));
  Seeking.duration = 100 * Second;
  Seeking.position = 25 * Second;
  avi.indexTime = 30 * Second;
  Tick(10);
  EXPECT_TRUE(Label(0x6001).startsWith(QStringLiteral("00:00:25/00:00:30"))) << Label(0x6001).toStdString();
  EXPECT_EQ(LastMessage(), QStringLiteral("Left buffer: 5 Sec"));
  MainForm->FSession.FAVIMediaSource.Detach();
  MainForm->FSession.FOpenProgress.Reset();
}

// On a disc the navigator's clock counts, not the graph's position; the search bar goes once its
// input has lost the focus.
TEST_F(HeartbeatTest, ADiscTakesItsTimeFromTheNavigatorAndTheSearchBarHides) {
  auto* navigator = new TFakeNavigator;
  navigator->NonDelegatingAddRef();
  MainForm->FSession.FDvdInfo2 = ComPtr<IDvdInfo2>(static_cast<IDvdInfo2*>(navigator));
  MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
  Seeking.duration = 600 * Second;
  Seeking.position = 30 * Second;
  MainForm->FSession.FDVDTotalTime = 3600;
  MainForm->FSession.FDVDCurrentTime = 90;
  MainForm->FSession.FDVDMSTime = 500;
  Tick(5);
  EXPECT_EQ(MainForm->FSession.FCaptionCurrentTime, 905 * Second / 10);
  EXPECT_EQ(Seek->Max, 36000);
  EXPECT_EQ(Seek->Position(), 905);
  MainForm->FSession.FDvdInfo2.Reset();
  navigator->NonDelegatingRelease();

  MainForm->ToggleWebSearchBar();
  ASSERT_TRUE(WebSearchPanelForm && WebSearchPanelForm->isVisible());
  WebSearchPanelForm->SearchEdit->clearFocus();
  Tick();
  EXPECT_FALSE(WebSearchPanelForm->isVisible());
}

// A pointer left still over the picture for more than two seconds hides, and shows again when it
// moves more than 10 pixels.
TEST_F(HeartbeatTest, AStillPointerOverThePictureHides) {
  MainForm->resize(640, 400);
  PumpFor(50);
  QPoint at = MainForm->MainPanel->mapToGlobal(QPoint(50, 50));
  MainForm->FCursorPos = [&] { return at; };
  if (QApplication::widgetAt(at) == nullptr) GTEST_SKIP() << "no window under the point here";
  for (int second = 0; second <= 3; ++second) {
    SecondOfDay = 3600 + second;
    Tick(5);  // the mouse check runs twice a second
    EXPECT_EQ(MainForm->FIsHideMouse, second == 3) << second;
  }
  EXPECT_EQ(MainForm->MainPanel->cursor().shape(), Qt::BlankCursor);
  at += QPoint(5, 0);
  Tick(5);
  EXPECT_TRUE(MainForm->FIsHideMouse);
  at += QPoint(20, 0);
  Tick(5);
  EXPECT_FALSE(MainForm->FIsHideMouse);
  MainForm->FCursorPos = nullptr;
}

// While a Winamp input plug-in plays there is no decoder to ask: the file's extension names the
// sound, and an unknown one names none, leaving the tag text as it was.
TEST_F(HeartbeatTest, AWinampInputNamesItsSoundByTheExtension) {
  int stand = 0;
  ActiveWinampInSource = reinterpret_cast<TWinampInSource*>(&stand);
  auto* tag = new TSkinLabel(MainForm->FVideoHost);
  tag->Tag = 0x601c;
  MainForm->FSkinLabelList.push_back(tag);
  const struct {
    const char* file;
    int kind;
    const char* name;
    const char* tag;
  } cases[] = {{"/m/a.ogg", 6, "ogg", "674f"}, {"/m/b.MP3", 1, "mp3", "55"}, {"/m/c.aac", 8, "aac", "aac0"}, {"/m/d.wav", 0, "none", "aac0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MainForm->FSession.FCurrentMediaFile = QString::fromLatin1(c.file);
    MainForm->UpdateStatusLabels(true, false, 0, 0, 0);
    EXPECT_EQ(MainForm->FSession.AudioCodecNumType(), c.kind);
    EXPECT_EQ(Label(0x6006), QString::fromLatin1(c.name));
    EXPECT_EQ(Label(0x601c), QString::fromLatin1(c.tag));
  }
  ActiveWinampInSource = nullptr;
  MainForm->FSession.FCurrentMediaFile.clear();
}
