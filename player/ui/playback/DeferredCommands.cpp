// The window's side of the gate over opens and teardowns (the gate itself is the session's). The
// window goes on with its messages while an open waits for its build; a key, a menu or another
// program's message handled meanwhile must not open, close or tear down the medium under the
// open's feet, so such commands wait and run after it.
#include "foundation/general/WindowHelpers.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "foundation/utils/CaughtErrors.h"

void TMainForm::RunDeferredCommands() {
  bool closing = false;
  std::deque<TMediaGate::TDeferred> batch = FSession.FGate.TakeWaiting(closing);
  // The window goes: what waited with it has nothing left to act on.
  if (closing) {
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
