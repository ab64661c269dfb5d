// What the window shows of a pause and a resume, and the still-frame pause with its second
// graph (the primitives are the session's).
#include <cstring>
#include <vector>
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/win32/Time.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "platform/dshow/ControlInterfaces.h"
#include "player/MainForm.h"
#include "video/picture/ColorConvert.h"
#include "video/transform/VideoTransform.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"
#include "foundation/utils/CaughtErrors.h"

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

// The still-frame pause: the medium pauses and a second graph shows its last picture, so the
// picture stays on screen (and takes the on-screen layers) while no sample reaches the sinks.
void TMainForm::StartStillFramePause() {
  TVideoTransform* media = FSession.FMediaVideoTrans;
  ComPtr<IBasicVideo> bv = FSession.GetBasicVideo();
  HRESULT hr = S_OK;
  auto* source = new TVideoSource(QStringLiteral("Video Source"), false, false, false, nullptr, &hr);
  const ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  TVideoSourceStream* stream = source->Stream();
  if (FAILED(hr) || !stream) {
    FSession.SetMediaControl(mcPause);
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
  FSession.SetMediaControl(mcPause);
  PausePictureUpdate(media);
  if (!FSession.CreateIdleGraph() || !FSession.RenderIdleSource(source, u"Pause Video Source")) {
    FSession.FIdleGraphBuilder.Reset();
    TBCAutoLock l(&FPauseLock);
    FPauseStream = nullptr;
    return;
  }
  if (FSession.FIdleVideoTrans) {
    FSession.FIdleVideoTrans->FTimeTotal = media->FTimeTotal.load();
    FSession.FIdleVideoTrans->FTimeCurrent = media->FTimeCurrent.load();
    FSession.FIdleVideoTrans->FTitle = media->FTitle;
    FSession.FCurrentMediaTitle = media->FTitle;
  }
  if (bv) bv->SetDestinationPosition(-10000, -10000, 10, 10);
  AttachVideoWindows();
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  FitVideoWindowsToPanel();
  if (auto control = QueryAs<IMediaControl>(FSession.FIdleGraphBuilder.Get())) control->Run();
  TopMostProcess();
}

void TMainForm::EndStillFramePause() {
  try {
    if (FSession.FMediaVideoTrans) FSession.FMediaVideoTrans->ResumeIdleRender();
    if (!FPauseStream) return;
    if (auto control = QueryAs<IMediaControl>(FSession.FIdleGraphBuilder.Get())) control->Stop();
    RemoveAllFilters(FSession.FIdleGraphBuilder.Get());
    if (FSession.FIdleVideoWindow) {
      FSession.FIdleVideoWindow->put_Visible(0);
      FSession.FIdleVideoWindow->put_Owner(0);
    }
    FSession.FIdleVideoTrans = nullptr;
    FSession.FIdleVideoWindow.Reset();
    FSession.FIdleGraphBuilder.Reset();
    {
      TBCAutoLock l(&FPauseLock);
      FPauseStream = nullptr;
    }
    FSession.FIdleAllocator.reset();
    FSession.FIdleEVRControl.reset();
    AttachVideoWindows();
    FitVideoWindowsToPanel();
    if (FIsFullScreen) PersistScreenMax(FInternalPersist);
    else MainPanelResize();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

bool TMainForm::IsPausePictureSource(TVideoTransform* transform) { return FPauseStream.load() && transform == FSession.FMediaVideoTrans; }

// The transform's picture as it was last made, into the still-frame stream (the streaming thread
// after each frame while paused, the UI thread at the pause). The transform's lock comes first,
// as on the streaming thread.
void TMainForm::PausePictureUpdate(TVideoTransform* transform) {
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

