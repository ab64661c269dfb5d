// The playback menu's commands, seeking and the section repeat, on a medium whose seeking
// interface the test keeps, with the tick clock in the test's hand.
#include <QFile>
#include <cstring>
#include "controls/OutlineText.h"
#include "controls/SkinLabel.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/IniFiles.h"
#include "demux/common/AviKeyFrames.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/messages/WindowMessages.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/TestChildProcess.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "playlist/PlayListForm.h"
#include "player/ui/commands/tests/FakeSeeking.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// In the 100 ns units that the seeking interface counts in.
constexpr std::int64_t Second = 10000000;

// The player gets a clock that reads Now and a seeking interface that is the fixture's own member,
// and its idle timer is stopped. Time, place and heartbeat therefore move only when a test moves
// them, and exact values can be expected.
class PlaybackCommandsTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // The base may have skipped the test, and then the main form need not be there.
    if (IsSkipped()) return;
    MainForm->FTickClock = [this] { return Now; };
    MainForm->FSession.FMediaSeeking = ComPtr<IMediaSeeking>(&Seeking);
    // With the key-frame options off a seek lands on the very position asked for, which the
    // expectations below count on.
    UseDirKeyFrame = UseAVIKeyFrame = false;
    MainForm->IdleTimer.stop();
  }
  void TearDown() override {
    // Seeking is a member of this fixture, so the player must let go of it before the fixture is
    // destroyed.
    if (MainForm) MainForm->FSession.FMediaSeeking = nullptr;
    PlaybackTest::TearDown();
  }
  void Click(const char* name) {
    // Calls recorded earlier are dropped, so a check after the click sees only what this click
    // caused; the test that expects no message at all needs this.
    MainForm->ReceivedCalls.clear();
    MainForm->MenuItem(QString::fromLatin1(name))->Click();
  }
  TFakeSeeking Seeking;
  // In milliseconds: the tests add 200 for a quick press and 2500 to outlast a message.
  std::uint32_t Now = 100000;
};

}  // namespace

TEST_F(PlaybackCommandsTest, SpeedStepsSnapAndClamp) {
  Seeking.duration = 60 * Second;
  // Speeds are in thousandths, 1000 being normal. 20 - 50 is held at 10 and 4000 + 50 at 4000. Two
  // deltas are no steps: 0 goes back to 1000, and 1 takes the speed in AudioPitchConfig, so 500
  // becomes 2000.
  const struct {
    int from, delta, to;
  } steps[] = {{1000, 50, 1050}, {1050, -50, 1000}, {20, -50, 10}, {4000, 50, 4000}, {1300, 0, 1000}, {500, 1, 2000}};
  AudioPitchConfig = 2000;
  for (const auto& s : steps) {
    AudioPitch = s.from;
    MainForm->SetPlaySpeed(s.delta);
    EXPECT_EQ(AudioPitch, s.to) << s.from << " " << s.delta;
  }
  AudioPitch = 1000;
  // One step up from normal: 1000 + 50 = 1050, shown as 105% and handed to the medium as 1.05.
  Click("N52");
  EXPECT_EQ(LastMessage(), QStringLiteral("조그셔틀 속도 : 105%"));
  EXPECT_DOUBLE_EQ(Seeking.rate, 1.05) << "without an audio transform the graph's rate changes";
}

TEST_F(PlaybackCommandsTest, PlayNextAndCompletionItems) {
  MainForm->SetPlayNextMode(0);
  // Each click goes one mode on, and from 5 it goes round to 0.
  for (int expected : {1, 2, 3, 4, 5, 0}) {
    Click("N418");
    EXPECT_EQ(MainForm->GetPlayNextMode(), expected);
  }
  Click("RandomPlayMenu");
  EXPECT_EQ(MainForm->GetPlayNextMode(), 2);
  Click("RandomPlayMenu");
  EXPECT_EQ(MainForm->GetPlayNextMode(), 0) << "the mode in force switches back to 0";
  EXPECT_EQ(LastMessage(), QStringLiteral("아래로 재생합니다."));
  // Starts at the last operation, so that the next click has to wrap to 0.
  MainForm->SetCompOperation(5);
  Click("N419");
  EXPECT_EQ(MainForm->GetCompOperation(), 0);
  Click("N7");
  EXPECT_EQ(MainForm->GetCompOperation(), 1);
}

