/*
 * Runs multimedia timers on one background thread that sleeps until the earliest due time, then
 * sets an event or calls a callback. timeSetEvent stores an entry and wakes the thread;
 * timeKillEvent erases it and waits out a callback in progress. FLock guards the map, the ids and
 * FRunning, and is released during a callback, so a callback can itself set or kill timers.
 */
#include "platform/win32/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include "platform/win32/Sync.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  Clock::time_point due;
  std::chrono::milliseconds period;
  DWORD_PTR callback, user;
  UINT flags;
};

// One thread fires every timer in due order.
class TTimerService {
 public:
  static TTimerService& Instance() {
    static TTimerService* s = new TTimerService;  // never destroyed: timers may outlive statics
    return *s;
  }

  UINT Add(UINT delay, DWORD_PTR callback, DWORD_PTR user, UINT flags) {
    std::lock_guard<std::mutex> g(FLock);
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    // 0 means failure to the caller, so a counter that wraps to 0 steps on to 1.
    const UINT id = ++FLastID ? FLastID : ++FLastID;
    FTimers[id] = Timer{Clock::now() + std::chrono::milliseconds(delay), std::chrono::milliseconds(delay), callback,
                        user, flags};
    FWake.notify_all();
    return id;
  }

  bool Kill(UINT id) {
    std::unique_lock<std::mutex> l(FLock);
    // Erased before the wait, so a periodic timer is not picked again. A one-shot timer already
    // firing has left the map: its callback is waited for, yet the result is false.
    const bool had = FTimers.erase(id) > 0;
    // A callback of this timer on the service thread is waited for (unless it kills itself).
    if (std::this_thread::get_id() != FThread.get_id()) FIdle.wait(l, [&] { return FRunning != id; });
    return had;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> l(FLock);
    for (;;) {
      if (FTimers.empty()) {
        FWake.wait(l);
        continue;
      }
      auto next = FTimers.begin();
      for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
        if (it->second.due < next->second.due) next = it;
      // A copy: the timer may be killed (its entry erased) while this waits.
      const Clock::time_point due = next->second.due;
      if (Clock::now() < due) {
        // A new or killed timer also wakes this, so the earliest one is chosen afresh.
        FWake.wait_until(l, due);
        continue;
      }
      const UINT id = next->first;
      const Timer t = next->second;
      // Counted from the due time, not from now, so lateness does not add up: due at 100 with
      // period 40 and fired at 107, it is next due at 140. The 1 ms minimum keeps a zero period
      // moving forward.
      if (t.flags & TIME_PERIODIC) next->second.due += std::max(t.period, std::chrono::milliseconds(1));
      else FTimers.erase(next);
      // Set before the lock is released, so Kill can tell that this callback is in progress.
      FRunning = id;
      l.unlock();
      if (t.flags & TIME_CALLBACK_EVENT_SET) SetEvent(reinterpret_cast<HANDLE>(t.callback));
      else if (t.callback) reinterpret_cast<LPTIMECALLBACK>(t.callback)(id, 0, t.user, 0, 0);
      l.lock();
      FRunning = 0;
      FIdle.notify_all();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake, FIdle;
  std::map<UINT, Timer> FTimers;
  UINT FLastID = 0;
  UINT FRunning = 0;
  std::thread FThread;
};

}  // namespace

DWORD timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return MMSYSERR_INVALPARAM;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return 0;
}

UINT timeSetEvent(UINT delay, UINT, DWORD_PTR callback, DWORD_PTR user, UINT flags) {
  if (!callback) return 0;
  return TTimerService::Instance().Add(delay, callback, user, flags);
}

DWORD timeKillEvent(UINT timerID) { return TTimerService::Instance().Kill(timerID) ? 0 : MMSYSERR_INVALPARAM; }
