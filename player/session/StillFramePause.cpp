// The still-frame pause: the medium pauses and a second graph shows its last picture, made from
// the transform's work picture, in the video panel.
#include <algorithm>
#include <vector>
#include "audio/idlevideo/IdleVideoSource.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "player/session/PlaybackSession.h"
#include "video/picture/ColorConvert.h"

void TPlaybackSession::StartStillFramePause() {
  TVideoTransform* media = FMediaVideoTrans;
  ComPtr<IBasicVideo> bv = GetBasicVideo();
  HRESULT hr = S_OK;
  auto* source = new TVideoSource(QStringLiteral("Video Source"), false, false, false, nullptr, &hr);
  const ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  TVideoSourceStream* stream = source->Stream();
  if (FAILED(hr) || !stream) {
    SetMediaControl(mcPause);
    return;
  }
  {
    TBCAutoLock l(&FPauseLock);
    stream->FOutWidth = std::max(2, int(media->FRealWidth));
    stream->FOutHeight = std::max(2, int(media->FOutHeight));
    stream->FBackDIB.SetSize(stream->FOutWidth, stream->FOutHeight);
    stream->FBackDIB.FillRect(0, 0, stream->FOutWidth, stream->FOutHeight, 0xFF000000u);
    FPauseStream = stream;
  }
  SetMediaControl(mcPause);
  PausePictureUpdate(media);
  if (!CreateIdleGraph() || !RenderIdleSource(source, u"Pause Video Source")) {
    FIdleGraphBuilder.Reset();
    TBCAutoLock l(&FPauseLock);
    FPauseStream = nullptr;
    return;
  }
  if (FIdleVideoTrans) {
    FIdleVideoTrans->FTimeTotal = media->FTimeTotal.load();
    FIdleVideoTrans->FTimeCurrent = media->FTimeCurrent.load();
    FIdleVideoTrans->FTitle = media->FTitle;
    FCurrentMediaTitle = media->FTitle;
  }
  // The medium's own picture goes out of sight; the second graph's takes its place.
  if (bv) bv->SetDestinationPosition(-10000, -10000, 10, 10);
  if (FView) FView->StillFramePictureShown();
  if (auto control = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) control->Run();
}

void TPlaybackSession::EndStillFramePause() {
  try {
    if (FMediaVideoTrans) FMediaVideoTrans->ResumeIdleRender();
    if (!FPauseStream) return;
    // The transform copies no more pictures into the source before the graph frees it.
    ForgetStillFrame();
    ReleaseIdleGraph();
    if (FView) FView->StillFramePictureGone();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

void TPlaybackSession::ForgetStillFrame() {
  TBCAutoLock l(&FPauseLock);
  FPauseStream = nullptr;
}

bool TPlaybackSession::IsPausePictureSource(TVideoTransform* transform) {
  return FPauseStream.load() && transform == FMediaVideoTrans;
}

// The transform's picture as it was last made, into the still-frame stream (the streaming thread
// after each frame while paused, the user-interface thread at the pause). The transform's lock
// comes first, as on the streaming thread.
void TPlaybackSession::PausePictureUpdate(TVideoTransform* transform) {
  if (!transform) return;
  TBCAutoLock picture(&transform->ReconnectLock());
  TBCAutoLock pause(&FPauseLock);
  TVideoSourceStream* stream = FPauseStream;
  const TYV12Image* work = transform->WorkPicture();
  const int w = int(transform->FRealWidth), h = int(transform->FOutHeight);
  if (!stream || !work || w <= 0 || h <= 0) return;
  std::vector<std::uint32_t> rows(std::size_t(w) * std::size_t(h));
  ConvertFromYV12(work, false, w, h, work->Width, reinterpret_cast<std::uint8_t*>(rows.data()), w, csBGRA32, 0);
  stream->StorePicture(rows.data(), w, h);
}
