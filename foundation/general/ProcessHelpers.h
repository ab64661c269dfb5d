#pragma once
// Starting other programs: hidden and elevated starts, the associated open command, browsers,
// and COM server registration. Programs are always started from argument vectors, never a shell.
#include <QString>
#include <QStringList>
#include "platform/win32/WinTypes.h"

// Splits a command line as the system's process start does (quotes, backslashes before quotes).
QStringList SplitCommandLine(const QString& commandLine);
// With wait: the exit code; without: 0xFFFFFFFF at once; a failed start: the error code.
DWORD RunHiddenProcess(const QString& commandLine, bool wait);
void RunElevated(const QString& commandLine);
// The "open" command for a file type or protocol, with "%1" for the argument; empty when none.
QString GetAssociatedCommand(const QString& fileTypeOrProtocol);
void OpenUrlInBrowser(HWND owner, const QString& url);
void OpenInNewBrowserWindow(const QString& url);
// Raises when the module lacks the export or the registration fails.
void RegisterComServerDll(const QString& dllFileName);
