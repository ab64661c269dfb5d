// Opening what plays once more after a setting that takes effect only in a new graph: the same
// source at the same position, with the subtitles it had.
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

void TMainForm::ReLoadMovie(bool FastMode) {
  if (MediaBusy()) {
    DeferCommand([this, FastMode] { ReLoadMovie(FastMode); });
    return;
  }
  record(QStringLiteral("ReLoadMovie %1").arg(FastMode));
  // The fast form rebuilds only a video transform's connections and output device inside the
  // running graph; that rebuild comes with the rest of the window's life, and until then the
  // graph is left as it is.
  if (FastMode && ((FMediaVideoTrans && FMediaControl && FMediaGraphBuilder) || (FIdleVideoTrans && FIdleGraphBuilder)))
    return;
  if (FMediaSeeking && !FCurrentMediaFile.isEmpty()) {
    std::unique_ptr<TSmiAnalysis> old;
    {
      TBCAutoLock l(&FSubLock);
      old = std::exchange(FBaseSmiAnalysis, std::make_unique<TSmiAnalysis>(&FSubLock));
    }
    const std::int64_t pos = GetMediaCurrentTime();
    const QString name = OnlineVideoResolved ? OnlineVideoPageUrl : FCurrentMediaFile;
    auto restore = [&] {
      TBCAutoLock l(&FSubLock);
      FBaseSmiAnalysis = std::move(old);
    };
    try {
      TRestore<bool> reloading(FReloadingMedium, true);
      ClearInterface();
      OpenMovie(name, pos, false, false);
    } catch (...) {
      restore();
      throw;
    }
    restore();
  } else {
    StartIdleVideo(true, RestoreNormal, false);
  }
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
}
