#pragma once
// The windows that start-up creates and the operations of theirs that it calls. The main window
// (TMainForm) and the playlist window (TPlayListForm) are built by the player's subsystems; the
// program hands start-up an adapter to them, tests a recording double.
#include <QString>
#include <QStringList>
#include "foundation/strings/MyWideStrings.h"

class TStartupWindows {
 public:
  virtual ~TStartupWindows() = default;

  // The application object (the toolkit's application); made before any window.
  virtual void InitialiseApplication(int& argc, char** argv) = 0;
  virtual void SetApplicationTitle(const QString& title) = 0;
  virtual void CreateMainForm() = 0;
  virtual void CreatePlayListForm() = 0;
  virtual bool MainFormExists() const = 0;
  virtual void ShowMainForm() = 0;
  // A normal close of the main window (which ends the message loop); also when asked to quit.
  virtual void CloseMainForm() = 0;

  // TMainForm
  virtual void PlayFileList(TMyWideStrings& list, const QString& fileToPlay) = 0;
  // A second start's arguments with switches in them, taken as a first start takes its own
  // (queue: its files join the list).
  virtual void RunArguments(const QStringList& args, bool queue) = 0;
  virtual bool ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                              bool update_his) = 0;
  virtual void MinToTrayProc() = 0;
  virtual void SingleInstance() = 0;
  // Needs no main window.
  virtual int SetZuvIeEmulationValue() = 0;
  // TPlayListForm
  virtual void ListToList(TMyWideStrings& list, bool check) = 0;
};
