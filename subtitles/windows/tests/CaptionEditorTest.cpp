// The explorer's editor panel: typing replaces the entry, insert, add at the playing time,
// delete, a new start time, and a first edit in an empty model.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/tests/SubtitleWindowTestSupport.h"

namespace {

// Runs a real explorer form with its editor panel open against the fake host's base model, then
// compares the model's entries with what the form shows.
class CaptionEditorTest : public SubtitleWindowTest {
 protected:
  // The model is filled before SmiToList reads it. An empty body skips the filling and leaves the
  // base model as the test prepared it.
  TCaptionExplorerForm& Open(const QString& body) {
    if (!body.isEmpty()) EXPECT_TRUE(Host.Fill(*Host.Base, body, QStringLiteral("e.smi")));
    Form = new TCaptionExplorerForm(nullptr);
    Form->SmiToList(-1);
    Form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    Form->FlatSpeedButton21->click();  // "E"
    EXPECT_TRUE(Form->Panel5->isVisible());
    return *Form;
  }
  void TearDown() override {
    // The form goes before the base fixture's teardown. The QPointer is null if the form was never
    // opened or is already gone, and deleting null does nothing.
    delete Form.data();
    SubtitleWindowTest::TearDown();
  }
  // The class's entries as start:text.
  QStringList Entries(int cls = 0) {
    QStringList out;
    const TMyWideStrings& list = *Host.Base->FClassList.at(std::size_t(cls)).SmiList;
    // Entries with empty text are left out, so expected lists name just the visible captions.
    for (int k = 0; k < list.GetCount(); ++k)
      if (!list.Get(k).isEmpty()) out << QStringLiteral("%1:%2").arg(EntryStart(list, k)).arg(list.Get(k));
    return out;
  }
  // Gives the first row with that start, or -1 when there is none.
  int RowOf(int start) {
    for (int r = 0; r < Form->RowCount(); ++r)
      if (Form->RowTime(r) == start) return r;
    return -1;
  }
  void Select(int row) {
    Form->ListBox1->SetItemIndex(row);
    // No mouse click takes place here, so the handler that follows a selection is called directly.
    Form->ListBox1Click();
  }
  QPointer<TCaptionExplorerForm> Form;
};

TEST_F(CaptionEditorTest, TypingReplacesTheEntriesAtItsStart) {
  TCaptionExplorerForm& f = Open(QStringLiteral("<SYNC Start=11000><P Class=KRCC>before\n"
                                                "<SYNC Start=12000><P Class=KRCC><b>old</b>\n"
                                                "<SYNC Start=13000><P Class=KRCC>after\n"));
  Select(RowOf(12000));
  EXPECT_EQ(f.SpinEdit2->value(), 12000);
  EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("<B>old</B>"));
  f.Memo1->setFocus();
  EXPECT_TRUE(f.IsFocusedEdit());
  f.Memo1->moveCursor(QTextCursor::End);
  QTest::keyClicks(f.Memo1, QStringLiteral(" new"));
  // Pending events are processed before the model is compared with the typed text.
  QCoreApplication::processEvents();
  // The model keeps plain text, with the bold held in the styles, whereas the memo shows the tags.
  EXPECT_EQ(Entries(), (QStringList{"11000:before", "12000:old new", "13000:after"}));
  EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("<B>old</B> new"));  // the memo is not reloaded
  const TMyWideStrings& list = *Host.Base->FClassList[0].SmiList;
  const int k = list.IndexOf(QStringLiteral("old new"));
  // Stops the test before a missing entry's negative index reaches StyList.
  ASSERT_GE(k, 0);
  const TCaptionStyleRuns& styles = Host.Base->FClassList[0].StyList[std::size_t(k)];
  // One style per character: "old new" has 3 + 1 + 3 = 7, and only the first three, "old", are
  // bold.
  ASSERT_EQ(styles.size(), 7u);
  for (std::size_t i = 0; i < styles.size(); ++i) EXPECT_EQ(bool(styles[i]->FontStyle & fsBold), i < 3) << i;
}

