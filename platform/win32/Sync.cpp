/*
 * Builds Win32-style locking on the C++ standard library in two separate halves. Critical sections
 * wrap a std::recursive_mutex placed inside the caller's struct and use no handles. Events,
 * semaphores and mutexes are WaitableObjects reached through the handle table, and their state is
 * guarded by the shared waitLock(). A wait tests isSignaled(), calls acquire() to consume the
 * signal, and otherwise sleeps on its own Waiter until a state change calls notifyWaiters() and
 * the test is repeated.
 */
#include "platform/win32/Sync.h"
#include <algorithm>
#include <chrono>
#include "platform/win32/KernelObject.h"
#include "platform/win32/Thread.h"

using namespace zuv::win32;

namespace {
std::recursive_mutex& mutexOf(CRITICAL_SECTION* cs) {
  // The mutex is built in raw bytes, so launder is needed to get a valid pointer to it. It exists
  // only between InitializeCriticalSection and DeleteCriticalSection.
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage));
}

class Event : public WaitableObject {
 public:
  Event(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
  bool isSignaled(DWORD) const override { return signaled_; }
  void acquire(DWORD) override {
    // An auto-reset event is consumed by the wait that takes it, so one set() lets one waiter
    // through; a manual one stays signalled until reset().
    if (!manual_) signaled_ = false;
  }
  void set() {
    signaled_ = true;
    notifyWaiters();
  }
  void reset() { signaled_ = false; }

 private:
  bool manual_;
  bool signaled_;
};

class Semaphore : public WaitableObject {
 public:
  Semaphore(LONG initial, LONG maximum) : count_(initial), maximum_(maximum) {}
  bool isSignaled(DWORD) const override { return count_ > 0; }
  // Relies on isSignaled() having been true under the same hold of waitLock(); otherwise the count
  // would go negative.
  void acquire(DWORD) override { --count_; }
  bool release(LONG n, LONG* previous) {
    // Comparing with the room left avoids overflow in count_ + n. With count 3 and maximum 5, n =
    // 3 exceeds the room of 2 and is refused, leaving both the count and *previous untouched.
    if (n <= 0 || n > maximum_ - count_) return false;
    if (previous) *previous = count_;
    count_ += n;
    notifyWaiters();
    return true;
  }

