// The DVD and TV commands against a recording navigator and tuner: scan levels and menus, the
// bookmark per disc, channel steps, lists and typed channels, and the input switch.
#include <cstring>
#include "controls/SkinLabel.h"
#include "foundation/files/DataFolder.h"
#include "platform/com/ComObject.h"
#include "controls/dialogs/StrInput.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/commands/tests/FakeDvdTuner.h"

namespace {

class DvdTunerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    DVDScanLevel = 0;
    FNavigator = new TFakeNavigator;
    FNavigator->NonDelegatingAddRef();
    FState = new TFakeDvdState;
    FState->NonDelegatingAddRef();
    FNavigator->State = ComPtr<TFakeDvdState>(FState);
    MainForm->FSession.FDvdControl2 = ComPtr<IDvdControl2>(static_cast<IDvdControl2*>(FNavigator));
    MainForm->FSession.FDvdInfo2 = ComPtr<IDvdInfo2>(static_cast<IDvdInfo2*>(FNavigator));
    FTuner = new TFakeTuner;
    FTuner->NonDelegatingAddRef();
  }
  void TearDown() override {
    if (MainForm) {
      MainForm->FSession.FDvdControl2.Reset();
      MainForm->FSession.FDvdInfo2.Reset();
      MainForm->FSession.FTuner.Reset();
      MainForm->FSession.FTVTuner.Reset();
    }
    if (FNavigator) FNavigator->NonDelegatingRelease();
    if (FState) FState->NonDelegatingRelease();
    if (FTuner) FTuner->NonDelegatingRelease();
    PlaybackTest::TearDown();
  }
  void UseTuner() {
    MainForm->FSession.FTuner = ComPtr<IAMTuner>(static_cast<IAMTuner*>(FTuner));
    MainForm->FSession.FTVTuner = ComPtr<IAMTVTuner>(static_cast<IAMTVTuner*>(FTuner));
  }
  void Click(const char* name) {
    TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    item->Click();
  }
  TFakeNavigator* FNavigator = nullptr;
  TFakeDvdState* FState = nullptr;
  TFakeTuner* FTuner = nullptr;
};

}  // namespace

// The backward items set the scan level; each step moves it by one and plays at its speed;
// slower steps from normal play go into backward play and stop at 8x.
TEST_F(DvdTunerTest, ScanItemsAndStepsFollowTheLevel) {
  Click("N1x3");  // Tag 12
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("back 4"));
  EXPECT_EQ(LastMessage(), QStringLiteral("4X로 뒤로 감습니다."));
  MainForm->CommandMessage(4677, 0, false);  // faster
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("back 2"));
  DVDScanLevel = 0;
  for (int i = 0; i < 5; ++i) MainForm->CommandMessage(4933, 0, false);
  EXPECT_EQ(DVDScanLevel, -4);
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("back 8"));
  Click("N1xF2");  // Tag 15
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("fwd 2"));
  EXPECT_EQ(DVDScanLevel, 1);
}

TEST_F(DvdTunerTest, MenuItemsCallTheNavigatorWithTheirMessages) {
  const struct {
    const char* item;
    const char* call;
    const char* message;
  } cases[] = {{"ChapterP1", "prev 5", "이전 챕터로 이동합니다."},
               {"ChapterN1", "next 5", "다음 챕터로 이동합니다."},
               {"R1", "menu 3 5", "루트 메뉴로 이동합니다."},
               {"R2", "menu 2 5", "타이틀 메뉴로 이동합니다."},
               {"N201", "menu 7 5", "챕터 메뉴로 이동합니다."},
               {"N202", "resume 4", "복귀합니다."}};
  for (const auto& c : cases) {
    Click(c.item);
    EXPECT_EQ(FNavigator->Calls.last(), QString::fromLatin1(c.call)) << c.item;
    EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message)) << c.item;
  }
  // The subpicture item toggles the display and says what it is now.
  Click("N1");
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("sub 0"));
  EXPECT_EQ(LastMessage(), QStringLiteral("서브픽처(자막)를 보여주지 않습니다."));
  Click("N1");
  EXPECT_EQ(LastMessage(), QStringLiteral("서브픽처(자막)를 보여줍니다."));
  // Without a navigator nothing is called.
  MainForm->FSession.FDvdControl2.Reset();
  const int calls = int(FNavigator->Calls.size());
  Click("R1");
  EXPECT_EQ(FNavigator->Calls.size(), calls);
}