TEST_F(CaptionEditorTest, InsertAddAndDelete) {
  QString body;
  // Starts run from 10000 to 49000 in steps of 1000, so 12000 is the entry with i = 2, and 12001
  // is free for the inserted one.
  for (int i = 0; i < 40; ++i) body += QStringLiteral("<SYNC Start=%1><P Class=KRCC>line %2\n").arg(10000 + i * 1000).arg(i);
  TCaptionExplorerForm& f = Open(body);
  const int rows = f.RowCount();
  // "I": an empty entry 1 ms after the edited one, the row below selected.
  Select(RowOf(12000));
  f.FlatSpeedButton19->click();
  EXPECT_EQ(f.RowCount(), rows + 1);
  EXPECT_EQ(f.RowTime(f.ListBox1->ItemIndex()), 12001);
  EXPECT_TRUE(Host.Paused);
  // "A": an empty entry at the playing time, selected in the middle of the list.
  Host.Paused = false;
  // 834567000 units of 100 ns are 83456.7 ms, cut to 83456, a time later than every entry of the
  // body.
  Host.Position = 834567000;
  f.FlatSpeedButton18->click();
  const int added = RowOf(83456);
  ASSERT_GE(added, 0);
  EXPECT_EQ(f.ListBox1->ItemIndex(), added);
  EXPECT_TRUE(Host.Paused);
  // "D" on the last row: the selection moves up by half a page.
  const int last = f.RowCount() - 1;
  Select(last);
  f.FlatSpeedButton20->click();
  // Before the deletion last was the highest row index, which equals the row count once one row is
  // gone.
  EXPECT_EQ(f.RowCount(), last);
  // The half page is an integer division: with last at 41 and 10 rows per page the selection lands
  // on 41 - 5 = 36.
  EXPECT_EQ(f.ListBox1->ItemIndex(), last - f.ListBox1->RowsPerPage() / 2);
}

TEST_F(CaptionEditorTest, ANewStartIsSortedIntoPlace) {
  TCaptionExplorerForm& f = Open(QStringLiteral("<SYNC Start=1000><P Class=KRCC>a\n<SYNC Start=2000><P Class=KRCC>b\n"
                                                "<SYNC Start=3000><P Class=KRCC>c\n"));
  Select(0);
  // Entry a moves from 1000 to 2500, between b and c, so its row changes from 0 to 1 and both the
  // selection and FCurrIndex have to follow it.
  f.SpinEdit2->setValue(2500);
  EXPECT_EQ(Entries(), (QStringList{"2000:b", "2500:a", "3000:c"}));
  EXPECT_EQ(f.ListBox1->ItemIndex(), 1);
  EXPECT_EQ(f.FCurrIndex, 1);
  EXPECT_TRUE(Host.Base->FClassList[0].SmiList->GetItem(1)->WString2.isEmpty());  // the mark is gone
}

TEST_F(CaptionEditorTest, TheFirstKeystrokeInAnEmptyModelMakesAClassAndAName) {
  QTemporaryDir dir;
  Host.Media = dir.filePath(QStringLiteral("clip.mp4"));
  {
    // Opening for writing creates an empty clip.mp4, so the media path names a real file; the
    // scope closes it before the form opens.
    QFile media(Host.Media);
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
  }
  // Without default classes the class has to come from the first edit itself.
  Host.Base->FDefClassList.clear();
  TCaptionExplorerForm& f = Open(QString());
  EXPECT_EQ(f.RowCount(), 0);
  f.Memo1->setFocus();
  QTest::keyClicks(f.Memo1, QStringLiteral("h"));
  QCoreApplication::processEvents();
  ASSERT_EQ(Host.Base->ClassCount(), 1);
  EXPECT_EQ(Host.Base->FClassList[0].ClassName, QStringLiteral("KRCC"));
  EXPECT_EQ(Entries(), QStringList{"0:h"});
  // The subtitle name is the media path with its extension replaced, in the same folder.
  EXPECT_EQ(Host.Base->FSmiFileName, dir.filePath(QStringLiteral("clip.smi")));

  Host.Media.clear();
  Host.Base->Clear();
  // Cleared separately, so that clip.smi from the first half cannot remain as the name when no
  // media file is open.
  Host.Base->FSmiFileName.clear();
  f.SmiToList(-1);
  f.Memo1->setFocus();
  QTest::keyClicks(f.Memo1, QStringLiteral("x"));
  QCoreApplication::processEvents();
  EXPECT_EQ(Host.Base->FSmiFileName, QStringLiteral("TempSub.smi"));
}

}  // namespace
