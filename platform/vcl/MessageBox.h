#pragma once
// The system message box. Tests and headless runs install a handler that answers instead of a
// window; without a GUI application the text goes to standard error and the default button is
// the answer.
#include <QString>
#include <functional>
#include "platform/win32/WinTypes.h"

constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
               MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

using TMessageBoxHandler = std::function<int(HWND owner, const QString& text, const QString& caption, UINT type)>;
// Replaces the box (nullptr restores it); returns the previous handler.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
int MessageBoxW(HWND owner, const QString& text, const QString& caption, UINT type);
// True when no dialog can reach a user: no widget application, another thread, or the offscreen
// platform. Boxes then print "caption: text" and take their default answer.
bool DialogsAreHeadless();
// What a headless box prints: "caption: text" on standard error.
void PrintHeadlessMessage(const QString& caption, const QString& text);
