#pragma once
// The window goes on with its messages while a medium opens or is torn down; what would open,
// close or tear down meanwhile waits here and runs, in the order it came, once that is over.
#include <QString>
#include <deque>
#include <functional>
#include "platform/win32/WinTypes.h"

// The message that wakes the window to run what waited.
constexpr UINT MsgRunDeferredCommands = 0x7F5;

struct TMediaGate {
  struct TDeferred {
    bool open;
    QString source;  // what an open plays
    std::function<void()> run;
  };
  // An open or teardown under way, for its scope; the last to end wakes the window (wake) when
  // something waits.
  class TScope {
   public:
    TScope(TMediaGate& gate, HWND wake);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TMediaGate& FGate;
    HWND FWake;
  };

  bool IsBusy() const { return Busy > 0; }
  void Defer(std::function<void()> run);
  // Opens asked for one after another while waiting: only the last one is worth building.
  void DeferOpen(const QString& source, std::function<void()> run);
  // What the last waiting open plays (empty when none waits).
  QString PendingOpen() const;
  // What waited, in its order, once nothing is under way (nothing while something is: the scope
  // that ends wakes the window again). When the window is to close, that is all: closeInstead
  // is set and what waited is dropped.
  std::deque<TDeferred> TakeWaiting(bool& closeInstead);

  int Busy = 0;              // opens and teardowns under way
  bool OwnTeardown = false;  // the next teardown is the open's own (consumed by it)
  bool CloseAfter = false;   // the window closes once they are over
  bool Asking = false;       // the force-down question is on screen
  bool Posted = false;
  std::deque<TDeferred> Queue;
};
