#pragma once
// Clocks: millisecond ticks, the high-resolution counter, sleeping and system time as FILETIME.
#include <QDateTime>
#include "platform/win32/WinTypes.h"

// Milliseconds since an arbitrary start (monotonic). The 32-bit form wraps after 49.7 days, so
// compare two readings by their unsigned difference.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
constexpr DWORD TIMERR_NOERROR = 0;
// Accepted for the calls' shape; our clock already has millisecond resolution.
inline DWORD timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
inline DWORD timeEndPeriod(UINT) { return TIMERR_NOERROR; }

// A monotonic counter in nanoseconds; the frequency is 1e9.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Sleep(0) yields the processor.
void Sleep(DWORD milliseconds);
BOOL SwitchToThread();

// 100 ns units since 1601-01-01 UTC.
void GetSystemTimeAsFileTime(FILETIME* time);

// Seconds between 1601-01-01 and 1970-01-01, in FILETIME units.
constexpr ULONGLONG FILETIME_UNIX_EPOCH = 116444736000000000ull;

constexpr ULONGLONG FileTimeToUInt64(const FILETIME& ft) {
  return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME UInt64ToFileTime(ULONGLONG v) {
  return FILETIME{DWORD(v & 0xFFFFFFFFu), DWORD(v >> 32)};
}
// -1 / 0 / 1 like the system call.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// Conversions to and from a UTC QDateTime (millisecond precision; times before 1601 are invalid).
QDateTime FileTimeToDateTime(const FILETIME& ft);
FILETIME DateTimeToFileTime(const QDateTime& dt);
