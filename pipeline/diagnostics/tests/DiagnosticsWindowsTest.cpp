// The report windows offscreen: the graph result and error windows, the filter inspector and the
// file information window.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include "pipeline/diagnostics/AdvFilterInfo.h"
#include "pipeline/diagnostics/FileErrorInfo.h"
#include "pipeline/diagnostics/FileInfoForm.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "pipeline/diagnostics/MediaInfoDll.h"
#include "pipeline/diagnostics/tests/DiagnosticsTestSupport.h"
#include "pipeline/diagnostics/tests/TestPages.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/dshow/MediaGuids.h"

namespace {

using DiagnosticsWindows = DiagnosticsWindowTest;

TEST_F(DiagnosticsWindows, GraphResultWithoutDeadEnds) {
  int shown = 0;
  // Runs in place of the modal loop, so ReportGraphBuilder returns without a user. The comma
  // expression counts the call and hands back 2 as the window's result.
  TGraphResultForm::SetModalHandler([&](TGraphResultForm&) { return ++shown, 2; });
  {
    // Nothing to list and no file: an empty, disabled list, no heading and an empty report.
    TGraphResultForm form(nullptr);
    form.ReportGraphBuilder(nullptr, FDir.filePath(QStringLiteral("missing.avi")));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form.ComboBox1->isEnabled());
    EXPECT_TRUE(form.Label2->isHidden());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  }
  {
    // A file nothing could read: its bytes, then the playback information.
    const QString file = FDir.filePath(QStringLiteral("junk.dat"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    // Closing flushes the four bytes to disk before the report reads the file by name.
    f.close();
    TGraphResultForm form(nullptr);
    form.ReportGraphBuilder(nullptr, file);
    const QStringList lines = form.Memo1->toPlainText().split(u'\n');
    EXPECT_EQ(lines[1], QStringLiteral("BINARY INFO"));
    // R, I, F, F are 52 49 46 46. The file ends there, so the 00 after them shows that the dump
    // goes on with zeros past the end of a short file.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral(" 52 49 46 46 00")));
    // The line comes from the recording host's PlaybackInfoLines and must close the report.
    EXPECT_EQ(lines.last(), QStringLiteral("playback line"));
    form.TntButton1->click();
    EXPECT_EQ(Host.Calls, QStringList({QStringLiteral("essential files")}));
  }
  // The handler holds a reference to the local counter, so it is taken off before the counter goes
  // out of scope.
  TGraphResultForm::SetModalHandler(nullptr);
}

TEST_F(DiagnosticsWindows, TheErrorPageShowsTextOnly) {
  TErrorInfoForm form(nullptr);
  form.resize(400, 300);
  form.SetHTMLString(QString());
  // Even an empty text must create the browser; the checks below dereference it.
  ASSERT_TRUE(form.FBrowser);
  EXPECT_TRUE(form.FBrowser->toPlainText().isEmpty());
  EXPECT_TRUE(form.Panel1->isHidden());
  EXPECT_EQ(form.FBrowser->objectName(), QStringLiteral("ErrorInfo"));
  EXPECT_EQ(form.FBrowser->geometry(), form.rect());
  // A link is not followed and nothing is fetched for the page.
  form.SetHTMLString(QStringLiteral("<p>Cannot play <a href=\"https://example.invalid/\">this</a></p>"
                                    "<img src=\"file:///etc/passwd\">"));
  // Only the start is compared, since the image follows the text.
  EXPECT_TRUE(form.FBrowser->toPlainText().startsWith(QStringLiteral("Cannot play this")));
  EXPECT_FALSE(form.FBrowser->openLinks());
  EXPECT_FALSE(form.FBrowser->openExternalLinks());
  // Asked directly, the browser must answer with an invalid QVariant, even for a local file.
  EXPECT_FALSE(form.FBrowser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd"))).isValid());
}

// A small graph: Source's output is linked to Decoder's input, Decoder's output stays open and
// Lonely has no pins. Source gets no class id, so reports show it with a zero GUID. The input pin
// offers a single media type, the one the report enumerates as number 0.
struct TInspected {
  fake::Filter source{QStringLiteral("Source")}, decoder{QStringLiteral("Decoder"), "{5A1D0000-0000-4000-8000-0000000000DE}"_guid},
      lonely{QStringLiteral("Lonely")};
  TInspected() {
    fake::Pin* out = source.AddPin(PINDIR_OUTPUT, QStringLiteral("Video"));
    fake::Pin* in = decoder.AddPin(PINDIR_INPUT, QStringLiteral("In"));
    decoder.AddPin(PINDIR_OUTPUT, QStringLiteral("Out"));
    AM_MEDIA_TYPE mt{};
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_YV12;
    in->types = {mt};
    fake::Link(out, in);
  }
};

TEST_F(DiagnosticsWindows, TheInspectorReportsPinsAndHostsPages) {
  // Declared before the window, so the filters outlive it: the window is deleted by the last line
  // of the test.
  TInspected g;
  auto* form = new TAdvFilterInfoForm(nullptr);
  QTreeWidgetItem* decoder = form->AddFilterNode(QStringLiteral("Decoder"), &g.decoder);
  form->AddFilterNode(QStringLiteral("Lonely"), &g.lonely);
  ComPtr<IPropertyPage> page = MakeComObject<IPropertyPage, testpages::TTestPage<1>>();
  form->AddPageNode(decoder, QStringLiteral("General"), page.Get());
  form->resize(640, 460);
  form->show();

  form->TreeView1->setCurrentItem(decoder);
  EXPECT_EQ(form->CaptionBar1->text(), QStringLiteral("Decoder"));
  EXPECT_TRUE(form->Memo1->isVisible());
  ASSERT_EQ(form->TntComboBox1->count(), 2);
  EXPECT_EQ(form->TntComboBox1->itemText(0), InputPinInfo + QStringLiteral(" In"));
  EXPECT_EQ(form->TntComboBox1->itemText(1), OutputPinInfo + QStringLiteral(" Out"));
  const QStringList report = form->TntMemo1->toPlainText().split(u'\n');
  // Stops the test before report[8] could be read out of range.
  ASSERT_GE(report.size(), 9);
  EXPECT_EQ(report[0], QString(41, u'='));
  EXPECT_EQ(report[1], QStringLiteral("Connected Pin/Filter"));
  EXPECT_EQ(report[3], QStringLiteral("Pin: Video"));
  // The input pin is chosen first, so the report is about its peer, the Video pin of Source.
  EXPECT_EQ(report[4], QStringLiteral("Filter: Source({00000000-0000-0000-0000-000000000000})"));
  EXPECT_EQ(report[8], QStringLiteral("Enum Media Type 0"));
  // The first GUID field is the FOURCC read as a little-endian number: Y, V, 1, 2 are 59 56 31 32,
  // which makes 32315659.
  EXPECT_TRUE(report.contains(QStringLiteral("subtype: MEDIASUBTYPE_YV12({32315659-0000-0010-8000-00AA00389B71})")));

  // A filter without pins: an empty list, the report as it was.
  form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(1));
  EXPECT_EQ(form->TntComboBox1->count(), 0);
  EXPECT_EQ(form->TntMemo1->toPlainText().split(u'\n'), report);

  // A page: shown in the window instead of the report; its change enables Apply.
  testpages::PageLog().clear();
  // The log was emptied just before, so the activation found in it comes from this selection.
  form->TreeView1->setCurrentItem(decoder->child(0));
  EXPECT_TRUE(testpages::PageLog().contains(QStringLiteral("General activate")));
  EXPECT_FALSE(form->Memo1->isVisible());
  EXPECT_EQ(form->FOldPage.Get(), page.Get());
  EXPECT_FALSE(form->Button3->isEnabled());
  // The page tells its site that it changed; the button was still disabled one line earlier, so
  // this report is what enables it.
  static_cast<testpages::TTestPage<1>*>(page.Get())->Touch();
  EXPECT_TRUE(form->Button3->isEnabled());
  form->Button1->click();
  EXPECT_TRUE(testpages::PageLog().contains(QStringLiteral("General apply")));
  EXPECT_TRUE(testpages::PageLog().contains(QStringLiteral("General deactivate")));
  // The window deletes itself through a deferred delete. No event loop runs here, so the event has
  // to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DiagnosticsWindows, FileInformationListsEveryEntryAndCopiesTheTree) {
  Host.Entries = {QStringLiteral("/a/one.mp4"), QStringLiteral("/b/one.mp4"), QStringLiteral("/c/two.mkv")};
  auto* form = new TFileInfoForm(nullptr);
  form->Fill(0, Host.Entries, QString());
  // One row for the current file and one for each of the three entries; the two one.mp4 are both
  // kept, as they lie in different directories.
  ASSERT_EQ(form->TntComboBox1->count(), 4);
  EXPECT_EQ(form->TntComboBox1->itemText(0), QStringLiteral("[Current File]"));
  EXPECT_EQ(form->TntComboBox1->itemText(2), QStringLiteral("one.mp4"));
  form->Fill(3, Host.Entries, QString());
  // The number given to Fill is not the row: 3 leaves row 2 current.
  EXPECT_EQ(form->TntComboBox1->currentIndex(), 2);

  // Without the library only this part is left out; the closing checks below still run.
  if (MediaInfoDll().Loaded()) {
    const QString wav = FDir.filePath(QStringLiteral("tone.wav"));
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A minimal PCM wave file: 8 kHz mono, 16 samples.
    const QByteArray data(32, '\0');
    QByteArray h("RIFF");
    // Copies the value in the machine's own byte order, which is what the RIFF fields need on a
    // little-endian machine.
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows it: 36 header bytes and 32 of data make 68, in a file of
    // 76. A sample takes 2 bytes, so 8000 samples a second give 16000 bytes, and 16 samples give
    // the 32.
    h += u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16) +
         "data" + u32(data.size()) + data;
    f.write(h);
    f.close();
    // An address is analysed from the reader's cache, under its own name.
    Host.CacheFile = wav;
    form->AnalisisFile(QStringLiteral("http://example.invalid/tone.wav"));
    ASSERT_EQ(form->TntTreeView1->topLevelItemCount(), 1);
    // The root carries the address asked for, not the path of the cached file that was read.
    EXPECT_EQ(form->TntTreeView1->topLevelItem(0)->text(0), QStringLiteral("http://example.invalid/tone.wav"));
    form->TntButton3->click();
    const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_GT(copied.size(), 3);
    EXPECT_EQ(copied[0], QStringLiteral("http://example.invalid/tone.wav"));
    EXPECT_EQ(copied[1], QStringLiteral("   General"));
    // Each level is indented by three more spaces: none for the root, 3 for a section, 6 for a
    // parameter. The character at index 6 must not be a space, which rules out a deeper indent.
    EXPECT_TRUE(copied[2].startsWith(QStringLiteral("      ")) && copied[2][6] != u' ');
  }
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The global pointer must be null again once the window is deleted.
  EXPECT_FALSE(FileInfoForm);
}

}  // namespace
