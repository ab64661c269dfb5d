// The medium opened once more after a setting that takes effect only in a new graph: the fast
// form connects the video transform again inside the running graph, the full form opens the same
// source again at the same position with the subtitles it had.
#include "foundation/utils/ScopedRestore.h"
#include "player/session/PlaybackSession.h"
#include "subtitles/SmiAnalysis.h"

void TPlaybackSession::ReLoadMovie(bool FastMode) {
  if (FGate.IsBusy()) {
    FGate.Defer([this, FastMode] { ReLoadMovie(FastMode); });
    return;
  }
  if (FastMode && ReloadVideoTransform()) {
    if (FView) FView->FastReloaded();
  } else if (FMediaSeeking && !FCurrentMediaFile.isEmpty()) {
    // The subtitles stay through the reload: the old models come back once the open is over.
    auto old = std::make_shared<std::unique_ptr<TSmiAnalysis>>();
    {
      TBCAutoLock l(&FSubLock);
      *old = std::exchange(FBaseSmiAnalysis, std::make_unique<TSmiAnalysis>(&FSubLock));
    }
    const std::int64_t pos = GetMediaCurrentTime();
    // A clip (a CUE track) opens as the clip again: its position is relative to the clip.
    const QString name = OnlineVideoResolved ? OnlineVideoPageUrl : FClipRange + FCurrentMediaFile;
    auto restored = std::make_shared<bool>(false);
    auto restore = [this, old, restored] {
      if (std::exchange(*restored, true)) return;
      TBCAutoLock l(&FSubLock);
      FBaseSmiAnalysis = std::move(*old);
    };
    try {
      TRestore<bool> reloading(FReloadingMedium, true);
      ClearInterface();
      OpenMovie(name, pos, false, false, [restore](bool) { restore(); });
    } catch (...) {
      restore();
      throw;
    }
  } else if (FView) {
    FView->ShowIdlePicture();
  }
  if (FView) FView->ReloadEnds();
}
