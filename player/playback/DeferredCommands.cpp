// The gate over opens and teardowns. Each step of an open pumps the window's messages so that it
// keeps painting; a key, a menu or another program's message handled there must not open,
// close or tear down the medium under the open's feet, so such commands wait and run after it.
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/playback/DirectShowOpen.h"
#include "foundation/utils/CaughtErrors.h"

TMainForm::TBusyScope::TBusyScope(TMainForm* form) : FForm(form) { ++FForm->FSession.FGate.Busy; }

TMainForm::TBusyScope::~TBusyScope() {
  TMediaGate& gate = FForm->FSession.FGate;
  if (--gate.Busy > 0 || gate.Posted || (gate.Queue.empty() && !gate.CloseAfter)) return;
  gate.Posted = true;
  PostMessage(FForm->FSession.FHandle, MsgRunDeferredCommands, 0, 0);
}

void TMainForm::DeferCommand(std::function<void()> run) { FSession.FGate.Queue.push_back({false, QString(), std::move(run)}); }

void TMainForm::DeferOpen(const QString& source, std::function<void()> run) {
  // Opens asked for one after another while waiting: only the last one is worth building.
  if (!FSession.FGate.Queue.empty() && FSession.FGate.Queue.back().open) FSession.FGate.Queue.pop_back();
  FSession.FGate.Queue.push_back({true, source, std::move(run)});
}

QString TMainForm::PendingOpenFile() const {
  for (auto it = FSession.FGate.Queue.rbegin(); it != FSession.FGate.Queue.rend(); ++it)
    if (it->open) return it->source;
  return {};
}

void TMainForm::OwnClearInterface() {
  FSession.FGate.OwnTeardown = true;
  ClearInterface();
  FSession.FGate.OwnTeardown = false;
}

void TMainForm::OwnStartIdleVideo(bool IsClear, bool IsRestore, bool SetSize) {
  FSession.FGate.OwnTeardown = true;
  StartIdleVideo(IsClear, IsRestore, SetSize);
  FSession.FGate.OwnTeardown = false;
}

bool TMainForm::ConfirmAbortOpen() {
  auto thread = CurrentOpenFileThread();
  if (!thread || ActiveOpenFileThread.load() != thread.get() || thread->Opened()) return true;
  if (FSession.FGate.Asking) return false;
  int answer = IDNO;
  {
    TRestore<bool> asking(FSession.FGate.Asking, true);
    answer = ShowMessageBox(OpeningForceStopAsk, QStringLiteral("Rerudoza"), MB_YESNO | MB_ICONQUESTION);
  }
  if (answer != IDYES) return false;
  // The build may have ended while the question was up; an abort then only marks it.
  thread->Abort();
  FSession.FOpenAborted = true;
  return true;
}

void TMainForm::RunDeferredCommands() {
  FSession.FGate.Posted = false;
  if (MediaBusy()) return;  // the scope that ends posts again
  std::deque<TMediaGate::TDeferred> batch;
  batch.swap(FSession.FGate.Queue);
  if (FSession.FGate.CloseAfter) {
    // The window goes: what waited with it has nothing left to act on.
    FSession.FGate.CloseAfter = false;
    close();
    return;
  }
  for (TMediaGate::TDeferred& command : batch) {
    try {
      command.run();
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
}
