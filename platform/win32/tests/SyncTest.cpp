/*
 * Checks the Win32-style locks, events, semaphores, mutexes, waits and interlocked operations,
 * first on one thread and then under contention. Most tests use a zero timeout to ask whether an
 * object is signalled, and as a successful wait also consumes an auto-reset event or a semaphore
 * count, the order of the waits is part of each check. Helper threads are joined before their
 * results are read, which is why plain variables suffice for most of them. Handles collects what a
 * test creates and closes it at the end of the scope.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

namespace {
// Owns handles for a test so that a failing assertion does not leak them.
struct Handles {
  std::vector<HANDLE> list;
  // Hands the handle back so that creation and registration fit in one expression. A handle added
  // here must not be closed by the test as well.
  HANDLE add(HANDLE h) {
    list.push_back(h);
    return h;
  }
  ~Handles() {
    for (HANDLE h : list) CloseHandle(h);
  }
};
}  // namespace

TEST(SyncTest, CriticalSectionIsReentrantAndExclusive) {
  zuv::CriticalSection cs;
  cs.Enter();
  // A second entry by the owner only deepens the hold, so two calls of Leave are needed before
  // another thread gets in.
  ASSERT_TRUE(cs.TryEnter());
  EXPECT_TRUE(cs.IsOwned());
  bool otherGotIt = true;
  // Needs another thread, since on this one the attempt would succeed as a nested entry.
  std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  cs.Leave();
  std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
  cs.Leave();
  EXPECT_FALSE(cs.IsOwned());
  std::thread([&] {
    otherGotIt = cs.TryEnter();
    // Left on the thread that entered, because ownership belongs to the thread; the section would
    // otherwise be destroyed while held.
    if (otherGotIt) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(SyncTest, CriticalSectionSerialisesThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        zuv::CriticalSectionLock lock(&cs);
        // A separate read and write, so without the lock threads would overwrite each other's
        // steps and the sum would fall short of 4 * 10000.
        counter = counter + 1;
      }
    });
  for (auto& th : threads) th.join();
  DeleteCriticalSection(&cs);
  EXPECT_EQ(counter, 40000);
}

TEST(SyncTest, AutoResetEventReleasesOneWait) {
  Handles h;
  // The two flags are manual reset and initial state: this event resets itself and starts
  // signalled.
  HANDLE e = h.add(CreateEvent(nullptr, FALSE, TRUE));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(e));
  ASSERT_TRUE(SetEvent(e));  // setting twice still releases one wait
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 10), WAIT_TIMEOUT);
}

TEST(SyncTest, ManualResetEventStaysSignalled) {
  Handles h;
  HANDLE e = h.add(CreateEvent(nullptr, TRUE, FALSE));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  // Returns at once because the wait before it consumed nothing; had it done so, this line would
  // hang.
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, WaitAnyAnswersTheLowestSignalledIndex) {
  Handles h;
  HANDLE e[3] = {h.add(CreateEvent(nullptr, FALSE, FALSE)), h.add(CreateEvent(nullptr, FALSE, TRUE)),
                 h.add(CreateEvent(nullptr, FALSE, TRUE))};
  // Events 1 and 2 are both signalled. Only the lowest is reported and reset, so the next call
  // finds 2 and the third finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, WaitAllTakesNothingUntilEverythingIsSignalled) {
  Handles h;
  HANDLE e[2] = {h.add(CreateEvent(nullptr, FALSE, TRUE)), h.add(CreateEvent(nullptr, FALSE, FALSE))};
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0);  // the first was not consumed
  // The probe above used up the signal, so it is set again before the wait for both.
  SetEvent(e[0]);
  // Signals the second event while the main thread is probably already waiting, so the wait has to
  // wake up and look at the whole set again.
  std::thread setter([&] {
    Sleep(20);
    SetEvent(e[1]);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), WAIT_TIMEOUT);  // both consumed together
}

TEST(SyncTest, BadArgumentsFailTheWait) {
  Handles h;
  // Manual reset and signalled, so a failed wait below comes from the arguments and not from a
  // missing signal.
  HANDLE e = h.add(CreateEvent(nullptr, TRUE, TRUE));
  EXPECT_EQ(WaitForMultipleObjects(0, &e, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e);
  EXPECT_EQ(WaitForMultipleObjects(DWORD(many.size()), many.data(), FALSE, 0), WAIT_FAILED);
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE);
  ASSERT_TRUE(CloseHandle(closed));
  EXPECT_FALSE(CloseHandle(closed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(nullptr));
  HANDLE mixed[2] = {e, closed};
  // The valid event comes first and is signalled, yet the wait fails: one bad handle spoils the
  // whole call.
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);

  HANDLE s = h.add(CreateSemaphore(nullptr, 1, 5));
  HANDLE twice[2] = {s, s};
  // The same handle twice is refused only when waiting for all. The refused call takes no count,
  // which leaves the single one for the wait for any below.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);  // one count, taken once
}

TEST(SyncTest, SemaphoreCountsAndRefusesTooManyPosts) {
  Handles h;
  EXPECT_EQ(CreateSemaphore(nullptr, 3, 2), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE s = h.add(CreateSemaphore(nullptr, 1, 3));
  LONG previous = -1;
  // 1 + 2 reaches the maximum of 3 exactly; previous receives the count from before the post.
  ASSERT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  // Exactly three waits succeed, so the refused post changed nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, SemaphoreHandsEveryPostToExactlyOneWaiter) {
  Handles h;
  // Starts at zero, so every count taken stems from a post, and the maximum is far above the 1000
  // posts made.
  HANDLE s = h.add(CreateSemaphore(nullptr, 0, 0x7FFFFFFF));
  // Manual reset, so that one SetEvent ends all four workers.
  HANDLE stop = h.add(CreateEvent(nullptr, TRUE, FALSE));
  std::atomic<int> taken{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      // The stop event comes first because the lowest signalled index wins: a worker then leaves
      // even if counts remain.
      HANDLE both[2] = {stop, s};
      while (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) ++taken;
    });
  for (int i = 0; i < 1000; ++i) ReleaseSemaphore(s, 1, nullptr);
  for (int i = 0; i < 10000 && taken < 1000; ++i) Sleep(1);  // a lost wake-up shows as a shortfall
  // Set only after the polling loop, as an earlier stop could end the workers with posts still
  // untaken.
  SetEvent(stop);
  for (auto& w : workers) w.join();
  EXPECT_EQ(taken, 1000);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, MutexBelongsToOneThreadAtATime) {
  Handles h;
  // TRUE makes the creator the owner. With the wait below the mutex is held twice, so two releases
  // succeed and the third fails.
  HANDLE m = h.add(CreateMutex(nullptr, TRUE));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive for the owner
  DWORD otherWait = 0;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    otherWait = WaitForSingleObject(m, 0);
    // A release by a non-owner must fail without lowering the hold, or the second release below
    // would fail too.
    otherRelease = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  ASSERT_TRUE(ReleaseMutex(m));
  ASSERT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  std::thread([&] {
    otherWait = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
}

TEST(SyncTest, InterlockedResults) {
  volatile LONG v = 5;
  // Increment and decrement answer the new value; the exchange family answers the old one.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  volatile LONG wrap = 0x7FFFFFFF;
  // Passing the largest LONG wraps to the smallest, where an ordinary signed increment would be
  // undefined behaviour.
  EXPECT_EQ(InterlockedIncrement(&wrap), LONG(0x80000000));
  volatile LONGLONG big = 1LL << 40;
  EXPECT_EQ(InterlockedIncrement64(&big), (1LL << 40) + 1);
  int a = 0, b = 0;
  // The pointer itself is volatile, not what it points to.
  void* volatile p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(p, &b);

  volatile LONG shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(shared, 40000);
}
