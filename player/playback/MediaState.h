#pragma once
// The playback side's window messages and what it shares process-wide; what one medium's play
// holds is the session's (player/session/).
#include <QString>
#include <atomic>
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
// What an online-video page resolved to (no resolver exists here: never set).
extern bool OnlineVideoResolved;
extern QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;

// Sets a value for a scope and restores the old one on every way out.
template <class T>
class TRestore {
 public:
  TRestore(T& ref, T value) : FRef(ref), FOld(ref) { FRef = value; }
  ~TRestore() { FRef = FOld; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& FRef;
  T FOld;
};
template <class T>
class TRestore<std::atomic<T>> {
 public:
  TRestore(std::atomic<T>& ref, T value) : FRef(ref), FOld(ref.exchange(value)) {}
  ~TRestore() { FRef = FOld; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  std::atomic<T>& FRef;
  T FOld;
};
