// The subtitle explorer over a model: its tabs, rows, status line, sync, repeat, copying and
// reordering.
#include <QClipboard>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/tests/SubtitleWindowTestSupport.h"

namespace {

// Row n starts at (n + 1) * step, so with a step of 1000 row 5 starts at 6000; the expected times
// below rely on this.
QString entries(int count, int step, const char* cls) {
  QString body;
  for (int i = 0; i < count; ++i)
    body += QStringLiteral("<SYNC Start=%1><P Class=%2>line %3\n").arg((i + 1) * step).arg(QLatin1String(cls)).arg(i);
  return body;
}

// Opens the explorer form on the fake host's models and checks both what the form shows and what
// the host recorded, such as seeks, repeats and commands.
class CaptionExplorerTest : public SubtitleWindowTest {
 protected:
  void SetUp() override {
    SubtitleWindowTest::SetUp();
    // A global, so it is set before each test opens its form rather than left to whatever ran
    // earlier.
    CaptionPutAllLang = true;
  }
  // Called after the test has filled its models, because SmiToList builds the tabs and rows from
  // them.
  TCaptionExplorerForm& Open() {
    Form = new TCaptionExplorerForm(nullptr);
    Form->SmiToList(-1);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    return *Form;
  }
  void TearDown() override {
    // Deletes the form before the base fixture's teardown; a null pointer is harmless here.
    delete Form.data();
    SubtitleWindowTest::TearDown();
  }
  QStringList Tabs(QTabBar* bar) {
    QStringList out;
    for (int i = 0; i < bar->count(); ++i) out << bar->tabText(i);
    return out;
  }
  QPointer<TCaptionExplorerForm> Form;
};

TEST_F(CaptionExplorerTest, ClassTabsAndTheCombinedView) {
  // The entries are given out of time order and in two classes, so the combined rows can match
  // only if they are merged and sorted.
  ASSERT_TRUE(Host.Fill(*Host.Base,
                        QStringLiteral("<SYNC Start=3000><P Class=KRCC>셋\n<SYNC Start=1000><P Class=KRCC>하나\n"
                                       "<SYNC Start=2000><P Class=ENCC>two\n"),
                        QStringLiteral("movie.smi")));
  TCaptionExplorerForm& f = Open();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("자막 탐색/편집"));
  EXPECT_EQ(Tabs(f.CaptionListTab), QStringList{QStringLiteral("movie.smi")});
  const QStringList classes = Tabs(f.CaptionClassTab);
  // The combined tab plus one for each of the two classes.
  ASSERT_EQ(classes.size(), 3);
  EXPECT_EQ(classes[0], QStringLiteral("통합 자막"));
  EXPECT_EQ(f.CaptionClassTab->currentIndex(), 0);
  // The combined rows by time, each mapped to its class.
  ASSERT_EQ(f.RowCount(), 3);
  EXPECT_EQ((QStringList{f.RowText(0), f.RowText(1), f.RowText(2)}), (QStringList{"하나", "two", "셋"}));
  EXPECT_EQ(f.RowTime(1), 2000);
  // A platform may refuse to activate the window, and then the list cannot have focus; the check
  // applies just to an active window.
  EXPECT_TRUE(f.ListBox1->hasFocus() || !f.isActiveWindow());

  // One class: no combined tab; in picture mode none either.
  TFakeSubtitleHost::Fill(*Host.Base, QStringLiteral("<SYNC Start=1000><P Class=KRCC>a\n"), QStringLiteral("one.smi"));
  f.SmiToList(-1);
  EXPECT_EQ(Tabs(f.CaptionClassTab), QStringList{QStringLiteral("KRCC")});
}

TEST_F(CaptionExplorerTest, StatusLineTimesAndTabNames) {
  ASSERT_TRUE(Host.Fill(*Host.Base, QStringLiteral("<SYNC Start=1000><P Class=KRCC>a\n"), QStringLiteral("/m/base.smi")));
  Host.Fill(Host.AddExtra(), QStringLiteral("<SYNC Start=1><P Class=KRCC>x\n"), QStringLiteral("/m/abcdefghijklmnopqrstu.smi"));
  // The total is 1500 + (-500) = 1000 ms. The clock texts cut to whole seconds, so 1500 shows as
  // 00:00:01 and -500 as 00:00:00 without a sign.
  Host.Base->FClassList[0].SyncTime = -500;
  Host.Sync = 1500;
  TCaptionExplorerForm& f = Open();
  EXPECT_EQ(f.StatusBar1->text(),
            QStringLiteral("Global: 00:00:01, 1500ms  +  Local: 00:00:00, -500ms = Total Sync Time: 00:00:01, 1000ms"));
  EXPECT_EQ(ExplorerTimeText(-2500), QStringLiteral("-00:00:02"));
  // 90061 s are 25 hours, 1 minute and 1 second.
  EXPECT_EQ(ExplorerTimeText(90061000), QStringLiteral("25:01:01"));  // hours not reduced modulo 24
  // A name of 21 characters: its first 20 and "..."; the tab keeps the model for its hint.
  EXPECT_EQ(Tabs(f.CaptionListTab), (QStringList{"base.smi", "abcdefghijklmnopqrst..."}));
  EXPECT_EQ(f.CaptionListTab->tabData(1).toInt(), 0);
  EXPECT_EQ(f.CaptionListTab->tabData(0).toInt(), -100);
}

