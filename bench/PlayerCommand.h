#pragma once
// The running player as another program reaches it: its main window, found through the shared
// block of its identity, and the command message 0x8C2 relayed by WM_COPYDATA 22000.
#include <QString>
#include <cstdint>
#include "foundation/startup/Bootstrap.h"
#include "platform/win32/messages/WindowMessages.h"

namespace benchplayer {

// The play menu's items as command ids.
inline constexpr std::int32_t kNextFileCommand = 102;
// The first seek step back and forward ("Play1stSec", 5 s unless set otherwise).
inline constexpr std::int32_t kPlayBackward1Command = 103, kPlayForward1Command = 104;

inline HWND PlayerWindow(const QString& identity) {
  const DWORD window = RunningInstanceMainWindow(identity);
  return window ? WindowFromValue(window) : nullptr;
}

inline LRESULT SendPlayerCommand(HWND window, std::int32_t wParam, std::int32_t lParam = 0) {
  std::int32_t values[2] = {wParam, lParam};
  COPYDATASTRUCT data{22000, sizeof values, values};
  return SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace benchplayer
