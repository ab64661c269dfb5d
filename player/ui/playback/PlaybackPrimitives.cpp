// What the window shows of a pause and a resume, of the still-frame pause's picture, and the
// questions it asks for the session (the primitives and the pause's graph are the session's).
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/MessageBox.h"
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

bool TMainForm::Confirm(const QString& question) {
  return MessageBoxW(FSession.FHandle, question, WarningString, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void TMainForm::StillFramePictureGone() {
  AttachVideoWindows();
  FitVideoWindowsToPanel();
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  else MainPanelResize();
}
