// The commands that open tool windows or press another window's buttons: the pan & scan preset
// editor, the file information window, the web-search bar and window, the playlist's buttons.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>
#include "foundation/options/OptionKeys.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "pipeline/diagnostics/FileInfoForm.h"
#include "player/ui/window/EssFileMagForm.h"
#include "player/ui/window/TPWriteForm.h"
#include "capture/TPWriteFilter.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "foundation/language/MessageTexts.h"
#include <QTreeWidget>
#include <dlfcn.h>
#include "player/ui/window/PanScanPresetForm.h"
#include "player/ui/window/WebSearchForms.h"
#include "controls/WebBrowser.h"
#include <QTextBrowser>

namespace {
// Opens tool windows through menu items and command ids, works their controls as a user would, and
// checks the result in the window, the main form, the settings store or the playlist. Modal
// windows are driven by handlers that act on the form and return a result in place of the user;
// the other windows are reached through their global form pointers. The fixture's helpers run the
// preset editor this way and read back the keys it stored.
class ToolWindowCommandsTest : public PlaybackTest {
 protected:
  static QString PresetKey() { return IdentityKeyPath() + QStringLiteral("\\PanScanList"); }
  // The names are sorted as text, so the result does not depend on the order the store gives them
  // in. With more than ten presets "10" would come before "2".
  static QStringList StoredPresetKeys() {
    TStoreKeyBlock key(PresetKey(), false);
    QStringList names;
    if (key.Open()) SettingsStore->GetKeyNames(names);
    names.sort();
    return names;
  }
  // Runs the editor with the user's actions.
  static void Edit(const std::function<void(TPanScanPresetForm&)>& actions) {
    // The handler holds a reference to actions, which lives only as long as this call. That is why
    // it is replaced before returning by one that captures nothing.
    TPanScanPresetForm::SetModalHandler([&](TPanScanPresetForm& form) {
      actions(form);
      return 2;
    });
    MainForm->MenuItem(QStringLiteral("N31"))->Click();
    TPanScanPresetForm::SetModalHandler([](TPanScanPresetForm&) { return 2; });
  }
  static QStringList Names(const std::vector<TPanScanPreset>& list) {
    QStringList out;
    for (const TPanScanPreset& p : list) out << p.name;
    return out;
  }
};
}  // namespace

TEST_F(ToolWindowCommandsTest, ThePresetEditorRewritesTheListInItsOrder) {
  // A preset's numbers are x, y, width and height, while the spin boxes go x, width, y, height.
  // For B the box at index 1 therefore shows 7, not 6.
  WritePanScanPresets(PresetKey(), {{QStringLiteral("A"), 1, 2, 3, 4}, {QStringLiteral("B"), 5, 6, 7, 8},
                                    {QStringLiteral("C"), 0, -10, 0, 20}});
  Edit([](TPanScanPresetForm& form) {
    ASSERT_EQ(Names(form.Presets()), (QStringList{"A", "B", "C"}));
    form.SelectPreset(1);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("B"));
    // SpinEdit1 x, 2 width, 3 y, 4 height.
    EXPECT_EQ(form.SpinEdits[0]->value(), 5);
    EXPECT_EQ(form.SpinEdits[1]->value(), 7);
    form.DeletePreset();
    EXPECT_EQ(form.ListBox1->currentRow(), 1);  // the same place: now C
    // The deletion left C selected in row 1, so moving up by one gives the order C, A.
    form.MovePreset(-1);                        // C above A
    // A new preset goes to the end and becomes the selected one, so the name and the y value set
    // next belong to it and not to C.
    form.AddPreset();
    form.Edit1->setText(QStringLiteral("Mine"));
    form.SpinEdits[2]->setValue(-9);
  });
  // The keys are numbered by position from 0 without gaps, even though B was deleted from the
  // middle.
  EXPECT_EQ(StoredPresetKeys(), (QStringList{"0", "1", "2"}));
  const std::vector<TPanScanPreset> stored = ReadPanScanPresets(PresetKey());
  ASSERT_EQ(Names(stored), (QStringList{"C", "A", "Mine"}));
  EXPECT_EQ(stored[0], (TPanScanPreset{QStringLiteral("C"), 0, -10, 0, 20}));
  EXPECT_EQ(stored[2], (TPanScanPreset{QStringLiteral("Mine"), 0, -9, 0, 0}));
  // The preset menu lists what the editor wrote.
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("PanScanPresetMenu"));
  // Three items stand ahead of the presets, so the three presets take the positions 3 to 5.
  ASSERT_EQ(menu->Count(), 6);
  EXPECT_EQ(menu->Items(3)->Caption, QStringLiteral("C"));
  EXPECT_EQ(menu->Items(5)->Caption, QStringLiteral("Mine"));
  // An emptied list leaves its key, empty.
  Edit([](TPanScanPresetForm& form) {
    // Removes the first row again and again; the list gets one shorter each time, which ends the
    // loop.
    while (!form.Presets().empty()) {
      form.SelectPreset(0);
      form.DeletePreset();
    }
  });
  EXPECT_TRUE(StoredPresetKeys().isEmpty());
  EXPECT_TRUE(SettingsStore->KeyExists(PresetKey()));
}