TEST_F(PlaybackCommandsTest, FrameStepsBySeeking) {
  Seeking.duration = 60 * Second;
  Seeking.position = 10 * Second;
  FrameIs1Skip = true;
  MainForm->FSession.FCurrentMediaFile = QStringLiteral("/m/clip.mp4");
  MainForm->FSession.MediaFrameRate = 30000.0 / 1001.0;
  Click("N250");
  // One frame lasts 1001/30000 s, which is 333,666.67 units and is rounded to 333,667. The step
  // back takes off the same amount, so the position returns to exactly 10 s.
  EXPECT_EQ(Seeking.position, 10 * Second + 333667);
  Click("N1106");
  EXPECT_EQ(Seeking.position, 10 * Second);
  MainForm->FSession.MediaFrameRate = 0;
  Click("N1106");
  EXPECT_EQ(Seeking.position, 10 * Second - 400000) << "40 ms without a frame rate";
  // Set by hand to act as a step still under way.
  FrameStepBusy = true;
  Click("N1106");
  EXPECT_EQ(Seeking.position, 10 * Second - 400000) << "a press while a step runs does nothing";
  FrameStepBusy = false;
  FrameIs1Skip = false;
}

TEST_F(PlaybackCommandsTest, QuickSeekPressesAddUp) {
  Seeking.duration = 600 * Second;
  Seeking.position = 100 * Second;
  UseIncSeeking = true;
  const QString expected[] = {QStringLiteral("5초앞으로"), QStringLiteral("10초앞으로"), QStringLiteral("15초앞으로")};
  std::int64_t at = 100 * Second;
  // Presses 200 ms apart lengthen the step by 5 s each: 5, 10 and 15 s take the position from 100
  // s to 105, 115 and 130 s. After a pause of 1000 ms the step is 5 s again, giving 135 s. With
  // UseIncSeeking off the last two presses add 5 s each, although no time passes between them,
  // which gives 145 s.
  for (int i = 0; i < 3; ++i) {
    Now += 200;
    Click("N511");
    at += std::int64_t(5 * (i + 1)) * Second;
    EXPECT_EQ(Seeking.position, at) << i;
    EXPECT_TRUE(LastMessage().startsWith(expected[i])) << LastMessage().toStdString();
  }
  Now += 1000;
  Click("N511");
  EXPECT_EQ(Seeking.position, at + 5 * Second) << "a slow press starts again";
  UseIncSeeking = false;
  Click("N511");
  Click("N511");
  EXPECT_EQ(Seeking.position, at + 15 * Second);
}

// In the shipped English the seek messages and items keep the step, its unit and the direction
// apart, and the shutdown item is the command it runs, also while no shutdown is set.
TEST_F(PlaybackCommandsTest, InEnglishTheSeekAndShutdownTextsReadAsWords) {
  TMemIniFile english(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"));
  LoadInternalMessages(english);
  Seeking.duration = 600 * Second;
  Seeking.position = 100 * Second;
  UseIncSeeking = false;
  Click("N511");
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("5s forward - ["))) << LastMessage().toStdString();
  Click("N510");
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("5s back - ["))) << LastMessage().toStdString();
  UseOffTimer = false;
  // Seconds since midnight: 22 × 3600 + 30 × 60 = 81000, shown as 22:30:00.
  ShutdownTimerVal = 81000;  // the default
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  EXPECT_EQ(MainForm->MenuItem(QStringLiteral("N511"))->Caption, QStringLiteral("5s forward"));
  EXPECT_EQ(MainForm->MenuItem(QStringLiteral("SystemShutdownMenu"))->Caption, QStringLiteral("Shut down at 22:30:00"));
  // Puts the built-in texts back, as other tests compare messages with the Korean ones.
  InitializeMessageTexts();
}

