/*
 * Runs Win32-style threads on detached pthreads, each represented by a ThreadObject that the
 * handle table and the running thread share. CreateThread() starts threadMain(), which publishes
 * its id, waits until it is resumed, runs the routine and then marks the object finished, waking
 * its waiters. That handshake and the exit state are guarded by waitLock(), while requested
 * priorities sit in a separate map with its own lock. Cancel flags are kept per thread and are
 * independent of the handles.
 */
#include "platform/win32/Thread.h"
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <mutex>
#include <unordered_map>
#include <pthread.h>
#include "platform/win32/KernelObject.h"

using namespace zuv::win32;

namespace {
// Compared by value before any table lookup; it does not stand for a table entry.
HANDLE const currentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

class ThreadObject : public WaitableObject {
 public:
  // finished is never cleared, so the handle stays signalled once the thread has ended.
  bool isSignaled(DWORD) const override { return finished; }

  LPTHREAD_START_ROUTINE start = nullptr;
  void* parameter = nullptr;
  // Guarded by waitLock().
  DWORD tid = 0;
  bool started = false;  // the new thread has published its id
  bool resumed = false;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
  // Serves both directions of the start handshake: the creator waits for started, the new thread
  // for resumed.
  std::condition_variable stateChanged;

  // The caller must hold waitLock(), so that the exit code and the finished state become visible
  // together.
  void finish(DWORD code) {
    exitCode = code;
    finished = true;
    notifyWaiters();
  }
};

// Priority last set per thread id (nice values cannot tell every level apart).
std::mutex priorityLock;
std::unordered_map<DWORD, int> priorities;

void recordPriority(DWORD tid, int priority) {
  std::lock_guard g(priorityLock);
  // Normal is stored as no entry, which recordedPriority() reads back as normal, so the map holds
  // only threads set to another level.
  if (priority == THREAD_PRIORITY_NORMAL) priorities.erase(tid);
  else priorities[tid] = priority;
}

int recordedPriority(DWORD tid) {
  std::lock_guard g(priorityLock);
  auto it = priorities.find(tid);
  return it == priorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

void* threadMain(void* arg) {
  // The object owns itself until the routine returns; CloseHandle only drops the table's share.
  std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(arg));
  // arg is a heap-allocated share made by CreateThread(); it is freed once self has its own copy.
  delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
  {
    std::unique_lock lk(waitLock());
    self->tid = GetCurrentThreadId();
    self->started = true;
    self->stateChanged.notify_all();
    // Passes at once unless the thread was created suspended, because resumed is then already
    // true.
    self->stateChanged.wait(lk, [&] { return self->resumed; });
  }
  // Runs without waitLock(), so the routine can itself wait on and signal objects.
  const DWORD code = self->start(self->parameter);
  // Linux can reuse a thread id, so the entry is dropped to keep a later thread from inheriting
  // this priority.
  recordPriority(self->tid, THREAD_PRIORITY_NORMAL);
  std::lock_guard g(waitLock());
  self->finish(code);
  return nullptr;
}

// A higher nice value means less processor time, so the scale is inverted: THREAD_PRIORITY_HIGHEST
// (2) gives -10 and THREAD_PRIORITY_LOWEST (-2) gives 10.
int niceFor(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -15;
  switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return 0;
  }
}

// Accepts the five middle levels and the two extremes; values in the gaps, such as 5 or -10, are
// refused.
bool validPriority(int p) {
  return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL || (p >= -2 && p <= 2);
}
}  // namespace

DWORD GetCurrentThreadId() {
  // Cached per thread, so the system call is made once for each thread.
  thread_local const DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}

HANDLE GetCurrentThread() { return currentThreadPseudoHandle; }

HANDLE CreateThread(void*, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD creationFlags, DWORD* threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ThreadObject>();
  obj->start = start;
  obj->parameter = parameter;
  obj->resumed = (creationFlags & CREATE_SUSPENDED) == 0;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins the thread; its end is reported through the ThreadObject instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // pthreads rejects a stack below PTHREAD_STACK_MIN, so small requests are raised to it.
  if (stackSize > 0) pthread_attr_setstacksize(&attr, std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN));
  auto* arg = new std::shared_ptr<ThreadObject>(obj);
  pthread_t pt;
  const int rc = pthread_create(&pt, &attr, threadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // threadMain() never ran, so the share meant for it is still owned here.
    delete arg;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::unique_lock lk(waitLock());
    // Waits until the id is published, even for a suspended thread, so *threadId and GetThreadId()
    // are valid once this function returns.
    obj->stateChanged.wait(lk, [&] { return obj->started; });
  }
  if (threadId) *threadId = obj->tid;
  return insertHandle(obj);
}

DWORD ResumeThread(HANDLE thread) {
  auto t = lookupHandleAs<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  std::lock_guard g(waitLock());
  // Suspension is a flag, not a counter: the first call on a suspended thread returns 1, further
  // calls return 0.
  const bool wasSuspended = !t->resumed;
  t->resumed = true;
  t->stateChanged.notify_all();
  return wasSuspended ? 1 : 0;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto t = lookupHandleAs<ThreadObject>(thread);
  if (!t || !exitCode) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(waitLock());
  *exitCode = t->exitCode;
  return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
  if (thread == currentThreadPseudoHandle) return GetCurrentThreadId();
  auto t = lookupHandleAs<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard g(waitLock());
  return t->tid;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (!validPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<ThreadObject> t;
  DWORD tid = 0;
  if (thread == currentThreadPseudoHandle) {
    tid = GetCurrentThreadId();
  } else {
    t = lookupHandleAs<ThreadObject>(thread);
    if (!t) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    std::lock_guard g(waitLock());
    // A finished thread's id may already belong to another thread, so its priority is left alone.
    if (t->finished) return TRUE;
    tid = t->tid;
  }
  // Linux nice values are per thread (by tid); lacking the right to raise is not an error here.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceFor(priority));
  recordPriority(tid, priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  const DWORD tid = GetThreadId(thread);
  // An id of 0 means the lookup failed, and GetThreadId() has already set the error.
  return tid ? recordedPriority(tid) : THREAD_PRIORITY_ERROR_RETURN;
}

namespace {
thread_local TCancelFlag tCancelFlag;
}  // namespace

// The flag is shared with whoever raises it, so it outlives either side; passing an empty pointer
// removes it from the calling thread.
void SetThreadCancelFlag(TCancelFlag flag) { tCancelFlag = std::move(flag); }
bool ThreadCancelRequested() { return tCancelFlag && tCancelFlag->load(); }
bool ThreadCanBeCancelled() { return bool(tCancelFlag); }
