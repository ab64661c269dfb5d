#pragma once
// Helpers for the program's windows.
#include <QObject>
#include <QString>
#include "platform/win32/WinTypes.h"

// The system message box owned by the application window; the pressed button.
int ShowMessageBox(const QString& text, const QString& caption, UINT type);
// Posts unless the window is nil or the same message already waits for it.
void PostMessageOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Only when the form is the foreground window: a left click at its centre, cursor restored.
void ClickFormCenter(QObject* form);
// The cursor position; raises the system error when there is none to be had.
void GetMouseCursorPos(POINT& point);

// The application window that owns message boxes (set by start-up).
void SetApplicationWindow(HWND window);
HWND ApplicationWindow();
