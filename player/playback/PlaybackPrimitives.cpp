// What the window shows of a pause and a resume, and of the still-frame pause's picture (the
// primitives and the pause's graph are the session's).
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

void TMainForm::PlaybackPaused() {
  TopMostProcess();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,5,0);"));
  if (FIsTimecodeGen) StopSmpteTimecode(true);
}

void TMainForm::PlaybackResumed() {
  TopMostProcess();
  if (FIsTimecodeGen) StartSmpteTimecode();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,6,0);"));
}

// The still-frame pause's picture came into the panel, or went: the video windows are laid out
// anew (the session runs the pause's graph).
void TMainForm::StillFramePictureShown() {
  AttachVideoWindows();
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  FitVideoWindowsToPanel();
  TopMostProcess();
}

void TMainForm::StillFramePictureGone() {
  AttachVideoWindows();
  FitVideoWindowsToPanel();
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  else MainPanelResize();
}
