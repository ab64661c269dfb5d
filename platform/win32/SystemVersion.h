#pragma once
// The Windows version this platform layer answers for (what GetVersionEx would report): the
// newer system the program's version tests expect.
#include "platform/win32/WinTypes.h"

struct TSystemVersion {
  DWORD major, minor, build;
};

constexpr TSystemVersion GetSystemVersion() { return {6, 1, 7601}; }
