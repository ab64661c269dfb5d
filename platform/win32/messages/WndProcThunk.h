#pragma once
// Window procedures bound to an object: a plain WNDPROC that calls a function object, so a
// method can be installed as a window's procedure (subclassing) and removed again.
#include <functional>
#include "platform/win32/messages/WindowMessages.h"

using TWndProcFunction = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// nullptr (ERROR_NOT_ENOUGH_MEMORY) when all thunks are in use.
WNDPROC MakeWndProcThunk(TWndProcFunction function);
// After this the thunk answers like DefWindowProc until it is handed out again.
void FreeWndProcThunk(WNDPROC thunk);
