// The main window's end: its worker threads stop and are waited for, the bookmark store is
// written, the plug-ins and remote controls go. Every thread the window started has ended when
// this returns.
#include "audio/visual/WinampVisPlugins.h"
#include "options/pages/SpeechVoiceList.h"
#include "player/MainForm.h"
#include "player/ui/playback/RemoteControlThread.h"
#include "sources/winamp/WinampPlugins.h"
#include "foundation/utils/CaughtErrors.h"

void TMainForm::FormDestroy() {
  try {
    FSession.StopCaptionTiming();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  SaveBookmarkStore();
  try {
    FWAVisual->Plugins().Quit();
    // The remote-control readers end with their connections.
    FuICE.reset();
    FWinLIRC.reset();
    if (WinampHostWindow == FSession.FHandle) {
      FreeWinampInPlugins();
      WinampHostWindow = nullptr;
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  try {
    FSpeechVoice.reset();
    ClearVoiceList(FVoiceList);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
