// The open dialog's button row: the shortcut menu and its keys, adding the file and the folder
// shown, jumping to a shortcut, and the folder and seamless buttons handing over to the player.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include "controls/dialogs/ToolDialogHost.h"
#include "controls/dialogs/WideOpenDialog.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/tests/SettingsTestSupport.h"

namespace {

// Stands in for the player and records instead of acting. Three overrides append a line to Calls
// in the order they run, and the rest do nothing or return empty values. Comparing the whole list
// therefore also shows that no further recorded call was made.
class TOpenHost : public TToolDialogHost {
 public:
  QWidget* MainWindowWidget() override { return nullptr; }
  void LoadLanguage(QObject*) override {}
  void PlayMenuCommand(int) override {}
  TRepeatState RepeatState() const override { return {}; }
  TPlaybackClock PlaybackClock() override { return {}; }
  void SeekPos(std::int64_t, bool, int) override {}
  void SeekExact(std::int64_t) override {}
  void PlayPause() override {}
  void StepFrame() override {}
  TCustomIniFile* BookmarkIni() override { return nullptr; }
  void BookmarkChanged() override {}
  QString CurrentMediaFile() const override { return {}; }
  void AddBookmark() override {}
  void OpenBookmarkFile(const QString&, int) override {}
  void ShowDirectGoSettings() override { Calls << QStringLiteral("settings"); }
  void ScanFolderIntoPlaylist(const QString& folder, bool sub, bool replace) override {
    // The two flags are written as 0 or 1, so sub false with replace true ends in "0 1".
    Calls << QStringLiteral("scan %1 %2 %3").arg(folder).arg(sub).arg(replace);
  }
  void OpenSeamless(const QString& file) override { Calls << QStringLiteral("seamless ") + file; }
  QStringList Calls;
};

// Members are destroyed in reverse order, so Open and Dialog go before the temporary folder they
// show and before Host.
class WideOpenDialogTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureDialogApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    ToolDialogHost = &Host;
    ASSERT_TRUE(Media.isValid());
    QDir(Media.path()).mkpath(QStringLiteral("films"));
    QFile f(Media.path() + QStringLiteral("/films/a.mp4"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Box() looks up a child widget of Qt's own dialog, which a native platform dialog does not
    // offer.
    Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog.setDirectory(Media.path());
    Open.AddButtonRow(Dialog);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture and would dangle in the next test if
    // it were left set.
    ToolDialogHost = nullptr;
    SettingsTest::TearDown();
  }
  QLineEdit* Box() { return Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
  // Reads back the value names under the dialog's key. A shortcut's path is the name and its title
  // the value; the list stays empty if the key does not open.
  QStringList Shortcuts() {
    QStringList names;
    TStoreKeyBlock key(Open.RegKey, false);
    if (key.Open()) SettingsStore->GetValueNames(names);
    return names;
  }
  TOpenHost Host;
  QTemporaryDir Media;
  QFileDialog Dialog;
  TWideOpenDialog Open;
};

TEST_F(WideOpenDialogTest, TheRowHoldsItsButtonsAndTheMenuItsFixedEntries) {
  EXPECT_EQ(Open.FPanel->objectName(), QStringLiteral("clientPanel"));
  EXPECT_TRUE(Open.FButton1->isHidden());
  EXPECT_EQ(Open.FButton2->geometry(), QRect(10, 8, 90, 25));
  EXPECT_EQ(Open.FButton3->x(), 105);
  EXPECT_EQ(Open.FButton4->x(), 240);
  EXPECT_EQ(Open.Fbutton5->x(), 475);
  const QList<QAction*> fixed = Open.FMenu2->actions();
  ASSERT_EQ(fixed.size(), 4);
  // These are the codes DirectGoEntry takes: -2 adds the typed file, -1 the folder shown, -3 opens
  // the settings. Being negative, they cannot clash with shortcut indexes, which count from 0.
  EXPECT_EQ(fixed[0]->data().toInt(), -2);
  EXPECT_EQ(fixed[1]->data().toInt(), -1);
  EXPECT_EQ(fixed[2]->data().toInt(), -3);
  EXPECT_TRUE(fixed[3]->isSeparator());
}

TEST_F(WideOpenDialogTest, ShortcutsAreAddedListedAndGoneTo) {
  // The folder shown and a typed file become shortcuts (the integer 0: no title).
  Open.DirectGoEntry(-1);
  // The name is typed before the folder changes, so the shortcut has to join it to the folder
  // shown at the time of the call, giving films/a.mp4.
  Box()->setText(QStringLiteral("a.mp4"));
  Dialog.setDirectory(Media.path() + QStringLiteral("/films"));
  Open.DirectGoEntry(-2);
  const QString folder = QDir::toNativeSeparators(Media.path());
  const QString file = Media.path() + QStringLiteral("/films/a.mp4");
  EXPECT_EQ(Shortcuts(), (QStringList{folder, file}));
  {
    TStoreKeyBlock key(Open.RegKey, true);
    ASSERT_TRUE(key.Open());
    // Written straight to the store, past the dialog: a titled entry whose path does not exist.
    SettingsStore->WriteString(QStringLiteral("/gone/away"), QStringLiteral("Lost"));
  }
  Open.DirectGoClick();
  QList<QAction*> actions = Open.FMenu2->actions();
  // Four fixed entries plus the folder, the file and the missing path.
  ASSERT_EQ(actions.size(), 7);
  // Without a title the last part of the path is the text; the number after the ampersand is the
  // menu key and counts from 1, while DirectGoEntry counts from 0.
  EXPECT_EQ(actions[4]->text(), QStringLiteral("&1 - ") + QFileInfo(folder).fileName());
  EXPECT_EQ(actions[5]->text(), QStringLiteral("&2 - a.mp4"));
  EXPECT_EQ(actions[6]->text(), QStringLiteral("&3 - Lost"));
  EXPECT_EQ(actions[6]->toolTip(), QStringLiteral("/gone/away"));
  // The menu is made again on every click, not added to.
  Open.DirectGoClick();
  EXPECT_EQ(Open.FMenu2->actions().size(), 7);
  // A file's shortcut shows its folder with the file in the box; a missing one does nothing.
  Dialog.setDirectory(Media.path());
  // Some other text, so that a.mp4 in the box after the jump can only come from the shortcut.
  Box()->setText(QStringLiteral("typed"));
  Open.DirectGoEntry(1);
  EXPECT_EQ(QDir(Dialog.directory()).absolutePath(), Media.path() + QStringLiteral("/films"));
  EXPECT_EQ(Box()->text(), QStringLiteral("a.mp4"));
  Open.DirectGoEntry(0);
  EXPECT_EQ(QDir(Dialog.directory()).absolutePath(), Media.path());
  EXPECT_EQ(Box()->text(), QStringLiteral("a.mp4")) << "a folder keeps what the box held";
  Open.DirectGoEntry(2);
  EXPECT_EQ(QDir(Dialog.directory()).absolutePath(), Media.path());
  Open.DirectGoEntry(-3);
  // One entry in the list also means that adding shortcuts and jumping to them went without any
  // scan or seamless call.
  EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("settings")});
}

TEST_F(WideOpenDialogTest, FolderAndSeamlessButtonsCloseTheDialogAndHandOver) {
  Dialog.setDirectory(Media.path() + QStringLiteral("/films"));
  Open.FButton3->click();
  // The two scans differ in both flags: the first gives sub 0 and replace 1, the second, from the
  // other button and with Tag at 1, gives sub 1 and replace 0.
  Open.Tag = 1;
  Open.FButton4->click();
  Box()->setText(QStringLiteral("a.mp4"));
  Open.Fbutton5->click();
  const QString films = QDir::toNativeSeparators(Media.path() + QStringLiteral("/films"));
  EXPECT_EQ(Host.Calls, (QStringList{QStringLiteral("scan %1 0 1").arg(films), QStringLiteral("scan %1 1 0").arg(films),
                                     QStringLiteral("seamless ") + Media.path() + QStringLiteral("/films/a.mp4")}));
  EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

}  // namespace
