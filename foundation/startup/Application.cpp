/*
 * Turns quit signals and WM_CLOSE on a hidden window into one orderly way out of the Qt event
 * loop. A signal handler writes a byte to a pipe; a notifier in the loop drains it and posts
 * WM_CLOSE, and the window procedure closes the main window or, without one, terminates.
 * Initialize must come before Run, because the posted message goes to the window it makes. The
 * early catch and Run share the pipe, and whichever comes first creates it.
 */
#include "foundation/startup/Application.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include "foundation/general/WindowHelpers.h"
#include "platform/win32/messages/WindowMessages.h"

TApplication* Application = nullptr;

namespace {

QStringList programParams;
int quitPipe[2] = {-1, -1};

// A handler can interrupt any code, so it only calls write, which is async-signal-safe. The pipe
// does not block: when it is full the byte is dropped, and those already waiting still wake the
// reader.
void onQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(quitPipe[1], &byte, 1);
}

void catchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void CatchQuitSignalsEarly() {
  if (quitPipe[0] < 0 && pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  catchQuitSignals();
}

QStringList ProgramParams() { return programParams; }
void SetProgramParams(const QStringList& params) { programParams = params; }

TApplication::~TApplication() {
  // The global is cleared only when it points here, so destroying another object leaves it alone.
  if (Application == this) Application = nullptr;
  if (FHandle) {
    SetApplicationWindow(nullptr);
    DestroyWindow(FHandle);
  }
}

void TApplication::Initialize(int& argc, char** argv) {
  FWindows.InitialiseApplication(argc, argv);
  FHandle = CreateMessageWindow(&TApplication::AppWndProc, reinterpret_cast<LONG_PTR>(this));
  SetApplicationWindow(FHandle);
  Application = this;
}

void TApplication::SetTitle(const QString& value) {
  FTitle = value;
  FWindows.SetApplicationTitle(value);
}

LRESULT TApplication::AppWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TApplication*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (msg == WM_CLOSE) {
    // Closing the application window closes the main window, which ends the program.
    if (self && self->FWindows.MainFormExists())
      self->FWindows.CloseMainForm();
    else if (self)
      self->Terminate();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void TApplication::installQuitSignals() {
  if (quitPipe[0] < 0 && pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &FOwner);
  QObject::connect(notifier, &QSocketNotifier::activated, [this] {
    // Empties the pipe so that many signals become one WM_CLOSE: 20 waiting bytes take reads of 16
    // and 4, and the next read finds nothing and ends the loop.
    char buffer[16];
    while (read(quitPipe[0], buffer, sizeof buffer) > 0) {
    }
    PostMessage(FHandle, WM_CLOSE, 0, 0);
  });
  catchQuitSignals();
  // A quit asked for before the loop ran is waiting in the pipe: the notifier sees it at once.
}

int TApplication::Run() {
  // A quit requested before exec has no effect in Qt, so an earlier Terminate is remembered in the
  // flag and honoured here.
  if (FTerminated) return 0;
  installQuitSignals();
  if (ShowMainForm && FWindows.MainFormExists()) FWindows.ShowMainForm();
  const int code = QCoreApplication::exec();
  // Nothing reads the pipe once the loop has ended, so the default actions return and a later
  // signal ends the process directly.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  return code;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance()) QCoreApplication::quit();
}
