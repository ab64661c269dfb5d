// The online search window against a board and a translation service of the test's own.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "controls/dialogs/WideDialog.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "subtitles/online/tests/OnlineTestSupport.h"
#include "subtitles/windows/CaptionSearch.h"
#include "subtitles/windows/tests/SubtitleWindowTestSupport.h"

namespace {

// Each test talks to a web server inside the test process: both server settings are pointed at
// Server before a window exists, and message boxes are answered by a handler that keeps their text
// in Messages.
class CaptionSearchTest : public SubtitleWindowTest {
 protected:
  void SetUp() override {
    SubtitleWindowTest::SetUp();
    // The base SetUp has already put the fake host in place. A failed ASSERT here makes gtest skip
    // the test body but still run TearDown.
    ASSERT_TRUE(Server.Ready());
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteString(QStringLiteral("TavrelSearchHost"), Server.Origin());
    key.WriteString(QStringLiteral("SubtitleTranslateServer"), Server.Origin());
    // Only the name matters, since no such file is written. The tests expect the search words
    // "documentary part" from it (lower case, underscore as space, no extension) and
    // "Documentary_Part.rtf" as a proposed save name.
    Host.Media = Dir.filePath(QStringLiteral("Documentary_Part.mp4"));
    TTntMessageForm::SetModalHandler([this](TTntMessageForm& box) {
      Messages << box.Message->text();
      return 1;
    });
  }
  void TearDown() override {
    // The handlers are static and would outlive the test. They hold this fixture or locals of a
    // test body by reference, so a later call would reach dead objects.
    TTntMessageForm::SetModalHandler(nullptr);
    TSaveDialog::SetHandler(nullptr);
    TModalDialog<TCompressedSubListForm>::SetModalHandler(nullptr);
    SubtitleWindowTest::TearDown();
  }
  // The window shown, its board search answered.
  std::unique_ptr<TCaptionSearchForm> Open(int rows) {
    auto form = std::make_unique<TCaptionSearchForm>(nullptr);
    form->show();
    QElapsedTimer clock;
    clock.start();
    // Both conditions are needed, because the thread can finish before its rows are in the list.
    // QTest::qWait handles events while it waits; the loop gives up after five seconds.
    while (!(form->FThread->Finished() && form->TntListView1->topLevelItemCount() == rows) && clock.elapsed() < 5000)
      QTest::qWait(10);
    // A timeout is reported here but does not stop the test: the form is returned anyway, perhaps
    // with fewer rows than the caller asked for.
    EXPECT_EQ(form->TntListView1->topLevelItemCount(), rows);
    QCoreApplication::processEvents();
    return form;
  }
  // The row must exist, because topLevelItem gives null for an index outside the list.
  void Select(TCaptionSearchForm& f, int row) { f.TntListView1->setCurrentItem(f.TntListView1->topLevelItem(row)); }
  THttpsStandIn Server;
  QTemporaryDir Dir;
  QStringList Messages;
};

TEST_F(CaptionSearchTest, TheBoardSearchListsTheFilesOfEachPost) {
  Server.Serve(QStringLiteral("/zboard/search10.php?kw=documentary%20part"),
               BoardPage({{QStringLiteral("Documentary"), {Server.Url("/1.smi"), Server.Url("/2.zip"), Server.Url("/3.rtf")}}}));
  // Set before the window opens, since the window is expected to come up with the button of this
  // mode checked.
  OnlineCaptionSearchMode = 2;
  auto form = Open(3);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("온라인 자막 검색"));
  EXPECT_EQ(form->TntEdit1->text(), QStringLiteral("documentary part"));
  // One post with three links becomes three rows. The file number counts from 1, so row 2 is
  // "[File 3]".
  EXPECT_EQ(form->TntListView1->topLevelItem(2)->text(0), QStringLiteral("Documentary [File 3]"));
  EXPECT_TRUE(form->ModeButtons[2]->isChecked());
  Select(*form, 1);
  EXPECT_EQ(form->TntLabel13->text(), QStringLiteral("[.zip]  2.zip"));
  // Closing keeps the choices in memory.
  form->ModeButtons[1]->setChecked(true);
  form->TntCheckBox1->setChecked(true);
  form->reject();
  EXPECT_EQ(OnlineCaptionSearchMode, 1);
  EXPECT_TRUE(OnlineCaptionAutoSave);
  // These are globals that outlive the window, so they are put back for tests that run later in
  // the same process.
  OnlineCaptionSearchMode = 0;
  OnlineCaptionAutoSave = false;
}

