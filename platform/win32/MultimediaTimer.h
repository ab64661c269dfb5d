#pragma once
// Multimedia timers: one-shot or periodic, each firing a callback or setting an event on the
// timer service's own thread. Resolution is the millisecond of our clock.
#include "platform/win32/WinTypes.h"

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECALLBACK = void (*)(UINT timerID, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;
constexpr DWORD MMSYSERR_INVALPARAM = 11;

DWORD timeGetDevCaps(TIMECAPS* caps, UINT size);
// callback is an LPTIMECALLBACK, or the event handle with TIME_CALLBACK_EVENT_SET. 0 on failure.
UINT timeSetEvent(UINT delay, UINT resolution, DWORD_PTR callback, DWORD_PTR user, UINT flags);
// A timer's pending firing is cancelled; a callback running now finishes first.
DWORD timeKillEvent(UINT timerID);
