// Playback primitives: run, pause, stop, resume, seek with snapping to key frames, the current
// position and the duration (both relative to the clip range), the renderer's IBasicVideo.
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

HRESULT TMainForm::SetMediaControl(TMediaCtrlType aMediaState) {
  if (!FSession.FMediaControl) return E_NOTIMPL;
  try {
    switch (aMediaState) {
      case mcRun: return FSession.FMediaControl->Run();
      case mcPause: return FSession.FMediaControl->Pause();
      case mcStop: return FSession.FMediaControl->Stop();
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return E_NOTIMPL;
}

void TMainForm::PauseMedia() {
  if (!FSession.FMediaControl) return;
  // Drawing through DirectDraw the transform keeps its next picture and repaints it; the graph
  // pauses once that picture is taken (message 0x8B0).
  if (FSession.FMediaVideoTrans && FSession.FMediaVideoTrans->FDirectDraw) FSession.FMediaVideoTrans->PauseIdleRender();
  else if (AdvancedPause && !FSession.FIdleGraphBuilder && FSession.FMediaVideoTrans) StartStillFramePause();
  else SetMediaControl(mcPause);
  if (FSession.FOldTickCount) FSession.FPassedMediaTime += GetTickCount() - FSession.FOldTickCount;
  FSession.FOldTickCount = 0;
  TopMostProcess();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,5,0);"));
  if (FIsTimecodeGen) StopSmpteTimecode(true);
}

void TMainForm::ResumeMedia() {
  if (!FSession.FMediaControl) return;
  EndStillFramePause();
  SetMediaControl(mcRun);
  FSession.FOldTickCount = GetTickCount();
  TopMostProcess();
  if (FIsTimecodeGen) StartSmpteTimecode();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,6,0);"));
}

