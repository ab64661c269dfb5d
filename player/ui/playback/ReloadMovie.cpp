// The window's part of a reload (the session's): its spoken captions and overlay colours after
// the fast form, the idle picture when nothing played, and the full screen's fitted picture; and
// the picture's size once the transform was connected again.
#include "player/MainForm.h"
#include "video/transform/VideoTransform.h"

void TMainForm::ReLoadMovie(bool FastMode) {
  record(QStringLiteral("ReLoadMovie %1").arg(FastMode));
  FSession.ReLoadMovie(FastMode);
}

void TMainForm::FastReloaded() {
  for (QString& text : FVoiceSubList) text.clear();
  ApplyOverlayColorControl();
}

void TMainForm::ReloadEnds() {
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
}

void TMainForm::PictureRebuilt(TVideoTransform* trans) {
  FOverlayHandle = 0;
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), trans);
}
