// The device lists of the menu rebuild and their items on a real main window, against a
// recording DVD navigator, tuner, crossbar and video decoder: what each list shows, which entry
// is marked, what a click asks of the device, and the menus' shown and enabled states.
#include "platform/win32/VirtualKeys.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/commands/tests/FakeDvdTuner.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

class TFakeVideoDecoder final : public TComObject<TBCUnknown, IAMAnalogVideoDecoder> {
 public:
  HRESULT get_AvailableTVFormats(long* formats) override {
    *formats = 0x1 | 0x10;  // NTSC_M, PAL_B
    return S_OK;
  }
  HRESULT put_TVFormat(long format) override {
    Format = format;
    return S_OK;
  }
  HRESULT get_TVFormat(long* format) override {
    *format = Format;
    return S_OK;
  }
  long Format = 0x10;
};

template <class T>
T* Make() {
  T* t = new T;
  t->NonDelegatingAddRef();
  return t;
}

class DeviceMenuListsTest : public PlaybackTest {
 protected:
  void TearDown() override {
    if (MainForm) {
      MainForm->FSession.FDvdControl2.Reset();
      MainForm->FSession.FDvdInfo2.Reset();
      MainForm->FSession.FTuner.Reset();
      MainForm->FSession.FTVTuner.Reset();
      MainForm->FSession.FCrossbar.Reset();
      MainForm->FSession.FAnalogVideoDecoder.Reset();
      MainForm->FSession.FWDMChList.clear();
      MainForm->FSession.FOpenDVDDevice = false;
      MainForm->FSession.FDVDCurrentTitle = MainForm->FSession.FDVDCurrentChapter = 0;
    }
    for (TBCUnknown* o : FObjects) o->NonDelegatingRelease();
    PlaybackTest::TearDown();
  }
  TFakeNavigator* UseNavigator() {
    auto* n = Make<TFakeNavigator>();
    FObjects.push_back(n);
    MainForm->FSession.FDvdControl2 = ComPtr<IDvdControl2>(static_cast<IDvdControl2*>(n));
    MainForm->FSession.FDvdInfo2 = ComPtr<IDvdInfo2>(static_cast<IDvdInfo2*>(n));
    MainForm->FSession.FOpenDVDDevice = true;
    return n;
  }
  TFakeTuner* UseTuner() {
    auto* t = Make<TFakeTuner>();
    FObjects.push_back(t);
    MainForm->FSession.FTuner = ComPtr<IAMTuner>(static_cast<IAMTuner*>(t));
    MainForm->FSession.FTVTuner = ComPtr<IAMTVTuner>(static_cast<IAMTVTuner*>(t));
    return t;
  }
  void Rebuild() {
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  }
  TMenuItem* Item(const char* name) { return MainForm->MenuItem(QString::fromLatin1(name)); }
  // The captions from a position on, a mark before each marked one.
  static QStringList Shown(TMenuItem* menu, int from = 0) {
    QStringList out;
    for (int i = from; i < menu->Count(); ++i)
      out << (menu->Items(i)->Checked ? QStringLiteral("*") : QString()) + menu->Items(i)->Caption;
    return out;
  }
  std::vector<TBCUnknown*> FObjects;
};

}  // namespace

// The program's environment is set up once for this binary, by the rebuild tests.