TEST_F(ToolWindowCommandsTest, ThePresetEditorAppliesAndReadsTheOffsetsInForce) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([this] { return Running(); }, 15000));
  Edit([](TPanScanPresetForm& form) {
    form.AddPreset();
    form.SpinEdits[0]->setValue(-5);   // x
    form.SpinEdits[1]->setValue(10);   // width
    form.SpinEdits[2]->setValue(-15);  // y
    form.SpinEdits[3]->setValue(30);   // height
    form.ApplyButton->click();
    EXPECT_EQ(MainForm->FPanDx, -5);
    EXPECT_EQ(MainForm->FPanDy, -15);
    EXPECT_EQ(MainForm->FPanDw, 10);
    EXPECT_EQ(MainForm->FPanDh, 30);
    // Reset clears only the editor's fields. The offsets applied before stay in force, which is
    // why the next button can read -15 and 10 back.
    form.ResetButton->click();
    EXPECT_EQ(form.SpinEdits[3]->value(), 0);
    form.CurrentButton->click();
    EXPECT_EQ(form.SpinEdits[2]->value(), -15);
    EXPECT_EQ(form.SpinEdits[1]->value(), 10);
  });
}

// The tree shows the library's analysis; the copy indents a parameter by six blanks; a second
// click closes the window. A repeated name still opens its own entry.
TEST_F(ToolWindowCommandsTest, TheFileInformationWindowShowsTheAnalysis) {
  const QString a = Fixture("h264-aac.mp4"), b = Fixture("gop25.mp4");
  Play({b, a});
  ASSERT_TRUE(WaitFor([this] { return Running(); }, 15000));
  MainForm->MenuItem(QStringLiteral("FileInfoMenu"))->Click();
  ASSERT_NE(FileInfoForm, nullptr);
  EXPECT_TRUE(FileInfoForm->isVisible());
  EXPECT_EQ(FileInfoForm->TntComboBox1->itemText(0), QStringLiteral("[Current File]"));
  // The entry for the current file comes first, followed by the two files of the playlist.
  EXPECT_EQ(FileInfoForm->TntComboBox1->count(), 3);
  QTreeWidget* tree = FileInfoForm->TntTreeView1;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  // b was given first and is the one playing, so the tree opens on it.
  EXPECT_EQ(tree->topLevelItem(0)->text(0), b);
  QStringList headings;
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) headings << tree->topLevelItem(0)->child(i)->text(0);
  EXPECT_TRUE(headings.contains(QStringLiteral("Video #1"))) << headings.join(u',').toStdString();
  FileInfoForm->TntButton3->click();
  // The copied text ends its lines with CR LF. The first line is the path, the next a heading
  // behind three blanks, then a parameter behind six; testing the character after the blanks rules
  // out a deeper indent.
  const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 3);
  EXPECT_EQ(lines[0], b);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("   ")) && lines[1][3] != u' ');
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("      ")) && lines[2][6] != u' ');
  MainForm->MenuItem(QStringLiteral("FileInfoMenu"))->Click();
  EXPECT_EQ(FileInfoForm, nullptr);
  // Lets the events queued by the close run before the window is opened again.
  PumpFor(30);
  // From the playlist: the entry's own file, also when its name repeats.
  const QString copy = QDir(QDir::tempPath()).filePath(QStringLiteral("dup-%1/h264-aac.mp4").arg(QCoreApplication::applicationPid()));
  QDir().mkpath(QFileInfo(copy).path());
  QFile::remove(copy);
  // The copy has the content of b under the file name of a, in another folder, so only the full
  // path tells it from the entry already listed.
  ASSERT_TRUE(QFile::copy(b, copy));
  PlayListForm->AddFileToList(copy, QString(), -1, 0);
  // The copy is the third entry, at index 2 counted from 0. The tree must show its path, not that
  // of the earlier entry with the same name.
  MainForm->ToggleFileInfo(2);
  ASSERT_NE(FileInfoForm, nullptr);
  EXPECT_EQ(FileInfoForm->TntComboBox1->count(), 3);
  EXPECT_EQ(FileInfoForm->TntTreeView1->topLevelItem(0)->text(0), copy);
  FileInfoForm->close();
  QDir(QFileInfo(copy).path()).removeRecursively();
}

