#include "foundation/general/WindowHelpers.h"
#include <atomic>
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/Mouse.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {
std::atomic<HWND> applicationWindow{nullptr};
}

void SetApplicationWindow(HWND window) { applicationWindow = window; }
HWND ApplicationWindow() { return applicationWindow; }

int ShowMessageBox(const QString& text, const QString& caption, UINT type) {
  return MessageBoxW(applicationWindow, text, caption, type);
}

void PostMessageOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window || IsMessagePending(window, message)) return;
  PostMessage(window, message, wParam, lParam);
}

void ClickFormCenter(QObject* form) { ClickWidgetCenter(form); }

void GetMouseCursorPos(POINT& point) {
  if (!GetCursorPos(&point)) RaiseLastOSError(ERROR_INVALID_WINDOW_HANDLE);
}