// The bookmark keeps the last disc; asking first, "No" starts the disc normally.
TEST_F(DvdTunerTest, TheBookmarkResumesTheSameDiscOnly) {
  const QString file = GetDataFolder() + QStringLiteral("BookMark.DVD");
  FState->Text = "chapter 7";
  ASSERT_TRUE(MainForm->FSession.SaveDVDState(file));
  FState->Text.clear();
  MainForm->FSession.LoadDVDState(file, false);
  ASSERT_FALSE(FNavigator->Calls.isEmpty());
  EXPECT_EQ(FNavigator->Calls.last(), QStringLiteral("setstate chapter 7"));
  FNavigator->Calls.clear();
  SetMessageBoxHandler([](HWND, const QString&, const QString&, UINT) { return IDNO; });
  MainForm->FSession.LoadDVDState(file, true);
  EXPECT_TRUE(FNavigator->Calls.isEmpty());
  FState->Disc = 42;  // another disc
  MainForm->FSession.LoadDVDState(file, false);
  EXPECT_TRUE(FNavigator->Calls.isEmpty());
  // A damaged file is no bookmark.
  QFile broken(file);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("ZUVSTG1");
  broken.close();
  MainForm->FSession.LoadDVDState(file, false);
  EXPECT_TRUE(FNavigator->Calls.isEmpty());
}

// Typed digits show the channel so far; Enter tunes it and remembers the one before.
TEST_F(DvdTunerTest, ChannelEntryTunesTheTypedNumber) {
  MainForm->CommandMessage(661, 0, false);  // no tuner: nothing
  EXPECT_TRUE(MainForm->FWDMChStr.isEmpty());
  UseTuner();
  MainForm->CommandMessage(661, 0, false);
  EXPECT_EQ(LastMessage(), QStringLiteral("채널 : 1"));
  MainForm->CommandMessage(662, 0, false);
  EXPECT_EQ(LastMessage(), QStringLiteral("채널 : 12"));
  MainForm->CommandMessage(670, 0, false);
  EXPECT_EQ(FTuner->Channel, 12);
  EXPECT_EQ(MainForm->FSession.FLastWDMChannel, 5);
  EXPECT_EQ(MainForm->FSession.FWdmChannel, 12);
  EXPECT_TRUE(MainForm->FWDMChStr.isEmpty());
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("채널 : 12")));
  // The recent-channel item goes back.
  Click("WDMRecentChannelMenu");
  EXPECT_EQ(FTuner->Channel, 5);
}

TEST_F(DvdTunerTest, ChannelStepsWrapAndFollowTheRegisteredList) {
  UseTuner();
  FTuner->Channel = 2;
  Click("N26");  // previous on the lowest wraps to the highest
  EXPECT_EQ(FTuner->Channel, 13);
  MainForm->FSession.FWDMChList = {QStringLiteral("4=News\x01" "0"), QStringLiteral("7=Film\x01" "5"), QStringLiteral("9=")};
  FTuner->Channel = 9;
  Click("N220");  // next registered on the last one: the first
  EXPECT_EQ(FTuner->Channel, 4);
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("채널 : 4 - News")));
  FTuner->Channel = 6;
  Click("N220");  // unregistered: the first too
  EXPECT_EQ(FTuner->Channel, 4);
  Click("N219");  // previous registered on the first: the last
  EXPECT_EQ(FTuner->Channel, 9);
  FTuner->Channel = 4;
  Click("N220");
  EXPECT_EQ(FTuner->Channel, 7);
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("채널 : 7 - Film [PAL_B]")));
  // The typed dialog tunes and keeps the old channel.
  SetInputQueryHandler([](const QString& caption, const QString&, QString& value) {
    EXPECT_EQ(caption, QStringLiteral("Channel Input"));
    EXPECT_EQ(value, QStringLiteral("7"));
    value = QStringLiteral("11");
    return true;
  });
  Click("WDMChannelDirectMenu");
  EXPECT_EQ(FTuner->Channel, 11);
  EXPECT_EQ(MainForm->FSession.FLastWDMChannel, 7);
}