TEST_F(DeviceMenuListsTest, TheDvdMenuListsStreamsAnglesTitlesAndChapters) {
  TFakeNavigator* nav = UseNavigator();
  nav->Subpictures = 2, nav->Audios = 2, nav->Angles = 3, nav->Chapters = {2, 3};
  MainForm->FSession.FDVDCurrentTitle = 2, MainForm->FSession.FDVDCurrentChapter = 3;
  Rebuild();
  EXPECT_TRUE(Item("DVDCtlMenu")->Visible && Item("DVDCtlMenu")->Enabled);
  EXPECT_EQ(Shown(Item("N261"), 3), (QStringList{QStringLiteral("*Korean "), QStringLiteral("Korean (Forced)")}));
  EXPECT_EQ(Shown(Item("DVD1")), (QStringList{QStringLiteral("*English, AC3 48000Hz 16bits 6 channel(s)"),
                                              QStringLiteral("English (Captions), DTS 48000Hz 16bits 6 channel(s)")}));
  EXPECT_EQ(Shown(Item("N262")), (QStringList{QStringLiteral("*Angle 1"), QStringLiteral("Angle 2"), QStringLiteral("Angle 3")}));
  TMenuItem* titles = Item("N263");
  EXPECT_EQ(Shown(titles), (QStringList{QStringLiteral("Title 1"), QStringLiteral("*Title 2")}));
  EXPECT_EQ(Shown(titles->Items(1)),
            (QStringList{QStringLiteral("Chapter 1"), QStringLiteral("Chapter 2"), QStringLiteral("*Chapter 3")}));
  // Previous and next file give way to the DVD's own steps.
  EXPECT_FALSE(Item("N39")->Visible);
  // Each item asks the navigator for what it names.
  titles->Items(1)->Items(1)->Click();
  Item("N262")->Items(2)->Click();
  Item("DVD1")->Items(1)->Click();
  Item("N261")->Items(4)->Click();
  EXPECT_EQ(nav->Calls, (QStringList{QStringLiteral("chapter 2 2"), QStringLiteral("angle 3"), QStringLiteral("audio 1"),
                                     QStringLiteral("subpicture 1")}));
  // A single angle gives no list; repeated rebuilds keep one set of items.
  nav->Angles = 1;
  Rebuild();
  Rebuild();
  EXPECT_FALSE(Item("N262")->Visible);
  EXPECT_EQ(Item("N261")->Count(), 5);
  EXPECT_EQ(titles->Count(), 2);
}

TEST_F(DeviceMenuListsTest, TheCaptureMenuListsRoutesModesInputsStandardsAndChannels) {
  TFakeTuner* tuner = UseTuner();
  tuner->Modes = 1 | 2 | 16, tuner->Mode = 2, tuner->Inputs = 2, tuner->Connected = 1, tuner->Channel = 7;
  tuner->Input = TunerInputAntenna;
  auto* crossbar = Make<TFakeCrossbar>();
  FObjects.push_back(crossbar);
  crossbar->OutputTypes = {12, 0x1000};  // a video decoder and an audio decoder output
  crossbar->InputTypes = {1, 2, 0x1001};
  MainForm->FSession.FCrossbar = ComPtr<IAMCrossbar>(static_cast<IAMCrossbar*>(crossbar));
  auto* decoder = Make<TFakeVideoDecoder>();
  FObjects.push_back(decoder);
  MainForm->FSession.FAnalogVideoDecoder = ComPtr<IAMAnalogVideoDecoder>(static_cast<IAMAnalogVideoDecoder*>(decoder));
  MainForm->FSession.FWDMChList = {QStringLiteral("4=KBS\x01" "2"), QStringLiteral("7"), QStringLiteral("11=\x01" "3")};
  Rebuild();
  TMenuItem* wdm = Item("WDMCtlMenu");
  ASSERT_TRUE(wdm->Visible && wdm->Enabled);
  EXPECT_TRUE(Item("WDMTunerSetMenu")->Enabled && Item("N153")->Enabled);
  EXPECT_TRUE(Item("WDMAntenaMenu")->Checked);
  EXPECT_FALSE(Item("WDMCableMenu")->Checked);
  const int end = wdm->IndexOf(Item("N475")) + 1;
  EXPECT_EQ(Shown(wdm, end),
            (QStringList{QStringLiteral("-"), GetPhysicalConnectorName(1), QStringLiteral("*") + GetPhysicalConnectorName(2),
                         QStringLiteral("-"), QStringLiteral("*") + GetPhysicalConnectorName(0x1001), QStringLiteral("-"),
                         QStringLiteral("TV"), QStringLiteral("*FM Radio"), QStringLiteral("HDTV(ATSC)"), QStringLiteral("-"),
                         QStringLiteral("Input #1"), QStringLiteral("*Input #2")}));
  EXPECT_EQ(Shown(Item("TVFormatMenu")), (QStringList{QStringLiteral("NTSC_M"), QStringLiteral("*PAL_B")}));
  EXPECT_EQ(Shown(Item("RegChannelMenu")), (QStringList{QStringLiteral("4 - KBS"), QStringLiteral("*7"), QStringLiteral("11")}));
  // Clicks route, switch the mode, the input, the standard and the channel.
  wdm->Items(end + 1)->Click();
  wdm->Items(end + 6)->Click();
  wdm->Items(end + 10)->Click();
  Item("TVFormatMenu")->Items(0)->Click();
  EXPECT_EQ(decoder->Format, 1);
  // A registered channel brings its own standard ("\x01" 3: bit 2).
  Item("RegChannelMenu")->Items(2)->Click();
  EXPECT_EQ(crossbar->Routes, (std::vector<std::pair<long, long>>{{0, 0}}));
  EXPECT_EQ(tuner->Mode, 1);
  EXPECT_EQ(tuner->Connected, 0);
  EXPECT_EQ(tuner->Channel, 11);
  EXPECT_EQ(decoder->Format, 4);
  // Without devices the menu and its lists go.
  MainForm->FSession.FTuner.Reset();
  MainForm->FSession.FTVTuner.Reset();
  MainForm->FSession.FCrossbar.Reset();
  MainForm->FSession.FAnalogVideoDecoder.Reset();
  Rebuild();
  EXPECT_FALSE(wdm->Visible);
  EXPECT_EQ(wdm->Count(), end);
  EXPECT_FALSE(Item("TVFormatMenu")->Visible);
  EXPECT_EQ(Item("RegChannelMenu")->Count(), 0);
}

