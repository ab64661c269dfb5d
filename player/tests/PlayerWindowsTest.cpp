/*
 * Runs the player's windows against a settings store in a temporary directory. The fixture builds
 * that store's surroundings before each test and takes them down after it. One test writes options
 * first, creates the windows and checks that they show them, then closes and reads the area back.
 * Another creates the windows on an empty store and checks what start-up calls leave in them. Both
 * must create the application first, and end by closing the main window from inside the message
 * loop.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "player/PlayerWindows.h"

// Must be in QString's own namespace, the global one, because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The windows make the settings store: a registry of the test's own.
class PlayerWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FConfig.isValid());
    // Set before the registry and the options are initialised, so that they start with the test's
    // directory in place.
    setenv("ZUV_CONFIG_HOME", FConfig.path().toUtf8().constData(), 1);
    InitializeZuvRegistry();
    InitializeOptionVariables();
  }
  void TearDown() override {
    FinalizeOptionVariables();
    FinalizeSettingsStore();
    unsetenv("ZUV_CONFIG_HOME");
  }
  // GoogleTest makes a new fixture for each test, so no stored value passes from one to the next.
  // The directory is removed after TearDown has finalised the store.
  QTemporaryDir FConfig;
};

TEST_F(PlayerWindowsTest, WindowsTakeTheStoredOpacityAndPlayListFont) {
  CreateSettingsStore();
  ASSERT_TRUE(SettingsStore->OpenKey(OptionAreaPath(), true));
  // Opacity is stored as 0 to 255: 204 / 255 is 0.8 and 102 / 255 is 0.4, as checked below.
  SettingsStore->WriteInteger(QStringLiteral("MWAlphaValue"), 204);
  SettingsStore->WriteInteger(QStringLiteral("PLAlphaValue"), 102);
  SettingsStore->WriteString(QStringLiteral("PlayListFontName"), QStringLiteral("Serif"));
  SettingsStore->WriteInteger(QStringLiteral("PlayListFontSize"), 15);
  SettingsStore->CloseKey();
  int argc = 1;
  char name[] = "player-test";
  char* argv[] = {name, nullptr};
  TPlayerWindows windows;
  windows.InitialiseApplication(argc, argv);
  windows.CreateMainForm();
  windows.CreatePlayListForm();
  windows.ShowMainForm();
  EXPECT_NEAR(MainForm->windowOpacity(), 0.8, 0.01);
  EXPECT_NEAR(PlayListForm->windowOpacity(), 0.4, 0.01);
  EXPECT_EQ(PlayListForm->OldPlayList->font().pointSize(), 15);
  EXPECT_EQ(PlayListForm->OldPlayList->font().family(), QStringLiteral("Serif"));
  // The close saves the running state into the area.
  MainForm->FAudioBalance = 33;
  // The zero timer fires only once exec() turns the loop, so the close has a running loop to end.
  QTimer::singleShot(0, [&] { windows.CloseMainForm(); });
  EXPECT_EQ(QApplication::exec(), 0);
  ASSERT_TRUE(SettingsStore->OpenKey(OptionAreaPath(), false));
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("AudioBalance")), 33);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("PlayListFontSize")), 15);
  SettingsStore->CloseKey();
}

TEST_F(PlayerWindowsTest, EmptyWindowsRecordWhatStartUpHandsThem) {
  int argc = 1;
  char name[] = "player-test";
  char* argv[] = {name, nullptr};
  TPlayerWindows windows;
  windows.InitialiseApplication(argc, argv);
  windows.SetApplicationTitle(QStringLiteral("The Rerudoza"));
  EXPECT_FALSE(windows.MainFormExists());
  windows.CreateMainForm();
  windows.CreatePlayListForm();
  ASSERT_TRUE(windows.MainFormExists());
  EXPECT_EQ(MainForm->objectName(), QStringLiteral("MainForm"));
  EXPECT_EQ(PlayListForm->objectName(), QStringLiteral("PlayListForm"));
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("The Rerudoza"));

  TMyWideStrings list;
  list.Add(QStringLiteral("/m/a.avi"));
  windows.PlayFileList(list, QStringLiteral("/m/a.avi"));
  windows.ReOpenSubtitle(QStringLiteral("/m/a.smi"), nullptr, 0, -1, true, true);
  windows.MinToTrayProc();
  windows.ListToList(list, true);
  // Only these two calls are recorded. A null pointer is written as nil and true as 1.
  EXPECT_EQ(MainForm->ReceivedCalls,
            (QStringList{QStringLiteral("ReOpenSubtitle /m/a.smi nil 0 -1 1 1"), QStringLiteral("MinToTrayProc")}));
  // The same list was handed over by PlayFileList and again by ListToList, yet one entry is left.
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 1);
  EXPECT_EQ(PlayListForm->GetListFileName(0), QStringLiteral("/m/a.avi"));

  // Closing the main window ends the message loop, shown or not.
  windows.ShowMainForm();
  EXPECT_TRUE(MainForm->isVisible());
  QTimer::singleShot(0, [&] { windows.CloseMainForm(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(PlayerWindowsTest, CaptionFilesByTheSubtitleTypes) {
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("/m/Movie.SMI")));
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("/m/a.srt")));
  EXPECT_FALSE(TMainForm::IsCaptionFile(QStringLiteral("/m/a.avi")));
  // Without a dot the name has no extension, so the ending "smi" alone does not count.
  EXPECT_FALSE(TMainForm::IsCaptionFile(QStringLiteral("/m/smi")));
}

}  // namespace