// A seek lets messages run, and one of them may destroy the very item that was clicked. The
// handler must therefore have taken what it needs from its sender before it seeks.
TEST_F(PlaybackCommandsTest, AQuickSeekFromAPopupCopyOutlivesThePopupItGoesWith) {
  Seeking.duration = 600 * Second;
  Seeking.position = 100 * Second;
  UseIncSeeking = true;
  // The play menu copied into the tool popup, as the on-screen menu shows it.
  TPopupMenu& popup = MainForm->FMenus->ToolPopupMenu;
  popup.Items.Clear();
  CloneMenuItems(*MainForm->MenuItem(QStringLiteral("PlayControlMenu")), popup.Items);
  const int tag = MainForm->MenuItem(QStringLiteral("N511"))->Tag;
  // Searches the submenus depth first. The tag alone is not taken as proof of the right item, so
  // the caption has to match too. It is a std::function because the lambda calls itself by name.
  std::function<TMenuItem*(TMenuItem&)> find = [&](TMenuItem& menu) -> TMenuItem* {
    for (int i = 0; i < menu.Count(); ++i) {
      TMenuItem* item = menu.Items(i);
      if (item->Tag == tag && item->Caption == MainForm->MenuItem(QStringLiteral("N511"))->Caption) return item;
      if (TMenuItem* inner = find(*item)) return inner;
    }
    return nullptr;
  };
  TMenuItem* copy = find(popup.Items);
  ASSERT_TRUE(copy);
  // Another popup replaces those items while the seek lets the window handle its messages.
  QTimer::singleShot(0, [&] { popup.Items.Clear(); });
  Now += 200;
  MainForm->PlayMenuClick(copy);
  // The timer can fire only while events are handled, so an empty popup proves that the items went
  // during the seek; otherwise the next check would say nothing about it.
  EXPECT_EQ(popup.Items.Count(), 0);
  EXPECT_EQ(Seeking.position, 105 * Second);
  UseIncSeeking = false;
}

TEST_F(PlaybackCommandsTest, SeekMessagesAndLimits) {
  Seeking.duration = 50 * 60 * Second;
  Seeking.position = (3 * 60 + 3) * Second;
  Click("N44");
  // 183 s less 60 s is 123 s, or 00:02:03, and 123 of 3000 s is 4.1%, shown as 4%.
  EXPECT_EQ(LastMessage(), QStringLiteral("1분뒤로 - [00:02:03 / 4%]"));
  Seeking.duration = 120 * 60 * Second;
  Seeking.position = 112 * 60 * Second;
  Click("N1011");
  // 112 + 10 = 122 minutes lies beyond the 120 of the medium, so the seek is dropped and not cut
  // to the end.
  EXPECT_EQ(Seeking.position, 112 * 60 * Second) << "ten minutes on would pass the end";
  EXPECT_TRUE(LastMessage().isEmpty());
  Seeking.duration = 4 * Second;
  Seeking.position = 1 * Second;
  Click("N1011");
  EXPECT_EQ(Seeking.seeks > 0, true);
  Seeking.duration = 100 * Second;
  MainForm->SeekPos(1, true, -1);
  EXPECT_EQ(Seeking.position, 50 * Second) << "1 is the middle, also as an absolute position";
  Click("N301");
  EXPECT_EQ(Seeking.position, 70 * Second);
}

TEST_F(PlaybackCommandsTest, SectionRepeatSwapsAndRunsInTheHeartbeat) {
  Seeking.duration = 100 * Second;
  AutoRepeatStart = false;
  Seeking.position = 40 * Second;
  Click("N221");  // A
  Seeking.position = 20 * Second;
  Click("N222");  // B before A
  // B was set at 20 s with A at 40 s; the two change places, so that the start comes before the
  // end.
  EXPECT_EQ(MainForm->FSession.FRepeatStart, 20 * Second);
  EXPECT_EQ(MainForm->FSession.FRepeatEnd, 40 * Second);
  MainForm->FSession.FRepeatCount = 3;
  Click("N223");
  EXPECT_TRUE(MainForm->FSession.FUseRepeat);
  EXPECT_EQ(Seeking.position, 20 * Second);
  // Set again after the click, so the passes below count from three whatever the start left in it.
  MainForm->FSession.FRepeatCount = 3;
  // 41 s lies past the end at 40 s, so the heartbeat goes back to 20 s on the first two passes.
  // The third uses up the count: the repeat switches itself off and says so.
  for (int pass = 1; pass <= 3; ++pass) {
    Seeking.position = 41 * Second;
    MainForm->ReceivedCalls.clear();
    MainForm->IdleTimerTimer();
    if (pass < 3) EXPECT_EQ(Seeking.position, 20 * Second) << pass;
  }
  EXPECT_FALSE(MainForm->FSession.FUseRepeat);
  EXPECT_EQ(LastMessage(), QStringLiteral("구간 반복을 중지합니다."));
  AutoRepeatStart = true;
}

