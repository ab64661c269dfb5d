#pragma once
// The windows of this process and how handles name them.
#include <atomic>
#include <memory>
#include "platform/win32/messages/ThreadQueue.h"

namespace zuvmsg {

constexpr DWORD kWindowIndexBits = 10;
constexpr DWORD kMaxWindows = (1u << kWindowIndexBits) - 1;  // index 0 is never used
constexpr DWORD kMaxProcessId = (1u << (32 - kWindowIndexBits)) - 1;

struct TWindowObject {
  HWND handle;
  DWORD index;
  DWORD ownerThread;
  std::weak_ptr<TThreadQueue> owner;
  std::atomic<WNDPROC> proc;
  std::atomic<LONG_PTR> userData;
  std::atomic<bool> destroyStarted{false};
  std::atomic<bool> destroying{false};  // gone for every lookup
};

DWORD OwnProcessId();
bool IsLocalHandle(HWND hwnd);
std::shared_ptr<TWindowObject> FindLocalWindow(HWND hwnd);
// Queues a call for the owner thread of a local window; false when it is gone.
bool QueueSentCall(HWND hwnd, std::shared_ptr<TSentCall> call);

}  // namespace zuvmsg