// The bar's search shows its address in the search window; the window closes by its command.
TEST_F(ToolWindowCommandsTest, TheWebSearchBarSearchesInTheSearchWindow) {
  MainForm->ProcessSkinButtionMsg(2360320, 0, nullptr);
  ASSERT_NE(WebSearchPanelForm, nullptr);
  EXPECT_TRUE(WebSearchPanelForm->isVisible());
  // The text holds a blank and an ampersand, which have to arrive as %20 and %26. A bare ampersand
  // would end the search term and begin another parameter.
  WebSearchPanelForm->SearchEdit->setText(QStringLiteral("a b&c"));
  WebSearchPanelForm->SiteBox->setCurrentIndex(0);
  WebSearchPanelForm->Search();
  ASSERT_TRUE(WaitFor([] { return WebSearchForm && WebSearchForm->isVisible(); }, 2000));
  EXPECT_EQ(WebSearchForm->Address(), WebSearchPanelForm->FSearchUrl);
  EXPECT_TRUE(WebSearchForm->Address().endsWith(QStringLiteral("a%20b%26c"))) << WebSearchForm->Address().toStdString();
  EXPECT_TRUE(WebSearchForm->Page()->View()->toHtml().contains(QStringLiteral("a%20b%26c")));
  // While the window shows, the bar's command brings the window forward instead.
  MainForm->ProcessSkinButtionMsg(2360320, 0, nullptr);
  EXPECT_TRUE(WebSearchPanelForm->isVisible());
  MainForm->ProcessSkinButtionMsg(2360576, 0, nullptr);
  EXPECT_FALSE(WebSearchForm->isVisible());
  // With the search window hidden, the command that opened the bar closes it.
  MainForm->ProcessSkinButtionMsg(2360320, 0, nullptr);
  EXPECT_FALSE(WebSearchPanelForm->isVisible());
}

// The playlist's buttons by their command ids.
TEST_F(ToolWindowCommandsTest, PlaylistButtonCommandsPressTheButtons) {
  const QString a = Fixture("h264-aac.mp4"), b = Fixture("gop25.mp4");
  for (const QString& f : {a, b}) PlayListForm->AddFileToList(f, QString(), -1, 0);
  // The row is made both current and selected before the button commands act on it.
  PlayListForm->OldPlayList->SetItemIndex(0);
  PlayListForm->OldPlayList->SetSelected(0, true);
  MainForm->ProcessSkinButtionMsg(406, 0, nullptr);  // down
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 2);
  EXPECT_EQ(PlayListForm->FPlayList->Get(1), a);
  // The selection went down with a, so the deletion takes a from row 1 and leaves b.
  MainForm->ProcessSkinButtionMsg(1172, 0, nullptr);  // delete the selected row
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 1);
  EXPECT_EQ(PlayListForm->FPlayList->Get(0), b);
  // The window is shown first, or the check that it was closed would prove nothing.
  PlayListForm->show();
  MainForm->ProcessSkinButtionMsg(414, 0, nullptr);  // close
  EXPECT_FALSE(PlayListForm->isVisible());
}

