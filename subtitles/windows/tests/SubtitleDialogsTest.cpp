// The sync, frame-rate and manual-subtitle windows.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include "foundation/options/OptionKeys.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/windows/CaptionEditFps.h"
#include "subtitles/windows/CaptionSync.h"
#include "subtitles/windows/DirectSubtitle.h"
#include "subtitles/windows/tests/SubtitleWindowTestSupport.h"

namespace {

using SubtitleDialogsTest = SubtitleWindowTest;

TEST_F(SubtitleDialogsTest, SyncWindowSetsTheGlobalOrAClassOffset) {
  // The text has one class, so the drop-down holds two entries: the whole file first, then KRCC.
  ASSERT_TRUE(Host.Fill(*Host.Base, QStringLiteral("<SYNC Start=1000><P Class=KRCC>a\n"), QStringLiteral("s.smi")));
  {
    TCaptionSyncForm form(nullptr);
    form.show();
    // The focus check and the key press below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("자막 싱크 설정"));
    EXPECT_EQ(form.TntComboBox1->count(), 2);
    EXPECT_EQ(form.TntComboBox1->itemText(0), QStringLiteral("<전체 자막 시간>"));
    EXPECT_EQ(QApplication::focusWidget(), form.SpinEdit1);
    form.SpinEdit1->setValue(1500);
    QTest::keyClick(form.SpinEdit1, Qt::Key_Return);  // Enter is OK
    // Offsets are in milliseconds: 1500 appears in the message as 1.500 seconds.
    EXPECT_EQ(Host.Sync, 1500);
    EXPECT_EQ(Host.Messages.back(), QStringLiteral("자막 싱크를 1.500초로 설정합니다."));
    EXPECT_EQ(form.FRecordTime, 1500);
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  TCaptionSyncForm form(nullptr);
  form.show();
  form.TntComboBox1->setCurrentIndex(1);
  form.LoadSelection();
  form.SpinEdit1->setValue(-300);
  form.Button3->click();  // apply
  // A class keeps its offset in its own SyncTime. The global offset stays at the 1500 set through
  // the first window, so the two don't overwrite each other.
  EXPECT_EQ(Host.Base->FClassList[0].SyncTime, -300);
  EXPECT_EQ(Host.Sync, 1500);
  // With the drop-down disabled (the explorer's "SS") the value is only recorded.
  form.TntComboBox1->setEnabled(false);
  form.SpinEdit1->setValue(700);
  form.Button3->click();
  EXPECT_EQ(form.FRecordTime, 700);
  // The class is still the selected entry, yet its offset stays at -300: the disabled drop-down
  // alone keeps 700 from being applied.
  EXPECT_EQ(Host.Base->FClassList[0].SyncTime, -300);
}

TEST_F(SubtitleDialogsTest, FrameRateConversionAndPresets) {
  ASSERT_TRUE(Host.Fill(*Host.Base, QStringLiteral("<SYNC Start=23976 End=24976><P Class=KRCC>a\n"), QStringLiteral("f.smi")));
  // Set before the window is built, because the window is expected to offer the playing rate as
  // its first choice.
  Host.FrameRate = 23.976;
  {
    TCaptionEditFpsForm form(nullptr);
    form.show();
    EXPECT_EQ(form.TntComboBox2->currentText(), QStringLiteral("23.976"));
    form.TntComboBox3->setCurrentText(QStringLiteral("abc"));
    form.ApplyConversion();
    // "abc" is not a rate, so the conversion must leave every time as it was.
    EXPECT_EQ(EntryStart(*Host.Base->FClassList[0].SmiList, 0), 23976);
    form.TntComboBox2->setCurrentText(QStringLiteral("25"));
    form.TntComboBox3->setCurrentText(QStringLiteral("23.976"));
    form.ApplyConversion();
    // Times are multiplied by the first box over the second: 23976 * 25 / 23.976 = 25000. The 1000
    // ms length grows by the same factor to 1042.7, which is stored as 1043.
    EXPECT_EQ(EntryStart(*Host.Base->FClassList[0].SmiList, 0), 25000);
    EXPECT_EQ(Host.Base->FClassList[0].SmiList->GetRunTime(0), 1043);
    // Twelve presets: "10" and "11" come back after "9".
    for (int i = 0; i < 12; ++i) {
      form.AddPreset();
      // Selecting the whole name first makes the typed text replace it instead of adding to it.
      form.TntEdit1->selectAll();
      QTest::keyClicks(form.TntEdit1, QStringLiteral("P%1").arg(i));  // the user renames it
    }
    // Row 1 is "P1"; moving it by -1 puts it before "P0", the order checked after reopening.
    form.TntListBox1->SetItemIndex(1);
    form.MovePreset(-1);
    form.accept();
  }
  // The first window is gone by now, so what this one lists must have come from the settings
  // written by accept().
  TCaptionEditFpsForm again(nullptr);
  again.show();
  ASSERT_EQ(again.FList.size(), 12u);
  EXPECT_EQ(again.FList[0]->name, QStringLiteral("P1"));
  EXPECT_EQ(again.FList[1]->name, QStringLiteral("P0"));
  // Sorted as text, the keys would run 0, 1, 10, 11, 2 and "P11" would land at index 3.
  EXPECT_EQ(again.FList[11]->name, QStringLiteral("P11"));
  // Each preset took the rates that stood in the two boxes when it was added.
  EXPECT_EQ(again.FList[10]->DstFPS, QStringLiteral("25"));
  EXPECT_EQ(again.FList[10]->SrcFPS, QStringLiteral("23.976"));
}

TEST_F(SubtitleDialogsTest, ManualCaptionsPostLinesAtThePlayingTime) {
  ASSERT_TRUE(Host.Fill(*Host.Base, QStringLiteral("<SYNC Start=1000><P Class=KRCC>loaded\n"), QStringLiteral("movie.smi")));
  // The position is in 100 ns units: 50000000 is 5 s, and the line is posted at 5000 ms.
  Host.Position = 50000000;
  TDirectSubtitleForm form(nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.PageControl1->currentIndex(), 1);
  form.PageControl1->setCurrentIndex(0);
  form.TntMemo1->setPlainText(QStringLiteral("one\ntwo\nthree"));
  QTextCursor c = form.TntMemo1->textCursor();
  // The caret goes one character into "two", which shows that the whole line is posted and not
  // just the text after the caret.
  c.setPosition(form.TntMemo1->document()->findBlockByNumber(1).position() + 1);
  form.TntMemo1->setTextCursor(c);
  QTest::keyClick(form.TntMemo1, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(Host.Posted.size(), 1u);
  EXPECT_EQ(Host.Posted[0], (std::pair<QString, std::int64_t>{QStringLiteral("two"), 5000}));
  // The caret moves on to the start of "three", so repeated key presses post line after line.
  EXPECT_EQ(form.TntMemo1->textCursor().position(), form.TntMemo1->document()->findBlockByNumber(2).position());
  EXPECT_EQ(Host.Base->ClassCount(), 0) << "a loaded subtitle file goes first";
  // Enter alone posts the whole text; the Enter itself is not typed.
  QTest::keyClick(form.TntMemo1, Qt::Key_Return);
  // The editor separates lines with "\n", but the posted text has "\r\n".
  EXPECT_EQ(Host.Posted.back().first, QStringLiteral("one\r\ntwo\r\nthree"));
  EXPECT_EQ(form.TntMemo1->toPlainText(), QStringLiteral("one\ntwo\nthree"));
  // The line page posts the caret line of the file it read.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("lines.txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("first\r\nsecond\r\n");
  f.close();
  form.PageControl1->setCurrentIndex(1);
  // Setting the file name is enough to load the file; no button is pressed.
  form.FilenameEdit1->setText(file);
  // The line break at the end of the file adds no empty third line.
  EXPECT_EQ(form.TntMemo2->toPlainText(), QStringLiteral("first\nsecond"));
  form.TntMemo2->moveCursor(QTextCursor::Start);
  QTest::keyClick(form.TntMemo2, Qt::Key_Return);
  EXPECT_EQ(Host.Posted.back().first, QStringLiteral("first"));
  EXPECT_EQ(form.TntMemo2->textCursor().blockNumber(), 1);
}

}  // namespace
