#pragma once
// Per-thread last error, set by every call of this layer that fails.
#include "platform/win32/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD error);
