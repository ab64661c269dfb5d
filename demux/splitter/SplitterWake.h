#pragma once
// What the splitter's streaming threads sleep on between passes instead of a fixed sleep.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include "platform/dshow/BCSync.h"

// Whoever changes what a thread waits for calls Notify. The thread takes a Ticket before it
// looks, and Wait returns once a Notify came after that ticket; a Notify in between is never lost.
// While held (a request to the thread is on its way) Wait returns at once.
class TSplitterWake {
 public:
  std::uint64_t Ticket() {
    std::lock_guard<std::mutex> g(FMutex);
    return FSerial;
  }
  void Notify() {
    std::lock_guard<std::mutex> g(FMutex);
    ++FSerial;
    if (FWaiting) FCond.notify_all();
  }
  void Hold(bool on) {
    std::lock_guard<std::mutex> g(FMutex);
    FHeld = on;
    if (on && FWaiting) FCond.notify_all();
  }
  // timeoutMs < 0 waits without limit.
  void Wait(std::uint64_t ticket, int timeoutMs) {
    std::unique_lock<std::mutex> l(FMutex);
    auto woken = [&] { return FHeld || FSerial != ticket; };
    ++FWaiting;
    if (timeoutMs < 0)
      FCond.wait(l, woken);
    else
      FCond.wait_for(l, std::chrono::milliseconds(timeoutMs), woken);
    --FWaiting;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FCond;
  std::uint64_t FSerial = 0;
  int FWaiting = 0;
  bool FHeld = false;
};

// A streaming thread with its wake-up. Its CallWorker hides the base one: it holds the wake-up
// until the request is taken, so a loop asleep in Wait sees the request at once.
class TSplitterThread : public TBCAMThread {
 public:
  DWORD CallWorker(DWORD dwParam) {
    TBCAutoLock l(&FAccessLock);
    FWake.Hold(true);
    const DWORD result = TBCAMThread::CallWorker(dwParam);
    FWake.Hold(false);  // also when there was no thread to take it
    return result;
  }
  TSplitterWake& Wake() { return FWake; }

 protected:
  // GetRequest for ThreadProc.
  DWORD TakeRequest() {
    const DWORD request = GetRequest();
    FWake.Hold(false);
    return request;
  }

 private:
  TSplitterWake FWake;
};