TEST_F(PlaybackCommandsTest, OnScreenMessages) {
  MainForm->resize(800, 450);
  TSkinLabel status(nullptr);
  status.Tag = 0x6012;
  // The list holds the address of a local label, so it is cleared at the end, before the label
  // goes out of scope.
  MainForm->FSkinLabelList.push_back(&status);
  MainForm->LocalTextEffect(QStringLiteral("a&b&c"), false, false);
  ASSERT_TRUE(MainForm->OutlineTextMsg);
  EXPECT_EQ(MainForm->OutlineTextMsg->Caption(), QStringLiteral("abc"));
  EXPECT_TRUE(MainForm->OutlineTextMsg->isVisible());
  EXPECT_EQ(status.Caption(), QStringLiteral("abc"));
  VisibleMessage = false;
  MainForm->LocalTextEffect(QStringLiteral("hidden"), false, false);
  EXPECT_EQ(MainForm->OutlineTextMsg->Caption(), QStringLiteral("abc")) << "nothing drawn over the video";
  EXPECT_EQ(status.Caption(), QStringLiteral("hidden")) << "the message label still takes it";
  VisibleMessage = true;
  MessageAutoSize = true;
  MessageAutoSizeVal = 50;
  EXPECT_EQ(MainForm->MessageFontSizeFor(800, 100), 25);
  // In proportion to 25 at 800 this would be under 2, so the size has a lower bound.
  EXPECT_EQ(MainForm->MessageFontSizeFor(60, 100), 11);
  // The heartbeat hides the label 2 s after it was shown.
  MainForm->LocalTextEffect(QStringLiteral("soon gone"), false, false);
  // The tag keeps the tick at which the label was shown; with Now 2500 ms further on the two
  // seconds are over.
  MainForm->OutlineTextMsg->Tag = Now;
  Now += 2500;
  MainForm->IdleTimerTimer();
  EXPECT_FALSE(MainForm->OutlineTextMsg->isVisible());
  EXPECT_EQ(status.Caption(), QString());
  MainForm->FSkinLabelList.clear();
}

TEST_F(PlaybackCommandsTest, ShadersNeedTheRenderlessPresenterAndTheResizerIsStored) {
  EXPECT_EQ(MainForm->ApplyShader(0, QStringLiteral("x"), QStringLiteral("ps_2_0")),
            QStringLiteral("Not in the VMR9 Renderless/3D Texture mode!!"));
  Click("PS20BicubicA061");
  EXPECT_EQ(VMR9ResizerMode, 3);
  EXPECT_EQ(LastMessage(), QStringLiteral("PS 2.0 - Bicubic(A = -0.6)"));
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  // The default of -1 keeps a missing value from passing as the stored 3.
  EXPECT_EQ(key.Integer(QStringLiteral("VMR9ResizerMode"), -1), 3);
}

