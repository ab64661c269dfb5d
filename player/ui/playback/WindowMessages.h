#pragma once
// The main window's own messages of the playback side, by number.
#include "platform/win32/WinTypes.h"

constexpr UINT MsgDoubleClickAction = 0x8CE;
constexpr UINT MsgCloseOrShutDown = 0x874;
constexpr UINT MsgDroppedFiles = 0x92C;
constexpr UINT MsgMainWindowRequest = 0x7F4;
constexpr UINT MsgPlayProgramFolder = 0x8EC;
// The command message: wParam a command id, from the skin, the menus or other programs.
constexpr UINT MsgSkinCommand = 0x8C2;
