#pragma once
// The playback side's window messages and what it shares process-wide; what one medium's play
// holds is the session's (player/session/).
#include <QString>
#include <atomic>
#include "foundation/utils/ScopedRestore.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"

// Window messages of the playback side, by number.
constexpr UINT MsgDoubleClickAction = 0x8CE;
constexpr UINT MsgCloseOrShutDown = 0x874;
constexpr UINT MsgDroppedFiles = 0x92C;
constexpr UINT MsgMainWindowRequest = 0x7F4;
constexpr UINT MsgPlayProgramFolder = 0x8EC;
// The command message: wParam a command id, from the skin, the menus or other programs.
constexpr UINT MsgSkinCommand = 0x8C2;

extern bool MenuStateDirty;
// Autorun.inf: the run leaves no settings behind; the message shown at the end of the list.
extern bool TempRegistryMode;
extern QString InsertNextMessage;

