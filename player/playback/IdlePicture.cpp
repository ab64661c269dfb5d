// The idle state: the medium is closed and the panel shows the skin's background. (The idle
// graph of "UseIdleOSC" needs the video source of the audio side, which is not built.)
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"

void TMainForm::StartIdleVideo(bool IsClear, bool IsRestore, bool SetSize) {
  if (IsClear) {
    const bool own = std::exchange(FGate.OwnTeardown, false);
    if (MediaBusy() && !own) {
      if (ConfirmAbortOpen()) DeferCommand([=, this] { StartIdleVideo(IsClear, IsRestore, SetSize); });
      return;
    }
    if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,7,0);"));
    if (own) OwnClearInterface();
    else ClearInterface();
    if (ActiveOpenFileThread.load()) return;
    MediaOpening = false;
    FApplicationTitle = QStringLiteral("Rerudoza");
    setWindowTitle(FApplicationTitle);
    SetTitleLabel(FMainTitle);
    if (PlayListForm) PlayListForm->MarkCompleteFile(FCurrentMediaFile, 0);
    FCurrentMediaFile.clear();
    FCurrentMediaTitle.clear();
    if (IsRestore && !(StartWindowState && FIsFullScreen && isMaximized())) {
      if (FIsFullScreen || isMaximized()) showNormal();
      int ww = 0, hh = 0;
      GetBackScreenSize(true, ww, hh);
      if (!FIsMinSize && ControlMenuType != 2) {
        if (FSkinHeight >= 0) hh = FSkinHeight > 0 ? FSkinHeight : hh;
        if (FSkinWidth >= 0) ww = FSkinWidth > 0 ? FSkinWidth : ww;
        SetWindowSize(ww, hh, false);
      }
    }
    if (MainPanel) MainPanel->ClearPicture();
  }
  MenuStateDirty = true;
  TrimWorkingSet();
}
