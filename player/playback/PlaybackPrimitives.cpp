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
  if (!FMediaControl) return E_NOTIMPL;
  try {
    switch (aMediaState) {
      case mcRun: return FMediaControl->Run();
      case mcPause: return FMediaControl->Pause();
      case mcStop: return FMediaControl->Stop();
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return E_NOTIMPL;
}

void TMainForm::PauseMedia() {
  if (!FMediaControl) return;
  // Drawing through DirectDraw the transform keeps its next picture and repaints it; the graph
  // pauses once that picture is taken (message 0x8B0).
  if (FMediaVideoTrans && FMediaVideoTrans->FDirectDraw) FMediaVideoTrans->PauseIdleRender();
  else if (AdvancedPause && !FIdleGraphBuilder && FMediaVideoTrans) StartStillFramePause();
  else SetMediaControl(mcPause);
  if (FOldTickCount) FPassedMediaTime += GetTickCount() - FOldTickCount;
  FOldTickCount = 0;
  TopMostProcess();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,5,0);"));
  if (FIsTimecodeGen) StopSmpteTimecode(true);
}

void TMainForm::ResumeMedia() {
  if (!FMediaControl) return;
  EndStillFramePause();
  SetMediaControl(mcRun);
  FOldTickCount = GetTickCount();
  TopMostProcess();
  if (FIsTimecodeGen) StartSmpteTimecode();
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,6,0);"));
}

// The still-frame pause: the medium pauses and a second graph shows its last picture, so the
// picture stays on screen (and takes the on-screen layers) while no sample reaches the sinks.
void TMainForm::StartStillFramePause() {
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
  if (bv) bv->SetDestinationPosition(-10000, -10000, 10, 10);
  AttachVideoWindows();
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  FitVideoWindowsToPanel();
  if (auto control = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) control->Run();
  TopMostProcess();
}

void TMainForm::EndStillFramePause() {
  try {
    if (FMediaVideoTrans) FMediaVideoTrans->ResumeIdleRender();
    if (!FPauseStream) return;
    if (auto control = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) control->Stop();
    RemoveAllFilters(FIdleGraphBuilder.Get());
    if (FIdleVideoWindow) {
      FIdleVideoWindow->put_Visible(0);
      FIdleVideoWindow->put_Owner(0);
    }
    FIdleVideoTrans = nullptr;
    FIdleVideoWindow.Reset();
    FIdleGraphBuilder.Reset();
    {
      TBCAutoLock l(&FPauseLock);
      FPauseStream = nullptr;
    }
    FIdleAllocator.reset();
    FIdleEVRControl.reset();
    AttachVideoWindows();
    FitVideoWindowsToPanel();
    if (FIsFullScreen) PersistScreenMax(FInternalPersist);
    else MainPanelResize();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

bool TMainForm::IsPausePictureSource(TVideoTransform* transform) { return FPauseStream.load() && transform == FMediaVideoTrans; }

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
  KeyFrameIndexText.clear();
  bool useKeyFrames = false;
  if (!KeyFrameSeekVeto) {
    TOptionAreaKey key;
    if (key.Open()) {
      UseDirKeyFrame = key.Bool(QStringLiteral("UseDirKeyFrame"), true);
      UseAVIKeyFrame = key.Bool(QStringLiteral("UseAVIKeyFrame"), true);
    }
    useKeyFrames = SliderSeeking ? UseAVIKeyFrame : UseDirKeyFrame;
  }
  if (pp < 0) pp = 0;
  if (!FMediaSeeking) return;
  pp += FStartRelPos;
  if (FUseRepeat) {
    FMediaSeeking->SetPositions(&pp, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    ExactSeekOnce = false;
    return;
  }
  if (!ExactSeekOnce && !KeyFramesLoaded && FCurrentMediaFile.contains(QStringLiteral("://"))) {
    try {
      LoadKeyFrames(FCurrentMediaFile);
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
    std::lock_guard<std::mutex> g(KeyFrameLock);
    frames.resize(std::size_t(KeyFrameList.Count()));
    for (int k = 0; k < KeyFrameList.Count(); ++k) frames[std::size_t(k)] = KeyFrameList[k];
  };
  if (!ExactSeekOnce && !KeyFrameSeekVeto && useKeyFrames && (KeyFramesLoaded || FOpenProgress)) {
    snapshot();
    if (FOpenProgress && frames.size() <= 3) {
      LoadKeyFrames(FCurrentMediaFile);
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
      if (SkipFrameView) KeyFrameIndexText = QStringLiteral(" (%1)").arg(i);
    }
  }
  if (!ExactSeekOnce && useKeyFrames) flags |= AM_SEEKING_SeekToKeyFrame;
  if (snapped && KeyFramesLoaded && i > 2 && flags == 5 && LastSeekTarget == pp) {
    // The same key-frame step twice in a row: two back, so repeated steps do not stick.
    pp = frames[std::size_t(i - 2)];
    if (SkipFrameView) KeyFrameIndexText = QStringLiteral(" (%1)").arg(i - 2);
  }
  LONGLONG current = -1;
  if (FAILED(FMediaSeeking->GetCurrentPosition(&current))) current = -1;
  // A target is skipped only while the position still stands on it: the same bookmark asked for
  // again after playback moved on is sought again.
  if (pp == 0 || pp != current) {
    FMediaSeeking->SetPositions(&pp, flags, nullptr, AM_SEEKING_NoPositioning);
    ExactSeekOnce = false;
    LastSeekTarget = pp;
  }
}

std::int64_t TMainForm::GetMediaCurrentTime() {
  if (MediaOpening || !FMediaSeeking) return 0;
  LONGLONG pos = 0;
  if (FAILED(FMediaSeeking->GetCurrentPosition(&pos))) return 0;
  if (FStartRelPos > 0) pos = std::max<LONGLONG>(0, pos - FStartRelPos);
  return pos;
}

std::int64_t TMainForm::GetMediaTotalTime() {
  if (MediaOpening || !FMediaSeeking) return 0;
  if (FEndRelPos > 0) return FEndRelPos - FStartRelPos;
  LONGLONG duration = 0;
  if (FAILED(FMediaSeeking->GetDuration(&duration))) return 0;
  return duration;
}

ComPtr<IBasicVideo> TMainForm::GetBasicVideo() {
  // The idle picture's graph while it runs, else the medium's: its presenter, the facade of the
  // stock enhanced renderer, or the video renderer itself.
  const bool idle = FIdleGraphBuilder != nullptr;
  if (TBaseAllocator* p = idle ? FIdleAllocator.get() : FMediaAllocator.get())
    return ComPtr<IBasicVideo>(static_cast<IBasicVideo2*>(p));
  if (TEVRControl* facade = idle ? FIdleEVRControl.get() : FMediaEVRControl.get())
    return ComPtr<IBasicVideo>(static_cast<IBasicVideo2*>(facade));
  if (ComPtr<IBaseFilter> r = FindVideoRenderer(idle ? FIdleGraphBuilder.Get() : FMediaGraphBuilder.Get()))
    return QueryAs<IBasicVideo>(r.Get());
  return {};
}
