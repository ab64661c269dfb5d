// One-shot multimedia timers setting an event, and a timer killed before it fires.
#include <gtest/gtest.h>

#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

TEST(MultimediaTimer, OneShotSetsItsEventAndAKilledOneNever) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), 0u);
  EXPECT_LE(caps.wPeriodMin, caps.wPeriodMax);
  HANDLE fired = CreateEvent(nullptr, FALSE, FALSE);
  HANDLE killed = CreateEvent(nullptr, FALSE, FALSE);
  const DWORD start = GetTickCount();
  // With TIME_CALLBACK_EVENT_SET the callback argument carries the event handle, so expiry sets
  // the event instead of calling a function.
  const UINT id = timeSetEvent(30, 1, DWORD_PTR(fired), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  const UINT other = timeSetEvent(20, 1, DWORD_PTR(killed), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  ASSERT_NE(id, 0u);
  ASSERT_NE(other, id);
  EXPECT_EQ(timeKillEvent(other), 0u);
  ASSERT_EQ(WaitForSingleObject(fired, 5000), WAIT_OBJECT_0);
  // One millisecond below the 30 asked for, because the tick count has only whole-millisecond
  // steps.
  EXPECT_GE(GetTickCount() - start, 29u);
  EXPECT_EQ(WaitForSingleObject(killed, 60), DWORD(WAIT_TIMEOUT));
  // Fired one-shot timers are gone.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  // Without the event flag the argument is a callback address, and null is refused with id 0.
  EXPECT_EQ(timeSetEvent(10, 1, 0, 0, TIME_ONESHOT), 0u);
  CloseHandle(fired);
  CloseHandle(killed);
}
