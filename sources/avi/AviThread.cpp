/*
 * Runs one walk of the source on its own std::thread, with stop requests and wake-ups passed
 * through two flags and a condition variable.
 */
#include "sources/avi/AviThread.h"

#include <chrono>
#include "sources/avi/AviMediaPin.h"
#include "sources/avi/AviMediaSource.h"

TAVIThread::TAVIThread(TAVIMediaPin* aPin, bool aIsIndex, bool isamv) : FPin(aPin), FIsIndex(aIsIndex), FIsAmv(isamv) {}

TAVIThread::~TAVIThread() {
  Terminate();
  WaitFor();
}

void TAVIThread::Resume() {
  if (!FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

void TAVIThread::Terminate() {
  FTerminated = true;
  Wake();
}

void TAVIThread::WaitFor() {
  // A thread can't join itself.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

void TAVIThread::Pause(int ms) {
  std::unique_lock<std::mutex> lock(FWaitLock);
  if (ms < 0) FWaitCond.wait(lock, [&] { return FWoken || FTerminated; });
  else FWaitCond.wait_for(lock, std::chrono::milliseconds(ms), [&] { return FWoken || FTerminated; });
  // A Wake that came before the pause ends it at once and is used up here; FTerminated stays set.
  FWoken = false;
}

void TAVIThread::Wake() {
  {
    std::lock_guard<std::mutex> lock(FWaitLock);
    FWoken = true;
  }
  FWaitCond.notify_all();
}

void TAVIThread::Execute() {
  try {
    if (FIsIndex) FPin->FSource->RunIndexThread(this);
    else FPin->FSource->RunReaderThread(this);
  } catch (...) {
    // A read that failed (a file gone, say) ends the thread; the pins end their streams.
  }
  // Also reached after an exception; GetIndexTime reads it to tell that the index thread has
  // ended.
  FIsDone = true;
}