TEST_F(CaptionExplorerTest, SyncToOneRowOrMoveSeveral) {
  ASSERT_TRUE(Host.Fill(*Host.Base,
                        QStringLiteral("<SYNC Start=1000><P Class=KRCC>a\n<SYNC Start=3000><P Class=KRCC>b\n"
                                       "<SYNC Start=4000><P Class=KRCC>c\n<SYNC Start=9000><P Class=KRCC>d\n"),
                        QStringLiteral("s.smi")));
  TCaptionExplorerForm& f = Open();
  ASSERT_EQ(f.RowCount(), 4);
  // One row: the global offset makes that row show now.
  f.ListBox1->SetItemIndex(2);
  // The position is 10 s, or 10000 ms, and row 2 starts at 4000, so the offset has to be 6000.
  Host.Position = 10 * 10000000LL;
  f.SyncToSelection();
  EXPECT_EQ(Host.Sync, 6000);
  // Several rows: they move, keeping their spacing, until the first starts now.
  Host.Sync = 0;
  // At 60 s the first selected row moves from 1000 to 60000. The same 59000 is added to the other
  // two, giving 62000 and 63000, while the unselected row stays at 9000 and keeps its place.
  Host.Position = 60 * 10000000LL;
  for (int row : {0, 1, 2}) f.ListBox1->SetSelected(row, true);
  f.SyncToSelection();
  EXPECT_EQ((std::vector<int>{f.RowTime(0), f.RowTime(1), f.RowTime(2), f.RowTime(3)}),
            (std::vector<int>{60000, 62000, 63000, 9000}));
  // "]" with several rows shifts them alone; with one it is the main window's command.
  f.ShiftSync(4);
  // Tag 4 adds 500 ms to the selected rows, taking the first from 60000 to 60500.
  EXPECT_EQ(f.RowTime(0), 60500);
  EXPECT_EQ(Host.Messages.back(), QStringLiteral("자막 싱크를 0.500초로 설정합니다."));
  f.ListBox1->clearSelection();
  f.ShiftSync(3);
  EXPECT_EQ(Host.Commands, std::vector<int>{3});
  f.ResetSync();
  EXPECT_EQ(Host.Sync, 0);
}

TEST_F(CaptionExplorerTest, RepeatOverTheSelection) {
  ASSERT_TRUE(Host.Fill(*Host.Base, entries(20, 1000, "KRCC"), QStringLiteral("r.smi")));
  TCaptionExplorerForm& f = Open();
  ASSERT_EQ(f.RowCount(), 20);
  Host.Sync = 100;
  for (int row : {5, 6, 7}) f.ListBox1->SetSelected(row, true);
  f.RepeatSelection();
  // Rows 5 to 7 start at 6000 to 8000. A is the start of the first, and B is the start of row 8,
  // the one after the selection, at 9000; both get the 100 ms offset and are turned into 100 ns
  // units.
  const std::vector<std::pair<int, std::int64_t>> expected = {
      {201, (6000 + 100) * 10000LL}, {202, (9000 + 100) * 10000LL}, {203, 0}};
  EXPECT_EQ(Host.Repeats, expected);
  EXPECT_EQ(Host.RepeatCount, CapRepeatCnt);
  // The last row alone: A and B are both its time.
  Host.Repeats.clear();
  // Cleared along with the recorded calls, so the second call does not begin with the first repeat
  // still running.
  Host.Repeating = false;
  f.ListBox1->clearSelection();
  // No row follows 19, so there is no next start to serve as B.
  f.ListBox1->SetSelected(19, true);
  f.RepeatSelection();
  // Guards the two indexed reads that follow.
  ASSERT_EQ(Host.Repeats.size(), 3u);
  EXPECT_EQ(Host.Repeats[0].second, Host.Repeats[1].second);
}