TEST_F(DvdTunerTest, InputSwitchMarksItsItemAndTheScanFindsSignals) {
  UseTuner();
  MainForm->FWDMChList_Ant = {QStringLiteral("3=A")};
  Click("WDMAntenaMenu");
  EXPECT_EQ(FTuner->Input, TunerInputAntenna);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("WDMAntenaMenu"))->Checked);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("WDMCableMenu"))->Checked);
  EXPECT_EQ(MainForm->FSession.FWDMChList, QStringList{QStringLiteral("3=A")});
  EXPECT_EQ(LastMessage(), QStringLiteral("안테나 입력으로 바꿉니다."));
  // "No" to the scan question changes nothing; "Yes" keeps the channels with a signal.
  SetMessageBoxHandler([](HWND, const QString&, const QString&, UINT) { return IDNO; });
  Click("N153");
  EXPECT_EQ(MainForm->FSession.FWDMChList, QStringList{QStringLiteral("3=A")});
  SetMessageBoxHandler([](HWND, const QString&, const QString&, UINT) { return IDYES; });
  Click("N153");
  // The scan goes on in the window's loop after the click returns.
  EXPECT_EQ(MainForm->FSession.FWDMChList, QStringList{QStringLiteral("3=A")});
  const QStringList found{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("9"), QStringLiteral("12")};
  EXPECT_TRUE(WaitFor([&] { return MainForm->FSession.FWDMChList == found; }, 10000)) << MainForm->FSession.FWDMChList.join(u' ').toStdString();
}

// Two seconds after the last digit the heartbeat tunes the typed channel.
TEST_F(DvdTunerTest, TheHeartbeatTunesATypedChannelAfterTwoSeconds) {
  MainForm->IdleTimer.stop();
  std::uint32_t now = 10000;
  MainForm->FTickClock = [&] { return now; };
  UseTuner();
  MainForm->CommandMessage(661, 0, false);
  MainForm->CommandMessage(662, 0, false);
  now += 1900;
  MainForm->IdleTimerTimer();
  EXPECT_EQ(FTuner->Channel, 5);
  now += 200;
  MainForm->IdleTimerTimer();
  EXPECT_EQ(FTuner->Channel, 12);
  EXPECT_TRUE(MainForm->FWDMChStr.isEmpty());
  MainForm->FTickClock = nullptr;
}

TEST_F(DvdTunerTest, LabelsShowTheTunerTheCrossbarAndTheDiscsChannels) {
  auto label = [](int id) {
    auto* l = new TSkinLabel(MainForm->FVideoHost);
    l->Tag = id;
    MainForm->FSkinLabelList.push_back(l);
    return l;
  };
  TSkinLabel *channel = label(0x600b), *video = label(0x600c), *audio = label(0x600d), *numCh = label(0x600a);
  auto* crossbar = new TFakeCrossbar;
  crossbar->NonDelegatingAddRef();
  UseTuner();
  MainForm->FSession.FWdmChannel = 9;
  MainForm->FSession.FAudioNumCh = 2;
  MainForm->FSession.FCrossbar = ComPtr<IAMCrossbar>(static_cast<IAMCrossbar*>(crossbar));
  MainForm->UpdateStatusLabels(true, false, 0, 0, 0);
  EXPECT_EQ(channel->Caption(), QStringLiteral("9"));
  EXPECT_EQ(video->Caption(), QStringLiteral("SVideo"));
  EXPECT_EQ(audio->Caption(), QStringLiteral("LineIn"));
  EXPECT_EQ(numCh->Caption(), QStringLiteral("6")) << "the disc's audio stream has six channels";
  MainForm->FSession.FCrossbar.Reset();
  crossbar->NonDelegatingRelease();
  MainForm->UpdateStatusLabels(true, false, 0, 0, 0);
  EXPECT_TRUE(video->Caption().isEmpty());
}

