#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "player/PlayerWindows.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

TEST(PlayerWindowsTest, EmptyWindowsRecordWhatStartUpHandsThem) {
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
  EXPECT_EQ(MainForm->ReceivedCalls,
            (QStringList{QStringLiteral("PlayFileList [/m/a.avi] /m/a.avi"),
                         QStringLiteral("ReOpenSubtitle /m/a.smi nil 0 -1 1 1"), QStringLiteral("MinToTrayProc")}));
  EXPECT_EQ(PlayListForm->ReceivedCalls, QStringList{QStringLiteral("ListToList [/m/a.avi] 1")});

  // Closing the main window ends the message loop, shown or not.
  windows.ShowMainForm();
  EXPECT_TRUE(MainForm->isVisible());
  QTimer::singleShot(0, [&] { windows.CloseMainForm(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(MainForm->isVisible());
}

TEST(PlayerWindowsTest, CaptionFilesByTheSubtitleTypes) {
  InitializeOptionVariables();
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("/m/Movie.SMI")));
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("/m/a.srt")));
  EXPECT_FALSE(TMainForm::IsCaptionFile(QStringLiteral("/m/a.avi")));
  EXPECT_FALSE(TMainForm::IsCaptionFile(QStringLiteral("/m/smi")));
  FinalizeOptionVariables();
}

}  // namespace
