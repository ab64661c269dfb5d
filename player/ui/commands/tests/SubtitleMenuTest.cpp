// The subtitle menu on a real main window: its commands' values in memory and in the option area,
// loading through the open dialog, extra models and closing them, sync, margins and frame rates.
#include <QFile>
#include <QTemporaryDir>
#include "foundation/options/OptionKeys.h"
#include "platform/vcl/OpenDialog.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/DirectSubtitle.h"

namespace {

// Runs the subtitle commands on the main window by id, by menu item or by a menu item built in the
// test, then compares the session's indexes and offsets, the stored options and the start times in
// the models. Most tests write small two-cue files into a temporary folder, load them into the
// base model or as extra models, and read the times back with Starts. Caption options, the open
// dialog's handler and the video frame rate are shared between tests, so TearDown resets them
// before the base class runs.
class SubtitleMenuTest : public PlaybackTest {
 protected:
  void TearDown() override {
    // A handler set by a test holds references to that test's locals, so it must not outlive the
    // test.
    TOpenDialog::SetHandler(nullptr);
    CaptionLineNum[0] = 45;
    CaptionVisible = true;
    CaptionAlign[0] = 1;
    CaptionBold[0] = true;
    MainForm->FSession.VideoFrameRate = 25.0;
    PlaybackTest::TearDown();
  }
  // Writes two cues of two seconds each, starting ten seconds apart. With firstStartMs 1000 they
  // run from 1000 to 3000 and from 11000 to 13000 ms.
  QString WriteSrt(const char* name, int firstStartMs) {
    const QString path = FDir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    auto stamp = [](int ms) {
      // Splits milliseconds into the SRT form with zero padding: 13500 becomes 00:00:13,500.
      return QStringLiteral("%1:%2:%3,%4")
          .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
          .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
          .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
          .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    f.write(QStringLiteral("1\n%1 --> %2\nfirst\n\n2\n%3 --> %4\nsecond\n\n")
                .arg(stamp(firstStartMs), stamp(firstStartMs + 2000), stamp(firstStartMs + 10000),
                     stamp(firstStartMs + 12000))
                .toUtf8());
    return path;
  }
  // Lists the start times of entries that show text. Blank and &nbsp; entries, which mark where a
  // cue ends, are passed over, so a two-cue file gives two numbers and not four.
  static std::vector<std::int32_t> Starts(TSmiAnalysis* model) {
    std::vector<std::int32_t> out;
    for (const TCaptionClassList& c : model->FClassList)
      for (int i = 0; c.SmiList && i < c.SmiList->GetCount(); ++i)
        if (!c.SmiList->Get(i).trimmed().isEmpty() && c.SmiList->Get(i) != QStringLiteral("&nbsp;"))
          out.push_back(EntryStart(*c.SmiList, i));
    return out;
  }
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(SubtitleMenuTest, CommandIdsReachTheOptionArea) {
  struct TCase {
    int id;
    const char* setting;
    int value;
  } cases[] = {{144, "CaptionLineNum", 43}, {146, "CaptionLineNum", 45}, {125, "CaptionVisible", 0},
               {134, "CaptionAlign", 2},    {140, "BottomSpace", 15},   {147, "CaptionBold", 0}};
  // The cases build on each other: 144 takes the line number down to 43 and 146 brings it back to
  // 45, so their order matters.
  for (const TCase& c : cases) {
    MainForm->ProcessSkinButtionMsg(c.id, 0, nullptr);
    EXPECT_EQ(Stored(c.setting), c.value) << c.id;
  }
  EXPECT_FALSE(CaptionVisible);
  EXPECT_EQ(CaptionAlign[0], 2);
  // Each call takes 500 ms off the offset, so two calls give -1000, which the message shows as
  // -1.000 seconds.
  MainForm->ProcessSkinButtionMsg(127, 0, nullptr);
  MainForm->ProcessSkinButtionMsg(127, 0, nullptr);
  EXPECT_EQ(MainForm->FSession.FSamiSyncPos, -1000);
  EXPECT_EQ(LastMessage(), QStringLiteral("자막 싱크를 -1.000초로 설정합니다."));
}

TEST_F(SubtitleMenuTest, SizeAndMarginStepsStopAndWrap) {
  // Starts just above the lower bound: the first click reaches 10 and the second has to stay
  // there.
  CaptionLineNum[0] = 11;
  MainForm->MenuItem(QStringLiteral("N101"))->Click();
  EXPECT_EQ(CaptionLineNum[0], 10);
  MainForm->MenuItem(QStringLiteral("N101"))->Click();
  EXPECT_EQ(CaptionLineNum[0], 10);
  EXPECT_EQ(LastMessage(), QStringLiteral("자막을 한 줄당 10만큼 처리합니다."));
  // 30 wraps round to 0, 7 goes up to the next multiple of five, a negative value comes back to 0,
  // and 0 steps to 5. The pair ending in 5 has to stay last, because the message checked after the
  // loop names 5%.
  for (auto [from, to] : {std::pair{30, 0}, std::pair{7, 10}, std::pair{-3, 0}, std::pair{0, 5}}) {
    SetOption(QStringLiteral("BottomSpace"), from);
    MainForm->MenuItem(QStringLiteral("N376"))->Click();
    EXPECT_EQ(Stored("BottomSpace"), to) << from;
  }
  EXPECT_EQ(LastMessage(), QStringLiteral("자막에 5% 만큼 여백을 넣습니다."));
}

TEST_F(SubtitleMenuTest, TheOpenDialogLoadsTheFirstFileAndAddsTheOthers) {
  const QString a = WriteSrt("a.srt", 1000), b = WriteSrt("b.srt", 3000);
  QString initial;
  // Takes the place of the user in the dialog: it fills in two chosen files and returns true to
  // accept them.
  TOpenDialog::SetHandler([&](TOpenDialog& d) {
    initial = d.InitialDir + d.FileName;
    EXPECT_TRUE(d.AllowMultiSelect);
    d.Files = {a, b};
    return true;
  });
  MainForm->FSession.FCurrentMediaFile = FDir.filePath(QStringLiteral("movie.mp4"));
  MainForm->MenuItem(QStringLiteral("N78"))->Click();
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_NE(base, nullptr);
  // The first file goes into the base model and the second becomes the extra model at index 1,
  // each with its own times.
  EXPECT_EQ(Starts(base), (std::vector<std::int32_t>{1000, 11000}));
  TSmiAnalysis* extra = MainForm->GetSmiAnalysis(1, false);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(Starts(extra), (std::vector<std::int32_t>{3000, 13000}));
  EXPECT_TRUE(LastMessage().endsWith(QStringLiteral("위 자막을 읽었습니다.")));
  // The recent-subtitle list keeps what was loaded.
  TStoreKeyBlock history(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), false);
  // The history keeps each path as the name of a value, so the names are what is searched.
  QStringList names;
  if (history.Open()) SettingsStore->GetValueNames(names);
  EXPECT_TRUE(names.contains(a));
}

TEST_F(SubtitleMenuTest, ClosingAnExtraSubtitleMovesTheIndexesAboveIt) {
  // Mode 84 adds each file as an extra model behind the base, so x, y and z take the indexes 1, 2
  // and 3.
  for (const char* name : {"x.srt", "y.srt", "z.srt"})
    ASSERT_TRUE(MainForm->ReOpenSubtitle(WriteSrt(name, 500), nullptr, 84, -1, false, false));
  // One slot points above the model to be closed and two point at it, which covers both ways an
  // index has to change.
  MainForm->FSession.FSecSmiIndex = 3;
  MainForm->FSession.FThrSmiIndex = 1;
  MainForm->FSession.FSmiIndex = 1;
  // Keeps the address of z's model, to show below that the same object moved down to index 2 and
  // was not loaded again.
  const TSmiAnalysis* third = MainForm->GetSmiAnalysis(3, false);
  MainForm->MenuItem(QStringLiteral("N473"))->Click();  // Tag 86: close
  EXPECT_EQ(MainForm->FSession.FSmiIndex, 0);
  EXPECT_EQ(MainForm->FSession.FThrSmiIndex, -1);  // it named the closed one
  EXPECT_EQ(MainForm->FSession.FSecSmiIndex, 2);   // the list moved down under it
  EXPECT_EQ(MainForm->GetSmiAnalysis(2, false), third);
  EXPECT_EQ(MainForm->GetSmiAnalysis(3, false), nullptr);
}

TEST_F(SubtitleMenuTest, AppendingStartsAtTheLastEntryAndFrameRatesScaleAllTimes) {
  const QString a = WriteSrt("a.srt", 1000), b = WriteSrt("b.srt", 0);
  ASSERT_TRUE(MainForm->ReOpenSubtitle(a, nullptr, 0, -1, false, false));
  // Mode 81 appends to the base model, where mode 0 above replaced it. The cues of b start at 0
  // and 10000, so added to the last entry at 12999 they land at 12999 and 22999.
  ASSERT_TRUE(MainForm->ReOpenSubtitle(b, nullptr, 81, -1, false, false));
  TSmiAnalysis* base = MainForm->GetSmiAnalysis(-1, false);
  // The appended file starts at the last entry, the end of the second cue.
  EXPECT_EQ(Starts(base), (std::vector<std::int32_t>{1000, 11000, 12999, 22999}));
  MainForm->FSession.VideoFrameRate = 25.0;
  TMenuItem item(QStringLiteral("_CaptionCustomFPSAdjMenu2"), QStringLiteral("25 => 23.976"), 5002);
  MainForm->CaptionMenuClick(&item);
  // Each time is multiplied by 23.976 / 25 = 0.95904 and rounded to the nearest millisecond: 11000
  // gives 10549.44, so 10549, and 12999 gives 12466.56, so 12467.
  EXPECT_EQ(Starts(base), (std::vector<std::int32_t>{959, 10549, 12467, 22057}));
  // A user preset's rates come from its hint; a broken hint changes nothing.
  TMenuItem broken(QStringLiteral("_CaptionUserFPSAdjMenu0"), QStringLiteral("x"), 6000);
  // A hint needs two rates with a carriage return between them; this one has a single number.
  broken.Hint = QStringLiteral("30");
  MainForm->CaptionMenuClick(&broken);
  EXPECT_EQ(Starts(base).front(), 959);
  TMenuItem preset(QStringLiteral("_CaptionUserFPSAdjMenu1"), QStringLiteral("y"), 6001);
  // The first rate is divided by the second, so 2 and 1 double the times already scaled: 959
  // becomes 1918.
  preset.Hint = QStringLiteral("2\r1");
  MainForm->CaptionMenuClick(&preset);
  EXPECT_EQ(Starts(base).front(), 1918);
}

// The second-subtitle menu chooses a loaded file, shows all its languages and closes it; the
// indexes of the other slots follow the list.
TEST_F(SubtitleMenuTest, TheSecondSubtitleMenuChoosesShowsAllAndCloses) {
  for (const char* name : {"x.srt", "y.srt"})
    ASSERT_TRUE(MainForm->ReOpenSubtitle(WriteSrt(name, 500), nullptr, 84, -1, false, false));
  // Opens the main menu anew before each lookup, so the item clicked belongs to the current list
  // of subtitles. A failed assertion in here leaves only the lambda, and the test goes on with its
  // next step.
  auto click = [this](const char* name) {
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
    TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    item->Click();
  };
  click("_SubLang5Menu4");  // second subtitle: file 2
  EXPECT_EQ(MainForm->FSession.FSecSmiIndex, 2);
  EXPECT_EQ(LastMessage(), QStringLiteral("y.srt"));
  // The third slot names file 1, which lies below the file about to be closed, so its index must
  // not change.
  MainForm->FSession.FThrSmiIndex = 1;
  click("_SubLang10Menu31");  // all of its languages
  EXPECT_TRUE(MainForm->FSession.FSecAllCaption);
  click("_SubLang10Menu21");  // close it
  EXPECT_EQ(MainForm->FSession.FSecSmiIndex, -1);
  // Closing takes the model out of the list as well as emptying the slot.
  EXPECT_EQ(MainForm->GetSmiAnalysis(2, false), nullptr);
  EXPECT_EQ(MainForm->FSession.FThrSmiIndex, 1);
  click("_SubLang5Menu1");  // invisible
  EXPECT_EQ(MainForm->FSession.FSecSmiIndex, -1);
  click("_SubLang5Menu2");  // the main subtitle's file
  EXPECT_EQ(MainForm->FSession.FSecSmiIndex, 0);
}

// The subtitle tool windows: 400 opens the explorer on the models and closes it again, 2500 the
// manual window, whose captions land in the base model; the explorer follows offset steps.
TEST_F(SubtitleMenuTest, ToolWindowsOpenCloseAndFollowTheModels) {
  {
    // The model is loaded under the session's subtitle lock, and the block ends the lock before
    // any command runs.
    TBCAutoLock l(&MainForm->FSession.FSubLock);
    ASSERT_TRUE(MainForm->GetSmiAnalysis(0, false)->LoadSmiFile(WriteSrt("tools.srt", 1000), true, 0, true, false, false));
  }
  MainForm->CaptionMenuCommand(400);
  ASSERT_TRUE(CaptionExplorerForm);
  // Each of the two cues gives a row for its text and a row for its end.
  EXPECT_EQ(CaptionExplorerForm->RowCount(), 4);
  MainForm->CaptionMenuCommand(4);
  EXPECT_EQ(MainForm->FSession.FSamiSyncPos, CaptionSyncFirst);
  EXPECT_TRUE(CaptionExplorerForm->StatusText().startsWith(QStringLiteral("Global: 00:00:00, 500ms")));
  // Two rows chosen in the explorer: the step moves them alone.
  CaptionExplorerForm->ListBox1->SetSelected(0, true);
  // Rows 0 and 2 are the two texts; rows 1 and 3 are their ends.
  CaptionExplorerForm->ListBox1->SetSelected(2, true);
  MainForm->CaptionMenuCommand(3);
  EXPECT_EQ(MainForm->FSession.FSamiSyncPos, CaptionSyncFirst);
  // With rows chosen, the step of 500 ms goes into the entries themselves, 1000 to 500 and 11000
  // to 10500, while the global offset keeps its value.
  EXPECT_EQ(Starts(MainForm->GetSmiAnalysis(0, false)), (std::vector<std::int32_t>{500, 10500}));

  MainForm->CaptionMenuCommand(2500);
  ASSERT_TRUE(DirectSubtitleForm);
  DirectSubtitleForm->PostCaption(QStringLiteral("typed"));
  // The explorer follows the model only once messages have run, hence the wait. The count falls
  // from 4 to 1 because the typed caption replaces the loaded file.
  ASSERT_TRUE(WaitFor([] { return CaptionExplorerForm && CaptionExplorerForm->RowCount() == 1; }, 3000));
  EXPECT_EQ(CaptionExplorerForm->RowText(0), QStringLiteral("typed"));
  MainForm->CaptionMenuCommand(2500);
  // The window goes away through queued events, so the global is checked only after a pump.
  PumpFor(50);
  EXPECT_FALSE(DirectSubtitleForm);
  MainForm->CaptionMenuCommand(400);
  PumpFor(50);
  EXPECT_FALSE(CaptionExplorerForm);
}

// The second subtitle's sync moves it alone: stepped faster, its later cue shows now while the
// main subtitle keeps its own; a new main subtitle starts both offsets again.
TEST_F(SubtitleMenuTest, TheSecondSubtitleSyncMovesOnlyTheSecondSubtitle) {
  // The main cue is due from 0.5 to 2.5 s and the second file's from 3.5 to 5.5 s, so between 1
  // and 2 s only the main one shows.
  const QString main = WriteSrt("main.srt", 500), second = WriteSrt("second.srt", 3500);
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));
  ASSERT_TRUE(MainForm->ReOpenSubtitle(main, nullptr, 0, -1, false, false));
  ASSERT_TRUE(MainForm->ReOpenSubtitle(second, nullptr, 84, -1, false, false));
  MainForm->FSession.FSecSmiIndex = 1;
  // Media time counts units of 100 ns, so 10000000 is one second. The check after the pause makes
  // sure playback stopped before two seconds, still inside the main cue.
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 10000000; }, 5000));
  MainForm->PauseMedia();
  ASSERT_LT(MainForm->FSession.GetMediaCurrentTime(), 20000000);
  // Returns a copy of the text made under the lock, so the caller can compare it after the lock is
  // gone.
  auto slot = [](int s) {
    TBCAutoLock l(&MainForm->FSession.FSubLock);
    return MainForm->FSession.FCurrentCaptionText[std::size_t(s)];
  };
  ASSERT_TRUE(WaitFor([&] { return slot(0).contains(QLatin1String("first")); }, 3000));
  EXPECT_TRUE(slot(1).trimmed().isEmpty() || slot(1) == QLatin1String("&nbsp;")) << slot(1).toStdString();
  // Six steps of 500 ms faster: the second file's cue from 3.5 s is due from 0.5 s.
  for (int i = 0; i < 6; ++i) MainForm->MenuItem(QStringLiteral("N554"))->Click();
  // The second cue now runs from 0.5 to 2.5 s, which covers the paused position, while the main
  // offset stays at 0.
  EXPECT_EQ(MainForm->FSession.FSecSamiSyncPos.load(), -3000);
  EXPECT_EQ(MainForm->FSession.FSamiSyncPos, 0);
  EXPECT_TRUE(WaitFor([&] { return slot(1).contains(QLatin1String("first")); }, 3000)) << slot(1).toStdString();
  EXPECT_TRUE(slot(0).contains(QLatin1String("first")));
  MainForm->MenuItem(QStringLiteral("N555"))->Click();
  EXPECT_EQ(MainForm->FSession.FSecSamiSyncPos.load(), -2500);
  ASSERT_TRUE(MainForm->ReOpenSubtitle(main, nullptr, 0, -1, false, false));
  EXPECT_EQ(MainForm->FSession.FSecSamiSyncPos.load(), 0);
}