TEST_F(CaptionSearchTest, ResultsLoadExtractOrAreSavedAndTheWindowCloses) {
  const QByteArray sami = QByteArrayLiteral("<SAMI><BODY><SYNC Start=1000><P Class=KRCC>online cue</BODY></SAMI>");
  Server.Serve(QStringLiteral("/1.smi"), sami);
  // The three entries matter to the list dialog below: it must show all of them, and its row 1 is
  // "x/Movie.sub".
  Server.Serve(QStringLiteral("/2.zip"), BuildZip({{"x/Movie.idx", "# VobSub index file, v7\n"}, {"x/Movie.sub", QByteArray(64, 'S')},
                                                    {"notes.txt", "n"}}));
  Server.Serve(QStringLiteral("/3.rtf"), QByteArrayLiteral("plain"));
  // "/4.smi" is listed here but has no Serve call, which makes it the file that can't be opened.
  Server.Serve(QStringLiteral("/zboard/search10.php?kw=documentary%20part"),
               BoardPage({{QStringLiteral("Documentary"),
                           {Server.Url("/1.smi"), Server.Url("/2.zip"), Server.Url("/3.rtf"), Server.Url("/4.smi")}}}));
  auto form = Open(4);
  // A SAMI file is loaded; the window stays.
  Select(*form, 0);
  form->Button1->click();
  // The host is given the address itself, not a downloaded copy.
  ASSERT_EQ(Host.Reopened, QStringList{Server.Url("/1.smi")});
  EXPECT_TRUE(form->isVisible());
  // A listed file that is not there any more.
  Select(*form, 3);
  form->Button1->click();
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.back(), Server.Url("/4.smi") + QStringLiteral("\rTavrel 목록에는 존재 하지만 파일을 열 수 없습니다!"));
  // An archive: the chosen ".sub" and its ".idx" are extracted and the ".sub" loaded.
  TModalDialog<TCompressedSubListForm>::SetModalHandler([](TCompressedSubListForm& list) {
    // All entries are offered, even "notes.txt". Returning 1 equals QDialog::Accepted.
    EXPECT_EQ(list.ListBox1->count(), 3);
    list.ListBox1->setCurrentRow(1);
    return 1;
  });
  Select(*form, 1);
  form->Button1->click();
  // The SAMI file gave the first entry and the archive the second, so the size of 2 also shows
  // that the missing "/4.smi" never reached the host.
  ASSERT_EQ(Host.Reopened.size(), 2);
  // Only the end of the path is compared, because the extraction folder isn't known to the test.
  EXPECT_TRUE(Host.Reopened[1].endsWith(QStringLiteral("/Movie.sub")));
  EXPECT_FALSE(QFile::exists(Host.Reopened[1])) << "the extracted files go afterwards";
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // Another file: the message, then the save dialog, then the window closes.
  form->setResult(0);
  QString proposed;
  TSaveDialog::SetHandler([&](TSaveDialog& d) {
    // The proposal has to be copied before the next line replaces it with the name the user would
    // choose.
    proposed = d.FileName;
    d.FileName = Dir.filePath(QStringLiteral("saved.rtf"));
    return true;
  });
  Select(*form, 2);
  form->Button1->click();
  EXPECT_TRUE(Messages.back().contains(QStringLiteral("Zuv에서 지원하는 자막이 아닙니다")));
  // The name comes from the playing media and the extension from the found file:
  // "Documentary_Part" and ".rtf".
  EXPECT_EQ(proposed, Dir.filePath(QStringLiteral("Documentary_Part.rtf")));
  QFile saved(Dir.filePath(QStringLiteral("saved.rtf")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArrayLiteral("plain"));
  // The result was reset to 0 before this step, so Accepted can't be left over from the archive.
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(CaptionSearchTest, TheTranslationPageRunsAJobToItsFile) {
  // The ticket in this answer is part of the next two paths: "A1" leads to query/A1 and then
  // download/A1. The first query already reports completion.
  Server.Serve(QStringLiteral("/subtitle/upload"), QByteArrayLiteral("{\"ticket\":\"A1\"}"));
  Server.Serve(QStringLiteral("/subtitle/query/A1"), QByteArrayLiteral("{\"status\":\"completed\"}"));
  Server.Serve(QStringLiteral("/subtitle/download/A1"), QByteArrayLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n"));
  const QString source = Dir.filePath(QStringLiteral("movie.smi"));
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<SAMI>");
  f.close();
  auto form = std::make_unique<TCaptionSearchForm>(nullptr);
  // Chosen before show(), which is expected to open the window on this page.
  form->FFormShowTabSheetIndex = 2;
  form->show();
  EXPECT_EQ(form->PageControl1->currentIndex(), 2);
  form->SFT_ComboBox_SLang->setCurrentIndex(0);
  form->SFT_ComboBox_TLang->setCurrentIndex(1);
  QString proposed;
  TSaveDialog::SetHandler([&](TSaveDialog& d) {
    proposed = d.FileName;
    d.FileName = Dir.filePath(QStringLiteral("result.srt"));
    return true;
  });
  form->SFT_Edit_SubtitleFileSearch->setText(source);
  // No wait follows, so the whole job, from upload to the saved file, has to be over when click()
  // returns.
  form->SFT_Button_Upload->click();
  // The proposal is the full source name, the target language and the new extension: "movie.smi",
  // "_en", ".srt".
  EXPECT_EQ(proposed, QStringLiteral("movie.smi_en.srt"));
  EXPECT_TRUE(form->Memo_Msg->toPlainText().contains(QStringLiteral("Download Success!"))) << form->Memo_Msg->toPlainText().toStdString();
  EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("result.srt"))));
  // The refusal test below depends on this too, as click() does nothing on a disabled button.
  EXPECT_TRUE(form->SFT_Button_Upload->isEnabled());
  // The uploaded copy is gone; an unsupported kind is refused before anything is sent.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("RerudozaTemp-*")}, QDir::Dirs).isEmpty());
  // The count so far is only a baseline; an equal count after the second click proves that no
  // request went out.
  const std::size_t sent = Server.Requests().size();
  const QString other = Dir.filePath(QStringLiteral("movie.txt"));
  // The content is the same as before, so the extension alone causes the refusal.
  QFile::copy(source, other);
  form->SFT_Edit_SubtitleFileSearch->setText(other);
  form->SFT_Button_Upload->click();
  EXPECT_EQ(Messages.back(), QStringLiteral("\".txt\" Not supported"));
  EXPECT_EQ(Server.Requests().size(), sent);
}

}  // namespace