// The navigator's events as the window keeps them: the title time with its frames, the title's
// length at each chapter, a new title starting from 0.
TEST_F(DvdTunerTest, NavigatorEventsSetTheTitleTimes) {
  DVD_HMSF_TIMECODE t;
  t.bHours = 0, t.bMinutes = 1, t.bSeconds = 2, t.bFrames = 15;
  DWORD packed = 0;
  std::memcpy(&packed, &t, sizeof(packed));
  MainForm->FSession.DvdEvent(EC_DVD_CURRENT_HMSF_TIME, LONG_PTR(packed), DVD_TC_FLAG_DropFrame);
  EXPECT_EQ(MainForm->FSession.FDVDCurrentTime, 62);
  EXPECT_EQ(MainForm->FSession.FDVDMSTime, 500);  // 15 frames at 29.97, the fraction cut off
  MainForm->FSession.DvdEvent(EC_DVD_CURRENT_HMSF_TIME, LONG_PTR(packed), DVD_TC_FLAG_25fps);
  EXPECT_EQ(MainForm->FSession.FDVDMSTime, 600);
  FNavigator->TotalTime.bHours = 1, FNavigator->TotalTime.bMinutes = 2, FNavigator->TotalTime.bSeconds = 3;
  MainForm->FSession.DvdEvent(EC_DVD_CHAPTER_START, 3, 0);
  EXPECT_EQ(MainForm->FSession.FDVDCurrentChapter, 3);
  EXPECT_EQ(MainForm->FSession.FDVDTotalTime, 3723);
  MainForm->FSession.DvdEvent(EC_DVD_TITLE_CHANGE, 2, 0);
  EXPECT_EQ(MainForm->FSession.FDVDCurrentTitle, 2);
  EXPECT_EQ(MainForm->FSession.FDVDCurrentTime, 0);
  EXPECT_EQ(MainForm->FSession.FDVDMSTime, 0);
  MainForm->FSession.DvdEvent(EC_DVD_CURRENT_TIME, 0x01020300, 0);  // BCD hh mm ss ff
  EXPECT_EQ(MainForm->FSession.FDVDCurrentTime, 3723);
  MainForm->FSession.DvdEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Title, 0);
  EXPECT_EQ(MainForm->FSession.FDVDDomain, DVD_DOMAIN_Title);
}

namespace {

// A line-21 decoder that keeps its service state.
class TFakeLine21 final : public TComObject<TBCUnknown, IAMLine21Decoder> {
 public:
  HRESULT GetServiceState(AM_LINE21_CCSTATE* state) override {
    *state = State;
    return S_OK;
  }
  HRESULT SetServiceState(AM_LINE21_CCSTATE state) override {
    State = state;
    return S_OK;
  }
  AM_LINE21_CCSTATE State = AM_L21_CCSTATE_On;
};

}  // namespace

// The disc's and the capture device's caption items: each click turns the decoder's captions
// off and on again with the item's mark; with no decoder the item stays as it is.
TEST_F(DvdTunerTest, TheLineTwentyOneItemsSwitchTheDecodersCaptions) {
  for (const char* name : {"CC1", "WDMClosedCaptionMenu"}) {
    SCOPED_TRACE(name);
    TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr);
    item->Checked = true;
    ASSERT_NO_FATAL_FAILURE(Click(name));
    EXPECT_TRUE(item->Checked) << "no decoder: nothing to switch";
    auto* decoder = new TFakeLine21;
    decoder->NonDelegatingAddRef();
    MainForm->FSession.CurrentLine21Decoder = ComPtr<IUnknown>(static_cast<IAMLine21Decoder*>(decoder));
    ASSERT_NO_FATAL_FAILURE(Click(name));
    EXPECT_FALSE(item->Checked);
    EXPECT_EQ(decoder->State, AM_L21_CCSTATE_Off);
    ASSERT_NO_FATAL_FAILURE(Click(name));
    EXPECT_TRUE(item->Checked);
    EXPECT_EQ(decoder->State, AM_L21_CCSTATE_On);
    MainForm->FSession.CurrentLine21Decoder.Reset();
    decoder->NonDelegatingRelease();
  }
}
