#pragma once
// The application object of start-up: its hidden window that other processes reach, its title,
// whether it shows the main window, and the message loop.
#include <QObject>
#include <QString>
#include <QStringList>
#include "foundation/startup/StartupWindows.h"
#include "platform/win32/WinTypes.h"

class TApplication {
 public:
  explicit TApplication(TStartupWindows& windows) : FWindows(windows) {}
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Makes the toolkit application and the application window.
  void Initialize(int& argc, char** argv);
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& value);
  HWND Handle() const { return FHandle; }
  // Owner of objects that live as long as the application.
  QObject* Owner() { return &FOwner; }
  bool ShowMainForm = true;
  // Runs the message loop until the main window closes (or Terminate). SIGTERM, SIGINT and
  // WM_CLOSE to the application window close the main window as a user would.
  int Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  TStartupWindows& Windows() { return FWindows; }

 private:
  static LRESULT AppWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void installQuitSignals();

  TStartupWindows& FWindows;
  QString FTitle;
  HWND FHandle = nullptr;
  QObject FOwner;
  bool FTerminated = false;
};

// The one application object while the program runs; nullptr otherwise.
extern TApplication* Application;

// From the first instruction of main: SIGTERM and SIGINT are kept until the message loop runs,
// which then closes the main window as a user would.
void CatchQuitSignalsEarly();

// The program's arguments after its name, as UTF-16 text (ParamStr(1) onwards).
QStringList ProgramParams();
void SetProgramParams(const QStringList& params);