// Keys and the mouse reach a DVD menu's buttons while one is current.
TEST_F(DeviceMenuListsTest, DvdMenuButtonsTakeEnterTheArrowsAndThePointer) {
  TFakeNavigator* nav = UseNavigator();
  nav->Button = 0;
  MainForm->FormShortCut(VK_UP, Qt::NoModifier);  // no current button: the arrow is a shortcut
  EXPECT_TRUE(nav->Calls.isEmpty());
  nav->Button = 2;
  MainForm->FormShortCut(VK_RETURN, Qt::NoModifier);
  MainForm->FormShortCut(VK_LEFT, Qt::ShiftModifier);
  MainForm->FormShortCut(VK_DOWN, Qt::NoModifier);
  MainForm->MainPanelMouseMove(true, QPoint(30, 40), Qt::NoModifier);
  MainForm->MainPanelMouseDown(Qt::LeftButton, QPoint(31, 41));
  EXPECT_EQ(nav->Calls, (QStringList{QStringLiteral("activate"), QStringLiteral("select %1").arg(DVD_Relative_Left),
                                     QStringLiteral("select %1").arg(DVD_Relative_Lower), QStringLiteral("select at 30,40"),
                                     QStringLiteral("activate at 31,41")}));
}

TEST_F(DeviceMenuListsTest, TheKeypadTypesAChannelWhileATunerIsOpen) {
  TFakeTuner* tuner = UseTuner();
  MainForm->FWDMKeyPADUsing = true;
  MainForm->FormShortCut(VK_NUMPAD0 + 1, Qt::NoModifier);
  EXPECT_EQ(LastMessage(), QStringLiteral("채널 : 1"));
  MainForm->FormShortCut(VK_NUMPAD0 + 2, Qt::NoModifier);
  EXPECT_EQ(LastMessage(), QStringLiteral("채널 : 12"));
  MainForm->FormShortCut(VK_RETURN, Qt::NoModifier);
  EXPECT_EQ(tuner->Channel, 12);
  MainForm->FWDMKeyPADUsing = false;
}

// A click on the seek bar of a DVD searches the title time; paused, the bar only moves.
TEST_F(DeviceMenuListsTest, TheSeekBarSearchesTheDvdTitleTime) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  TFakeNavigator* nav = UseNavigator();
  MainForm->FSession.FDVDTotalTime = 7200;
  MainForm->SeekFromSlider(false, 36615);  // 3661.5 s
  EXPECT_EQ(nav->Calls, QStringList{QStringLiteral("time 1:1:1.1 5")});
  MainForm->PauseMedia();
  MainForm->SeekFromSlider(false, 100);
  EXPECT_EQ(nav->Calls.size(), 1);
  MainForm->FSession.FDVDTotalTime = 0;
}