TEST_F(CaptionExplorerTest, EnterSeeksToTheRowAndCopyListsTheSelection) {
  ASSERT_TRUE(Host.Fill(*Host.Base,
                        QStringLiteral("<SYNC Start=1000><P Class=KRCC>one<br>two\n<SYNC Start=3723000><P Class=KRCC>three\n"),
                        QStringLiteral("c.smi")));
  TCaptionExplorerForm& f = Open();
  // The seamless offset has to be added to the row's start: 3723000 + 7 ms, times 10000 for the
  // seek position.
  Host.Seamless = 7;
  f.ListBox1->setFocus();
  // Home and then Down reach row 1 wherever the current row was.
  QTest::keyClick(f.ListBox1, Qt::Key_Home);
  QTest::keyClick(f.ListBox1, Qt::Key_Down);
  QTest::keyClick(f.ListBox1, Qt::Key_Return);
  EXPECT_EQ(Host.Seeks, std::vector<std::int64_t>{(3723000 + 7) * 10000LL});
  // Row 0 joins the row already selected by the keys, and the copy follows list order rather than
  // the order of selection.
  f.ListBox1->SetSelected(0, true);
  f.CopySelection();
  // 3723 s read as 01:02:03, a line break inside a caption becomes a space, and each line, the
  // last one too, ends in CR LF.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("00:00:01  one two\r\n01:02:03  three\r\n"));
}

// A class moved to another tab keeps the model's chosen class numbers, which then name another
// class.
TEST_F(CaptionExplorerTest, MovingClassesAndModels) {
  ASSERT_TRUE(Host.Fill(*Host.Base,
                        QStringLiteral("<SYNC Start=1000><P Class=AACC>a\n<SYNC Start=1000><P Class=BBCC>b\n"
                                       "<SYNC Start=1000><P Class=CCCC>c\n"),
                        QStringLiteral("m.smi")));
  // Set to a known number, so the check after the move shows that the number itself did not
  // change.
  Host.Base->FClassIndex = 0;
  TCaptionExplorerForm& f = Open();
  const QStringList before = Tabs(f.CaptionClassTab);
  ASSERT_EQ(before.size(), 4);
  ASSERT_EQ(before[0], QStringLiteral("통합 자막"));
  // The combined tab holds place 0, so tab n stands for class n - 1. Moving tab 1 to 3 shifts the
  // other two classes one place left, which puts the class of before[2] at FClassList[0].
  f.MoveClassTab(1, 3);
  const QStringList after = {before[0], before[2], before[3], before[1]};
  EXPECT_EQ(Tabs(f.CaptionClassTab), after);
  EXPECT_EQ(f.CaptionClassTab->currentIndex(), 3);
  EXPECT_EQ(Host.Base->FClassIndex, 0);
  EXPECT_EQ(Host.Base->FClassList[0].ClassName, before[2]);
  f.MoveClassTab(0, 2);  // the combined tab stays
  EXPECT_EQ(Tabs(f.CaptionClassTab), after);

  // A plain pointer kept for comparing identity, because the move changes which owner holds the
  // model.
  TSmiAnalysis* base = Host.Base.get();
  Host.Fill(Host.AddExtra(), QStringLiteral("<SYNC Start=1><P Class=KRCC>x\n"), QStringLiteral("extra.smi"));
  f.SmiToList(-1);
  f.MoveModelTab(1, 0);
  // The extra model took the base place, so the former base is now the first extra.
  EXPECT_EQ(Host.Extras.front().get(), base);
  EXPECT_EQ(Tabs(f.CaptionListTab), (QStringList{"extra.smi", "m.smi"}));
  EXPECT_EQ(f.CaptionListTab->currentIndex(), 0);
}

TEST_F(CaptionExplorerTest, FollowsThePlayingEntry) {
  ASSERT_TRUE(Host.Fill(*Host.Base, entries(200, 1000, "KRCC"), QStringLiteral("f.smi")));
  TCaptionExplorerForm& f = Open();
  f.ListBox1->SetSelected(3, true);
  f.ListBox1->SetSelected(4, true);
  // One index per class; with a single class the entry's index is also its row.
  Host.Playing = {150};
  f.FollowPlayingEntries();
  EXPECT_EQ(f.ListBox1->ItemIndex(), 150);
  EXPECT_EQ(f.ListBox1->SelectedRows(), (std::vector<int>{3, 4})) << "following keeps the user's rows";
  // Together with the next check this says that row 150 lies within the visible page, without
  // fixing where in it.
  EXPECT_LE(f.ListBox1->TopIndex(), 150);
  EXPECT_GT(f.ListBox1->TopIndex() + f.ListBox1->RowsPerPage(), 150);
  // "F" up: highlighted but not followed.
  f.FlatSpeedButton2->setChecked(false);
  Host.Playing = {10};
  f.FollowPlayingEntries();
  // The current row stays at 150 although entry 10 now plays, while FCurrentIndex takes the new
  // entry.
  EXPECT_EQ(f.ListBox1->ItemIndex(), 150);
  EXPECT_EQ(f.FCurrentIndex, TSmiArrayOfInt{10});
}

}  // namespace
