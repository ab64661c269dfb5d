/*
 * Supplies the Win32 clocks from two Linux ones. Ticks and the performance counter come from
 * CLOCK_MONOTONIC, so setting the system time does not move them, while FILETIME values come from
 * CLOCK_REALTIME.
 */
#include "platform/win32/Time.h"
#include <sched.h>
#include <chrono>
#include <thread>
#include <time.h>

namespace {
ULONGLONG monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ULONGLONG(ts.tv_sec) * 1000000000ull + ULONGLONG(ts.tv_nsec);
}
}  // namespace

ULONGLONG GetTickCount64() { return monotonicNs() / 1000000ull; }
// The cast keeps the low 32 bits, which is where the wrap comes from.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  counter->QuadPart = static_cast<LONGLONG>(monotonicNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (!time) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // One unit is 100 ns, so a second is 10,000,000 units and nanoseconds are divided by 100.
  const ULONGLONG v = FILETIME_UNIX_EPOCH + ULONGLONG(ts.tv_sec) * 10000000ull + ULONGLONG(ts.tv_nsec) / 100;
  *time = UInt64ToFileTime(v);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const ULONGLONG x = FileTimeToUInt64(*a), y = FileTimeToUInt64(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

QDateTime FileTimeToDateTime(const FILETIME& ft) {
  // For times before 1970 the unsigned difference wraps, and the cast turns it into a negative
  // count.
  const LONGLONG units = static_cast<LONGLONG>(FileTimeToUInt64(ft) - FILETIME_UNIX_EPOCH);
  // Floor division so times before 1970 round the same way as after.
  LONGLONG ms = units / 10000;
  // Division truncates toward zero: -1 unit gives 0 with remainder -1, and this makes it -1 ms.
  if (units % 10000 < 0) --ms;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

FILETIME DateTimeToFileTime(const QDateTime& dt) {
  if (!dt.isValid()) return FILETIME{0, 0};
  const LONGLONG units = dt.toMSecsSinceEpoch() * 10000 + LONGLONG(FILETIME_UNIX_EPOCH);
  // Dates before 1601 cannot be expressed and give zero, as invalid ones do.
  return units < 0 ? FILETIME{0, 0} : UInt64ToFileTime(ULONGLONG(units));
}
