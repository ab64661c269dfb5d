#pragma once
// Threads with waitable handles, priorities and ids.
#include <atomic>
#include <memory>
#include "platform/win32/Handle.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The new thread's handle is signalled when its routine returns; the handle can be closed at any
// time without affecting the thread. stackSize 0 = the default.
HANDLE CreateThread(void* attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD creationFlags, DWORD* threadId);
// Starts a thread created with CREATE_SUSPENDED. Returns the previous suspend count (1, then 0),
// or (DWORD)-1 with ERROR_INVALID_HANDLE.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the routine runs, then its result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// A pseudo-handle naming the calling thread (not closed, not waitable).
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
DWORD GetThreadId(HANDLE thread);

// The processors this process may run on (what the system's processor count stands for here):
// those of its affinity mask, so that a process pinned to a few cores sizes its thread pools to
// them. At least 1.
int ProcessorCount();

// Priorities map to nice values of the thread. Raising above normal needs privileges we
// usually lack: that failure is silent and the requested level is still reported back.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// A request to stop that one thread makes of the work another does for it: the blocking waits
// of the network layer on a thread that carries a raised flag give up.
using TCancelFlag = std::shared_ptr<std::atomic<bool>>;
void SetThreadCancelFlag(TCancelFlag flag);
bool ThreadCancelRequested();
// Whether the calling thread carries a flag at all (a wait need only look at it then).
bool ThreadCanBeCancelled();
