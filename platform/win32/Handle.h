#pragma once
// Closing any handle of this layer (events, semaphores, mutexes, threads, file mappings).
#include "platform/win32/WinTypes.h"

// FALSE with ERROR_INVALID_HANDLE for an unknown or already closed handle. The object lives on
// while a wait or a running thread still uses it.
BOOL CloseHandle(HANDLE h);
