#pragma once
// Messages to windows of other processes of the same user, over one Unix socket per process in
// a private runtime folder.
#include <QString>
#include "platform/win32/messages/WindowMessages.h"

namespace zuvmsg {

bool StartProcessChannel();
void StopProcessChannel();
void SetChannelTimeout(DWORD milliseconds);
// The folder that holds the sockets ($XDG_RUNTIME_DIR/rerudoza, else /tmp/rerudoza-<uid>).
QString ChannelFolder();

// Calls on a handle of another process. Each sets the last error on failure.
bool ChannelIsWindow(HWND hwnd);
BOOL ChannelPost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ChannelSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace zuvmsg