// The subtitle 3-D mode items set the mode from their tag, store it, say it and carry the mark.
TEST_F(PlaybackCommandsTest, TheSubtitle3DModeItemsSetStoreAndSayTheMode) {
  const struct {
    const char* item;
    int mode;
  } cases[] = {{"N527", 2}, {"N548", 3}, {"N373", 1}, {"N215", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Click(c.item);
    EXPECT_EQ(Caption3DMode, c.mode);
    EXPECT_EQ(Stored("Caption3DMode"), c.mode);
    EXPECT_EQ(LastMessage(), Caption3DModeMsg[std::size_t(c.mode)]);
    TMenuItem* menu = MainForm->MenuItem(QStringLiteral("Caption3DMenu"));
    ASSERT_TRUE(menu);
    // The items stand in the order of their modes, so exactly the one whose index equals the mode
    // is marked.
    for (int i = 0; i < menu->Count(); ++i) EXPECT_EQ(menu->Items(i)->Checked, i == c.mode) << i;
  }
}

// The stop command and a drop of files end the time-code output and clear its switch.
TEST_F(PlaybackCommandsTest, StopAndADropEndTheTimecodeOutput) {
  MainForm->FIsTimecodeGen = true;
  MainForm->BtmMenuProcess(3, nullptr);
  EXPECT_FALSE(MainForm->FIsTimecodeGen);
  MainForm->FIsTimecodeGen = true;
  // No such file exists: the drop itself must clear the switch, whether or not anything can be
  // played.
  const QString dropped = QStringLiteral("/nowhere/a.mp4");
  SendMessage(MainForm->FSession.FHandle, WM_DROPFILES, 0, reinterpret_cast<LPARAM>(dropped.utf16()));
  EXPECT_FALSE(MainForm->FIsTimecodeGen);
}

// The main menu's playlist items sort the list by name and empty it.
TEST_F(PlaybackCommandsTest, ThePlaylistItemsSortAndClearTheList) {
  TMyWideStrings names;
  for (const char* n : {"/m/c.mp4", "/m/a.mp4", "/m/b.mp4"}) names.Add(QString::fromLatin1(n));
  PlayListForm->FPlayList->Clear();
  PlayListForm->ListToList(names, false);
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 3);
  MainForm->MenuItem(QStringLiteral("N521"))->Click();
  // Added as c, a, b; with a.mp4 first and c.mp4 last, only the middle place is left for b.mp4.
  EXPECT_EQ(PlayListForm->FPlayList->Get(0), QStringLiteral("/m/a.mp4"));
  EXPECT_EQ(PlayListForm->FPlayList->Get(2), QStringLiteral("/m/c.mp4"));
  MainForm->MenuItem(QStringLiteral("N399"))->Click();
  EXPECT_EQ(PlayListForm->FPlayList->GetCount(), 0);
}

TEST(AviKeyFrames, IndexTimesAtTheStreamsFrameRate) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP();
  QTemporaryDir dir;
  const QString avi = dir.path() + QStringLiteral("/k.avi");
  // Two seconds at 29.97 frames make about 60 frames, and -g 10 puts a key frame at least every
  // ten, so the index has more than the three asked for below.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                            QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=30000/1001:duration=2"),
                            QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-g"), QStringLiteral("10"),
                            avi},
                           nullptr),
            0);
  TFileStream file(avi, fmOpenRead | fmShareDenyNone);
  TInt64List list;
  ASSERT_TRUE(GetAVIKeyFrameTimes(file, list));
  ASSERT_GE(list.Count(), 3);
  EXPECT_EQ(list[0], 0);
  // The frame time is made even before it is multiplied, so the tenth frame is at 3,336,680 and
  // not at 3,336,670.
  EXPECT_EQ(list[1], 10 * 333668) << "333 667 is rounded up to even";
  TMemoryStream empty;
  TInt64List none;
  EXPECT_FALSE(GetAVIKeyFrameTimes(empty, none));

  // The same file with 200,000 lists nested inside its header list gives the same times.
  QFile in(avi);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  // The RIFF header takes 12 bytes with its size at 4. The header list follows at 12, with its
  // size at 16 and its type at 20, so its content starts at 24.
  ASSERT_EQ(bytes.mid(24 - 12, 4), QByteArray("LIST"));
  // A reader that called itself once for every list would need this many calls inside one another.
  constexpr std::uint32_t kLevels = 200000;
  QByteArray nest;
  nest.reserve(12 * kLevels);
  // Each level is 12 bytes: LIST, a size and a type. The size covers the type and all levels
  // inside it, from 4 + 12 × 199,999 = 2,399,992 for the outermost down to 4 for the innermost.
  for (std::uint32_t k = 0; k < kLevels; ++k) nest += QByteArray("LIST") + Le32(4 + 12 * (kLevels - 1 - k)) + "nest";
  // Both enclosing sizes, at 4 and at 16, must take in the 2,400,000 bytes to be inserted, or the
  // nested lists would run past the end of their parents.
  const auto grow = [&](int at) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.constData() + at, 4);
    bytes.replace(at, 4, Le32(size + 12 * kLevels));
  };
  grow(4);
  grow(16);
  bytes.insert(24, nest);
  TMemoryStream nested;
  // Writing leaves the stream at its end, so the reader has to find the start by itself.
  nested.Write(bytes.constData(), std::int32_t(bytes.size()));
  TInt64List again;
  ASSERT_TRUE(GetAVIKeyFrameTimes(nested, again));
  ASSERT_EQ(again.Count(), list.Count());
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(again[i], list[i]);
}
