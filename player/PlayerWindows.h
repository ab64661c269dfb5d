#pragma once
// What start-up needs of the player's windows: the widget application, the main window and
// the playlist window.
#include <QApplication>
#include <memory>
#include "foundation/startup/StartupWindows.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "player/PlayerOptionWindows.h"
#include "player/ui/playback/PlayListParser.h"

class TPlayerWindows : public TStartupWindows {
 public:
  TPlayerWindows() = default;
  ~TPlayerWindows() override;

  void InitialiseApplication(int& argc, char** argv) override;
  void SetApplicationTitle(const QString& title) override;
  void CreateMainForm() override;
  void CreatePlayListForm() override;
  bool MainFormExists() const override { return MainForm != nullptr; }
  void ShowMainForm() override;
  void CloseMainForm() override;

  void PlayFileList(TMyWideStrings& list, const QString& fileToPlay) override;
  void RunArguments(const QStringList& args, bool queue) override;
  bool ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                      bool update_his) override;
  void MinToTrayProc() override;
  void SingleInstance() override;
  int SetZuvIeEmulationValue() override { return TMainForm::SetZuvIeEmulationValue(); }
  void ListToList(TMyWideStrings& list, bool check) override;

 private:
  std::unique_ptr<QApplication> FApplication;
  // What the playlist asks of the main window, until the main window answers itself.
  THeadlessPlayListHost FPlayListHost;
  std::unique_ptr<TPlayListParser> FPlayListParser;
  TPlayerOptionWindows FOptionWindows;
  QString FTitle;
};
