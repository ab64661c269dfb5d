#pragma once
// Critical sections, events, semaphores, mutexes, the wait functions and interlocked arithmetic.
#include <QString>
#include <mutex>
#include <new>
#include "platform/win32/Handle.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

// A re-entrant lock; valid between InitializeCriticalSection and DeleteCriticalSection.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
  DWORD OwningThread;
  LONG RecursionCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* cs);
BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD spinCount);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

namespace zuv {
// An owned critical section; also a Lockable for std::lock_guard / std::unique_lock.
class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&cs_); }
  ~CriticalSection() { DeleteCriticalSection(&cs_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { EnterCriticalSection(&cs_); }
  void Leave() { LeaveCriticalSection(&cs_); }
  bool TryEnter() { return TryEnterCriticalSection(&cs_) != FALSE; }
  // True when the calling thread holds it.
  bool IsOwned() const;
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }
  CRITICAL_SECTION* native() { return &cs_; }

 private:
  CRITICAL_SECTION cs_;
};

// Holds a critical section for a scope.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
  explicit CriticalSectionLock(CriticalSection& cs) : CriticalSectionLock(cs.native()) {}
  ~CriticalSectionLock() { LeaveCriticalSection(cs_); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CRITICAL_SECTION* cs_;
};
}  // namespace zuv

// Names are accepted for the calls' shape but objects are never shared by name: every call
// creates a new, unnamed object of this process.
HANDLE CreateEventW(void* attributes, BOOL manualReset, BOOL initialState, const QString& name = {});
inline HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const QString& name = {}) {
  return CreateEventW(attributes, manualReset, initialState, name);
}
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateSemaphoreW(void* attributes, LONG initialCount, LONG maximumCount, const QString& name = {});
inline HANDLE CreateSemaphore(void* attributes, LONG initialCount, LONG maximumCount, const QString& name = {}) {
  return CreateSemaphoreW(attributes, initialCount, maximumCount, name);
}
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum (the count is unchanged).
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

HANDLE CreateMutexW(void* attributes, BOOL initialOwner, const QString& name = {});
inline HANDLE CreateMutex(void* attributes, BOOL initialOwner, const QString& name = {}) {
  return CreateMutexW(attributes, initialOwner, name);
}
// FALSE with ERROR_NOT_OWNER when the calling thread does not hold it.
BOOL ReleaseMutex(HANDLE mutex);

// Waits on events, semaphores, mutexes and threads (signalled when they end). Results:
// WAIT_OBJECT_0 + index, WAIT_TIMEOUT, or WAIT_FAILED with GetLastError() set (ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER for a count of 0 or above MAXIMUM_WAIT_OBJECTS, or one object listed
// twice in a wait-all). With waitAll, the objects are taken together only once all of them are
// signalled.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Interlocked arithmetic (full barriers). Increment/Decrement return the new value,
// Exchange/ExchangeAdd/CompareExchange the old one.
inline LONG InterlockedIncrement(volatile LONG* v) { return __atomic_add_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(volatile LONG* v) { return __atomic_sub_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(volatile LONG* v, LONG x) { return __atomic_exchange_n(v, x, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(volatile LONG* v, LONG x) { return __atomic_fetch_add(v, x, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(volatile LONG* v, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(v, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONGLONG InterlockedIncrement64(volatile LONGLONG* v) { return __atomic_add_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedDecrement64(volatile LONGLONG* v) { return __atomic_sub_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedExchange64(volatile LONGLONG* v, LONGLONG x) { return __atomic_exchange_n(v, x, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedExchangeAdd64(volatile LONGLONG* v, LONGLONG x) { return __atomic_fetch_add(v, x, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedCompareExchange64(volatile LONGLONG* v, LONGLONG exchange, LONGLONG comparand) {
  __atomic_compare_exchange_n(v, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline void* InterlockedExchangePointer(void* volatile* v, void* x) { return __atomic_exchange_n(v, x, __ATOMIC_SEQ_CST); }
inline void* InterlockedCompareExchangePointer(void* volatile* v, void* exchange, void* comparand) {
  __atomic_compare_exchange_n(v, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
