#pragma once
// Re-entrant lock, events and the worker thread with synchronous requests.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "platform/win32/WinTypes.h"

class TBCCritSec {
 public:
  void Lock() { FMutex.lock(); }
  void Unlock() { FMutex.unlock(); }
  bool TryLock() { return FMutex.try_lock(); }
  // For std::unique_lock / std::condition_variable_any.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::recursive_mutex FMutex;
};

class TBCAutoLock {
 public:
  explicit TBCAutoLock(TBCCritSec* cs) : FCs(cs) { FCs->Lock(); }
  ~TBCAutoLock() { FCs->Unlock(); }
  TBCAutoLock(const TBCAutoLock&) = delete;
  TBCAutoLock& operator=(const TBCAutoLock&) = delete;

 private:
  TBCCritSec* FCs;
};

// Waits on cond until ready() holds: without limit for INFINITE, otherwise up to timeoutMs.
// A zero timeout only looks: a timed wait that has already expired still sleeps in the kernel,
// and polling callers ask once per sample or message. True when ready.
template <class Pred>
bool WaitForCondition(std::condition_variable& cond, std::unique_lock<std::mutex>& lock, DWORD timeoutMs, Pred ready) {
  if (timeoutMs == 0) return ready();
  if (timeoutMs == INFINITE) {
    cond.wait(lock, ready);
    return true;
  }
  return cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Manual- or auto-reset event. An auto-reset event releases one waiter per Set.
class TBCAMEvent {
 public:
  explicit TBCAMEvent(bool manualReset = false) : FManual(manualReset) {}
  void Set();
  void Reset();
  // True when signalled within the timeout (INFINITE waits without limit).
  bool Wait(DWORD timeoutMs = INFINITE);
  // Signalled now? (consumes the signal of an auto-reset event)
  bool Check() { return Wait(0); }
  // The handle form IReferenceClock::AdviseTime takes.
  DWORD_PTR Handle() { return reinterpret_cast<DWORD_PTR>(this); }
  static TBCAMEvent* FromHandle(DWORD_PTR h) { return reinterpret_cast<TBCAMEvent*>(h); }

 private:
  std::mutex FMutex;
  std::condition_variable FCond;
  bool FSignalled = false;
  bool FManual;
};

// A worker thread that takes requests one at a time: CallWorker blocks until the worker Replies.
class TBCAMThread {
 public:
  TBCAMThread() = default;
  virtual ~TBCAMThread();
  TBCAMThread(const TBCAMThread&) = delete;
  TBCAMThread& operator=(const TBCAMThread&) = delete;

  // Starts the thread running ThreadProc; false when one already runs.
  virtual bool Create();
  // Waits for the thread to end and forgets it.
  void Close();
  bool ThreadExists() const { return FThread.joinable(); }
  // Sends a request and waits for the reply.
  DWORD CallWorker(DWORD dwParam);
  // Worker side.
  DWORD GetRequest();
  bool CheckRequest(DWORD* pParam);
  void Reply(DWORD dw);
  // Waits up to the timeout for a request to arrive without taking it.
  bool WaitForRequest(DWORD timeoutMs);

 protected:
  virtual DWORD ThreadProc() = 0;
  std::thread::id ThreadId() const { return FThread.get_id(); }

  TBCCritSec FAccessLock;  // serialises callers of CallWorker

 private:
  TBCAMEvent FEventSend{true};
  TBCAMEvent FEventComplete{false};
  DWORD FParam = 0;
  DWORD FReturnVal = 0;
  std::thread FThread;
};
