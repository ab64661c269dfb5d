// Opening what plays once more after a setting that takes effect only in a new graph. The fast
// form is the session's (the video transform connected again inside the running graph); the full
// form opens the same source again at the same position, with the subtitles it had.
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "video/transform/VideoTransform.h"

void TMainForm::ReLoadMovie(bool FastMode) {
  if (MediaBusy()) {
    DeferCommand([this, FastMode] { ReLoadMovie(FastMode); });
    return;
  }
  record(QStringLiteral("ReLoadMovie %1").arg(FastMode));
  if (FastMode && FSession.ReloadVideoTransform()) {
    for (QString& text : FVoiceSubList) text.clear();
    ApplyOverlayColorControl();
  } else if (FSession.FMediaSeeking && !FSession.FCurrentMediaFile.isEmpty()) {
    // The subtitles stay through the reload: the old models come back once the open is over.
    auto old = std::make_shared<std::unique_ptr<TSmiAnalysis>>();
    {
      TBCAutoLock l(&FSession.FSubLock);
      *old = std::exchange(FSession.FBaseSmiAnalysis, std::make_unique<TSmiAnalysis>(&FSession.FSubLock));
    }
    const std::int64_t pos = FSession.GetMediaCurrentTime();
    // A clip (a CUE track) opens as the clip again: its position is relative to the clip.
    const QString name = OnlineVideoResolved ? OnlineVideoPageUrl : FSession.FClipRange + FSession.FCurrentMediaFile;
    auto restored = std::make_shared<bool>(false);
    auto restore = [this, old, restored] {
      if (std::exchange(*restored, true)) return;
      TBCAutoLock l(&FSession.FSubLock);
      FSession.FBaseSmiAnalysis = std::move(*old);
    };
    try {
      TRestore<bool> reloading(FReloadingMedium, true);
      ClearInterface();
      OpenMovie(name, pos, false, false, [restore](bool) { restore(); });
    } catch (...) {
      restore();
      throw;
    }
  } else {
    StartIdleVideo(true, RestoreNormal, false);
  }
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
}

void TMainForm::PictureRebuilt(TVideoTransform* trans) {
  FOverlayHandle = 0;
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), trans);
}
