#pragma once
// Objects behind HANDLEs: the handle table and the waitable base the wait functions work on.
// Used by the modules of this folder; other code sees only HANDLE values.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/win32/WinTypes.h"

namespace zuv::win32 {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// One lock guards the state of every waitable object, so that a wait on several objects sees
// them consistently and wait-all can take them together.
std::mutex& waitLock();

struct Waiter {
  std::condition_variable wake;
};

class WaitableObject : public KernelObject {
 public:
  // Both are called with waitLock() held.
  virtual bool isSignaled(DWORD threadId) const = 0;
  virtual void acquire(DWORD threadId) {}

  void addWaiter(Waiter* w) { waiters_.push_back(w); }
  void removeWaiter(Waiter* w);

 protected:
  // Wakes the threads waiting on this object; call with waitLock() held.
  void notifyWaiters();

 private:
  std::vector<Waiter*> waiters_;
};

HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE h);

template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(lookupHandle(h));
}

}  // namespace zuv::win32
