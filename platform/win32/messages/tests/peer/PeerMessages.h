#pragma once
// The messages the test process and its peer exchange.
#include "platform/win32/messages/WindowMessages.h"

constexpr UINT kAdd = WM_USER + 1;        // answers wParam + lParam
constexpr UINT kHang = WM_USER + 2;       // never returns
constexpr UINT kEcho = WM_USER + 3;       // posts kEchoReply(lParam) to window wParam
constexpr UINT kEchoReply = WM_USER + 4;
constexpr UINT kCallBack = WM_USER + 5;   // sends kAdd(lParam, 1) to window wParam, answers that + 1
