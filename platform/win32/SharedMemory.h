#pragma once
// Named shared memory between processes of one user.
//
// A named block lives in POSIX shared memory "/rerudoza-<uid>-<name>" (the name with every
// character outside [A-Za-z0-9._-] replaced by '_'), mode 0600; a block of that name owned by
// another user is refused (ERROR_ACCESS_DENIED). Unlike on Windows the block
// outlives its last user, so readers must treat its contents as possibly stale.
#include <QString>
#include "platform/win32/Handle.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Only page-file-backed blocks (file = INVALID_HANDLE_VALUE or nullptr) are supported. Opens the
// block of that name when it exists (GetLastError() = ERROR_ALREADY_EXISTS; a smaller block is
// grown to the size asked for) or creates it zero-filled (ERROR_SUCCESS). An empty name makes a
// private block. nullptr on failure: ERROR_INVALID_PARAMETER (size 0, a real file, bad protection),
// ERROR_ACCESS_DENIED, ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_NAME.
HANDLE CreateFileMappingW(HANDLE file, void* attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, const QString& name);
// An existing block only; nullptr with ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, const QString& name);
// A view of the block; bytes 0 = to the end. The view keeps the block mapped after CloseHandle.
// nullptr with ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED (write view of a read-only mapping) or
// ERROR_INVALID_PARAMETER (range beyond the block).
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(const void* baseAddress);

// The POSIX shared-memory name used for a block name, within this user's session.
QString SharedMemoryObjectName(const QString& name);
// Removes a named block from the system (tests and clean-up); TRUE when it existed.
BOOL DeleteSharedMemory(const QString& name);