// The essential-files window lists each run-time library with its state as the loader sees it.
TEST_F(ToolWindowCommandsTest, TheEssentialFilesWindowShowsWhatTheSystemHas) {
  int rows = -1;
  QString mediaInfoState, mediaInfoPlace;
  // Copies what the test needs out of the form while it exists. Column 0 is the file name, column
  // 2 its state and column 3 its place.
  TEssFileMagForm::SetModalHandler([&](TEssFileMagForm& form) {
    rows = form.FileList->topLevelItemCount();
    for (int i = 0; i < rows; ++i) {
      const QTreeWidgetItem* item = form.FileList->topLevelItem(i);
      if (item->text(0) == QStringLiteral("libmediainfo.so.0")) {
        mediaInfoState = item->text(2);
        mediaInfoPlace = item->text(3);
      }
    }
    return 2;
  });
  MainForm->MenuItem(QStringLiteral("ESSFileMagMenu"))->Click();
  TEssFileMagForm::SetModalHandler(nullptr);
  const std::vector<TEssentialFile> files = FindEssentialFiles();
  EXPECT_EQ(rows, int(files.size()));
  // The file-information library is one the installer puts on every machine.
  EXPECT_EQ(mediaInfoState, EssFileStateStr[1]);
  EXPECT_TRUE(QFileInfo(mediaInfoPlace).isAbsolute() && QFileInfo::exists(mediaInfoPlace)) << mediaInfoPlace.toStdString();
  for (const TEssentialFile& f : files) {
    // Asks the loader directly and compares the answer with the list. A name with a slash is not
    // tried, so it is expected as not found, and libcodec.so is left out of the comparison.
    void* handle = f.File.contains(u'/') || f.File == QStringLiteral("libcodec.so") ? nullptr : dlopen(f.File.toLocal8Bit().constData(), RTLD_LAZY);
    if (f.File != QStringLiteral("libcodec.so")) EXPECT_EQ(f.Found, handle != nullptr) << f.File.toStdString();
    // Gives back the reference dlopen took, so the check does not keep the library loaded.
    if (handle) dlclose(handle);
  }
}

// The recorder item shows only with a recorder in the graph; its window starts and stops the
// recorder's file, and closing the medium ends a recording.
TEST_F(ToolWindowCommandsTest, TheStreamRecorderWindowRecordsThroughTheGraphsRecorder) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([this] { return Running(); }, 15000));
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("PPS1"))->Visible) << "no recorder in a file's graph";

  auto* recorder = new TTPWriteFilter(CLSID_TPWriteFilter, QStringLiteral("PS/TP Writer"));
  // Holds a reference for the whole test, since the form gets only a bare pointer through its
  // callback.
  ComPtr<IBaseFilter> held(static_cast<IBaseFilter*>(recorder));
  TTPWriteFilter* present = nullptr;
  // The form asks the callback for the recorder, so changing present later acts as a recorder
  // appearing in the graph.
  TTPWriteForm form(MainForm, [&] { return present; });
  EXPECT_FALSE(form.StartButton->isEnabled());
  EXPECT_EQ(form.StateLabel->text(), TPWriteStateStr[0]);
  present = recorder;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tv.ts"));
  form.FileEdit->setText(file);
  // The start button was disabled while there was no recorder, and a click on a disabled button
  // does nothing. The state has to be refreshed first.
  form.ShowState();
  form.StartButton->click();
  EXPECT_TRUE(recorder->Recording());
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(form.StopButton->isEnabled());
  EXPECT_FALSE(form.FileEdit->isEnabled());
  form.StopButton->click();
  EXPECT_FALSE(recorder->Recording());
  EXPECT_EQ(form.StateLabel->text(), TPWriteStateStr[1]);
  EXPECT_NE(form.FileEdit->text(), file) << "the next recording gets a new name";
  // A medium closing while the window shows ends the recording.
  form.FileEdit->setText(file);
  form.StartButton->click();
  form.show();
  ASSERT_TRUE(recorder->Recording());
  MainForm->MenuItem(QStringLiteral("CloseMenu"))->Click();
  EXPECT_FALSE(recorder->Recording());
}
