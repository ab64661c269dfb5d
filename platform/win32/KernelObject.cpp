#include "platform/win32/KernelObject.h"
#include <algorithm>
#include <unordered_map>
#include "platform/win32/Handle.h"
#include "platform/win32/LastError.h"

namespace zuv::win32 {
namespace {
struct HandleTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 0x100;
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // handles may be closed from static destructors
  return *t;
}
}  // namespace

std::mutex& waitLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

void WaitableObject::removeWaiter(Waiter* w) {
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
}

void WaitableObject::notifyWaiters() {
  for (Waiter* w : waiters_) w->wake.notify_one();
}

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = table();
  std::lock_guard g(t.lock);
  const std::uintptr_t value = t.next;
  t.next += 4;  // multiples of 4, as Windows hands them out; never 0 or -1
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE h) {
  HandleTable& t = table();
  std::lock_guard g(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

}  // namespace zuv::win32

BOOL CloseHandle(HANDLE h) {
  using namespace zuv::win32;
  std::shared_ptr<KernelObject> dropped;  // destroyed after the table lock is released
  {
    HandleTable& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    dropped = std::move(it->second);
    t.objects.erase(it);
  }
  return TRUE;
}