 private:
  LONG count_;
  LONG maximum_;
};

// Owned by thread id, with 0 meaning free. The owner sees it as signalled, so it can wait again
// without blocking, but each successful wait needs its own release: after two waits, the first
// release leaves recursion_ at 1 and wakes nobody.
class Mutex : public WaitableObject {
 public:
  bool isSignaled(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
  void acquire(DWORD tid) override {
    owner_ = tid;
    ++recursion_;
  }
  bool release(DWORD tid) {
    if (owner_ != tid || recursion_ == 0) return false;
    if (--recursion_ == 0) {
      owner_ = 0;
      notifyWaiters();
    }
    return true;
  }

 private:
  DWORD owner_ = 0;
  LONG recursion_ = 0;
};

template <class T>
std::shared_ptr<T> objectOrFail(HANDLE h) {
  // The returned shared_ptr keeps the object alive for the caller even if another thread closes
  // the handle meanwhile.
  auto obj = lookupHandleAs<T>(h);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}
}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  new (cs->storage) std::recursive_mutex;
  cs->OwningThread = 0;
  cs->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

// The bytes belong to the struct, so the mutex is destroyed in place rather than deleted.
void DeleteCriticalSection(CRITICAL_SECTION* cs) { mutexOf(cs).~recursive_mutex(); }

void EnterCriticalSection(CRITICAL_SECTION* cs) {
  mutexOf(cs).lock();
  // Written after the lock is taken. The store is atomic because IsOwned() reads the field without
  // the lock; RecursionCount is a plain field because it changes only while the lock is held.
  __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
  if (!mutexOf(cs).try_lock()) return FALSE;
  __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  // The bookkeeping must come before unlock(): afterwards another thread may already have entered
  // and stored its own id, which a late store of 0 would wipe out.
  if (--cs->RecursionCount == 0) __atomic_store_n(&cs->OwningThread, DWORD(0), __ATOMIC_RELAXED);
  mutexOf(cs).unlock();
}

bool zuv::CriticalSection::IsOwned() const {
  // Relaxed order is enough, since only the calling thread stores its own id here; a stale value
  // from another thread still compares unequal.
  return __atomic_load_n(&cs_.OwningThread, __ATOMIC_RELAXED) == GetCurrentThreadId();
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const QString&) {
  return insertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  auto e = objectOrFail<Event>(event);
  if (!e) return FALSE;
  std::lock_guard g(waitLock());
  e->set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto e = objectOrFail<Event>(event);
  if (!e) return FALSE;
  std::lock_guard g(waitLock());
  e->reset();
  return TRUE;
}

HANDLE CreateSemaphoreW(void*, LONG initialCount, LONG maximumCount, const QString&) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return insertHandle(std::make_shared<Semaphore>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  auto s = objectOrFail<Semaphore>(semaphore);
  if (!s) return FALSE;
  std::lock_guard g(waitLock());
  if (!s->release(releaseCount, previousCount)) {
    // release() fails for just two reasons, so the sign of the count tells which one it was.
    SetLastError(releaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateMutexW(void*, BOOL initialOwner, const QString&) {
  auto m = std::make_shared<Mutex>();
  // No waitLock() is needed yet, as no other thread can reach the object before insertHandle().
  if (initialOwner) m->acquire(GetCurrentThreadId());
  return insertHandle(m);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = objectOrFail<Mutex>(mutex);
  if (!m) return FALSE;
  std::lock_guard g(waitLock());
  if (!m->release(GetCurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitableObject>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto obj = lookupHandleAs<WaitableObject>(handles[i]);
    if (!obj) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Taking one object twice in a wait-all would over-consume it.
    if (waitAll && std::find(objects.begin(), objects.end(), obj) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(obj));
  }
  const DWORD tid = GetCurrentThreadId();
  // A fixed end time keeps repeated wakeups from stretching the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lk(waitLock());
  Waiter waiter;
  bool registered = false;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (waitAll) {
      bool all = true;
      // Testing changes nothing; objects are acquired only after the whole list has passed, so a
      // wait-all never holds part of its set while it sleeps.
      for (auto& o : objects) all = all && o->isSignaled(tid);
      if (all) {
        for (auto& o : objects) o->acquire(tid);
        result = WAIT_OBJECT_0;
        break;
      }
    } else {
      bool done = false;
      // The lowest signalled index wins and the rest stay untouched: if objects 1 and 2 are
      // signalled, the result is WAIT_OBJECT_0 + 1 and object 2 keeps its signal.
      for (DWORD i = 0; i < count && !done; ++i) {
        if (objects[i]->isSignaled(tid)) {
          objects[i]->acquire(tid);
          result = WAIT_OBJECT_0 + i;
          done = true;
        }
      }
      if (done) break;
    }
    // Zero means either a caller that only polls or, as set below, a deadline that has passed. In
    // both cases the objects have just been tested, and result is still WAIT_TIMEOUT.
    if (milliseconds == 0) break;
    // Registered once, under the same lock as the test, so a signal cannot slip in between the
    // test and the sleep.
    if (!registered) {
      for (auto& o : objects) o->addWaiter(&waiter);
      registered = true;
    }
    if (milliseconds == INFINITE) {
      waiter.wake.wait(lk);
    } else if (waiter.wake.wait_until(lk, deadline) == std::cv_status::timeout) {
      // One last look: the object may have been signalled just as the time ran out.
      if (std::chrono::steady_clock::now() >= deadline) milliseconds = 0;
    }
  }
  // The Waiter lives on this stack frame, so the objects must drop their pointers to it before
  // returning, while the lock is still held.
  if (registered)
    for (auto& o : objects) o->removeWaiter(&waiter);
  return result;
}
