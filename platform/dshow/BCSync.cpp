#include "platform/dshow/BCSync.h"

void TBCAMEvent::Set() {
  std::lock_guard<std::mutex> g(FMutex);
  FSignalled = true;
  if (FManual)
    FCond.notify_all();
  else
    FCond.notify_one();
}

void TBCAMEvent::Reset() {
  std::lock_guard<std::mutex> g(FMutex);
  FSignalled = false;
}

bool TBCAMEvent::Wait(DWORD timeoutMs) {
  std::unique_lock<std::mutex> l(FMutex);
  if (!WaitForCondition(FCond, l, timeoutMs, [this] { return FSignalled; })) return false;
  if (!FManual) FSignalled = false;
  return true;
}

TBCAMThread::~TBCAMThread() {
  // A derived class must end its thread before its own members go; this is the last guard.
  if (FThread.joinable()) FThread.join();
}

bool TBCAMThread::Create() {
  TBCAutoLock l(&FAccessLock);
  if (FThread.joinable()) return false;
  FThread = std::thread([this] { ThreadProc(); });
  return true;
}

void TBCAMThread::Close() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

DWORD TBCAMThread::CallWorker(DWORD dwParam) {
  TBCAutoLock l(&FAccessLock);
  if (!FThread.joinable()) return DWORD(E_FAIL);
  FParam = dwParam;
  FEventSend.Set();
  FEventComplete.Wait();
  return FReturnVal;
}

DWORD TBCAMThread::GetRequest() {
  FEventSend.Wait();
  return FParam;
}

bool TBCAMThread::CheckRequest(DWORD* pParam) {
  if (!FEventSend.Wait(0)) return false;
  if (pParam) *pParam = FParam;
  return true;
}

bool TBCAMThread::WaitForRequest(DWORD timeoutMs) { return FEventSend.Wait(timeoutMs); }

void TBCAMThread::Reply(DWORD dw) {
  FReturnVal = dw;
  // Reset before signalling completion, or the worker would see the same request again.
  FEventSend.Reset();
  FEventComplete.Set();
}
