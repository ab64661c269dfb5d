/*
 * Checks threads created through Win32-style calls: their start, end, exit code, priority and
 * identity. Most tests run the same routine, which notes its thread id, counts its run, waits for
 * an optional event and returns a preset result. Holding that event back keeps the thread alive
 * while the test inspects it. The job is shared by address, so it has to outlive the thread.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"
#include "tests/support/AffinityGuard.h"

namespace {
struct Job {
  HANDLE go = nullptr;  // the routine waits for this before returning
  DWORD seenThreadId = 0;
  volatile LONG ran = 0;
  DWORD result = 0;
};

DWORD runJob(void* p) {
  auto* job = static_cast<Job*>(p);
  job->seenThreadId = GetCurrentThreadId();
  InterlockedIncrement(&job->ran);
  // Without an event the routine returns straight away, as the suspended-thread test needs.
  if (job->go) WaitForSingleObject(job->go, INFINITE);
  return job->result;
}
}  // namespace

TEST(ThreadTest, HandleIsSignalledWhenTheRoutineReturns) {
  Job job;
  job.go = CreateEvent(nullptr, TRUE, FALSE);
  job.result = 42;
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 0, runJob, &job, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(t), tid);
  EXPECT_EQ(WaitForSingleObject(t, 10), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  // The exit code reads STILL_ACTIVE until the routine returns, so a result equal to that constant
  // could not be told from a running thread.
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(job.go);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(job.seenThreadId, tid);
  CloseHandle(t);
  CloseHandle(job.go);
}

TEST(ThreadTest, SuspendedThreadStartsOnResume) {
  Job job;
  HANDLE t = CreateThread(nullptr, 64 * 1024, runJob, &job, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  EXPECT_EQ(job.ran, 0);
  // Answers the suspend count from before the call: 1 for a thread created suspended, and 0
  // further down once it has run.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(job.ran, 1);
  EXPECT_EQ(ResumeThread(t), 0u);
  CloseHandle(t);
}

TEST(ThreadTest, ClosingTheHandleLeavesTheThreadRunning) {
  static Job job;  // the routine may still be returning after the test ends
  // The job is static and keeps its count if the test is repeated in one process.
  job.ran = 0;
  job.go = CreateEvent(nullptr, TRUE, FALSE);
  HANDLE t = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
  ASSERT_TRUE(CloseHandle(t));
  SetEvent(job.go);
  // With the handle closed there is nothing to wait on, so the counter is polled, for about five
  // seconds at least before giving up.
  for (int i = 0; i < 5000 && job.ran == 0; ++i) Sleep(1);
  EXPECT_EQ(job.ran, 1);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
  CloseHandle(job.go);
}

TEST(ThreadTest, PrioritiesAreRecordedAndRaisingNeverFails) {
  Job job;
  job.go = CreateEvent(nullptr, TRUE, FALSE);
  HANDLE t = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
  for (int p : {THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(SetThreadPriority(t, p));
    EXPECT_EQ(GetThreadPriority(t), p);
  }
  // Not one of the named levels: it lies between THREAD_PRIORITY_HIGHEST and
  // THREAD_PRIORITY_TIME_CRITICAL.
  EXPECT_FALSE(SetThreadPriority(t, 5));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetEvent(job.go);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(job.go);
  EXPECT_FALSE(SetThreadPriority(t, THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The changes made through t did not touch the calling thread.
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST(ThreadTest, ProcessAndThreadIds) {
  EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A process pinned to some processors counts those, not all the machine has.
TEST(ThreadTest, ProcessorCountFollowsTheAffinityMask) {
  // Read before pinning, so it can be compared once the guard's scope has ended.
  const int all = ProcessorCount();
  EXPECT_GE(all, 1);
  {
    AffinityGuard one(1);
    ASSERT_TRUE(one.Pinned());
    EXPECT_EQ(ProcessorCount(), 1);
  }
  EXPECT_EQ(ProcessorCount(), all);
}
