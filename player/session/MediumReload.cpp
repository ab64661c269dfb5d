// The open of a source as the user asks for it (it waits while another open or a teardown runs),
// and the medium opened once more after a setting that takes effect only in a new graph: the
// fast form connects the video transform again inside the running graph, the full form opens
// the same source again at the same position with the subtitles it had.
#include "foundation/utils/ScopedRestore.h"
#include "player/session/PlaybackSession.h"
#include "subtitles/SmiAnalysis.h"

bool TPlaybackSession::OpenMovie(const QString& Source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                                 std::function<void(bool)> then) {
  if (!Source.isEmpty() && FGate.IsBusy()) {
    FGate.DeferOpen(Source, [this, Source, pp, isloadsami, ForceSeamless, then = std::move(then)] {
      OpenMovie(Source, pp, isloadsami, ForceSeamless, then);
    });
    return false;
  }
  return RunOpen(OpenMovieSteps(Source, pp, isloadsami, ForceSeamless), std::move(then));
}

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