// The still-frame pause: the medium pauses and a second graph shows its last picture, so the
// picture stays on screen (and takes the on-screen layers) while no sample reaches the sinks.
void TMainForm::StartStillFramePause() {
  TVideoTransform* media = FSession.FMediaVideoTrans;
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

void TMainForm::MediaSeek(std::int64_t pp, int Direction) {
  FSession.KeyFrameIndexText.clear();
  bool useKeyFrames = false;
  if (!FSession.KeyFrameSeekVeto) {
    TOptionAreaKey key;
    if (key.Open()) {
      UseDirKeyFrame = key.Bool(QStringLiteral("UseDirKeyFrame"), true);
      UseAVIKeyFrame = key.Bool(QStringLiteral("UseAVIKeyFrame"), true);
    }
    useKeyFrames = FSession.SliderSeeking ? UseAVIKeyFrame : UseDirKeyFrame;
  }
  if (pp < 0) pp = 0;
  if (!FSession.FMediaSeeking) return;
  pp += FSession.FStartRelPos;
  if (FSession.FUseRepeat) {
    FSession.FMediaSeeking->SetPositions(&pp, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    FSession.ExactSeekOnce = false;
    return;
  }
  if (!FSession.ExactSeekOnce && !FSession.KeyFrames->Loaded && FSession.FCurrentMediaFile.contains(QStringLiteral("://"))) {
    try {
      LoadKeyFrames(FSession.FCurrentMediaFile);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  DWORD flags = AM_SEEKING_AbsolutePositioning;
  int i = 0;
  bool snapped = false;
  // One copy of the list serves the whole seek: the open-file thread may replace it meanwhile.
  std::vector<std::int64_t> frames;
  auto snapshot = [&] {
    std::lock_guard<std::mutex> g(FSession.KeyFrames->Lock);
    frames.resize(std::size_t(FSession.KeyFrames->List.Count()));
    for (int k = 0; k < FSession.KeyFrames->List.Count(); ++k) frames[std::size_t(k)] = FSession.KeyFrames->List[k];
  };
  if (!FSession.ExactSeekOnce && !FSession.KeyFrameSeekVeto && useKeyFrames && (FSession.KeyFrames->Loaded || FSession.FOpenProgress)) {
    snapshot();
    if (FSession.FOpenProgress && frames.size() <= 3) {
      LoadKeyFrames(FSession.FCurrentMediaFile);
      snapshot();
    }
    const int n = int(frames.size());
    const auto at = [&](int k) { return frames[std::size_t(k)]; };
    if (n > 3) {
      // The nearest key frame: walk while the distance does not grow (ties move on).
      auto dist = [&](int k) { return std::llabs(at(k) - pp); };
      while (i + 1 < n && dist(i + 1) <= dist(i)) ++i;
      if (Direction == 0) {
        pp = at(i);
      } else if (Direction < 0) {
        if (at(i) < pp) pp = at(i);
        else {
          if (i == 0) i = 1;
          pp = at(--i);
        }
      } else {
        if (at(i) > pp) pp = at(i);
        else {
          if (i == n - 1) --i;
          pp = at(++i);
        }
      }
      snapped = true;
      if (SkipFrameView) FSession.KeyFrameIndexText = QStringLiteral(" (%1)").arg(i);
    }
  }
  if (!FSession.ExactSeekOnce && useKeyFrames) flags |= AM_SEEKING_SeekToKeyFrame;
  if (snapped && FSession.KeyFrames->Loaded && i > 2 && flags == 5 && FSession.LastSeekTarget == pp) {
    // The same key-frame step twice in a row: two back, so repeated steps do not stick.
    pp = frames[std::size_t(i - 2)];
    if (SkipFrameView) FSession.KeyFrameIndexText = QStringLiteral(" (%1)").arg(i - 2);
  }
  LONGLONG current = -1;
  if (FAILED(FSession.FMediaSeeking->GetCurrentPosition(&current))) current = -1;
  // A target is skipped only while the position still stands on it: the same bookmark asked for
  // again after playback moved on is sought again.
  if (pp == 0 || pp != current) {
    FSession.FMediaSeeking->SetPositions(&pp, flags, nullptr, AM_SEEKING_NoPositioning);
    FSession.ExactSeekOnce = false;
    FSession.LastSeekTarget = pp;
  }
}

std::int64_t TMainForm::GetMediaCurrentTime() {
  if (FSession.MediaOpening || !FSession.FMediaSeeking) return 0;
  LONGLONG pos = 0;
  if (FAILED(FSession.FMediaSeeking->GetCurrentPosition(&pos))) return 0;
  if (FSession.FStartRelPos > 0) pos = std::max<LONGLONG>(0, pos - FSession.FStartRelPos);
  return pos;
}

std::int64_t TMainForm::GetMediaTotalTime() {
  if (FSession.MediaOpening || !FSession.FMediaSeeking) return 0;
  if (FSession.FEndRelPos > 0) return FSession.FEndRelPos - FSession.FStartRelPos;
  LONGLONG duration = 0;
  if (FAILED(FSession.FMediaSeeking->GetDuration(&duration))) return 0;
  return duration;
}

ComPtr<IBasicVideo> TMainForm::GetBasicVideo() {
  // The idle picture's graph while it runs, else the medium's: its presenter, the facade of the
  // stock enhanced renderer, or the video renderer itself.
  const bool idle = FSession.FIdleGraphBuilder != nullptr;
  if (TBaseAllocator* p = idle ? FSession.FIdleAllocator.get() : FSession.FMediaAllocator.get())
    return ComPtr<IBasicVideo>(static_cast<IBasicVideo2*>(p));
  if (TEVRControl* facade = idle ? FSession.FIdleEVRControl.get() : FSession.FMediaEVRControl.get())
    return ComPtr<IBasicVideo>(static_cast<IBasicVideo2*>(facade));
  if (ComPtr<IBaseFilter> r = FindVideoRenderer(idle ? FSession.FIdleGraphBuilder.Get() : FSession.FMediaGraphBuilder.Get()))
    return QueryAs<IBasicVideo>(r.Get());
  return {};
}
