// The playback primitives on the graph: run, pause and stop, the medium's pause and resume, the
// seek with its snapping to key frames and the user's seek, the position and length within the
// clip range, the play state, the renderer's video face and the decoders in the graph; an open's
// steps on the medium (its kind forgotten, the entry's range, the start position, the run, the
// title) and the stop at its start.
#include <QThread>
#include <cstdlib>
#include <vector>
#include "audio/decoder/FFAudioCodec.h"
#include "codecs/video/FFVideoCodec.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvCodecEx.h"
#include "platform/dshow/ControlInterfaces.h"
#include "foundation/utils/ZuvUtils.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"
#include "player/session/ResumeStore.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

QString TPlaybackSession::StartTitle(const QString& clipRange, const QString& tagTitle) {
  const QString entry = clipRange + FCurrentMediaFile;
  QString title = FView ? FView->MediaTitle(entry) : QString();
  bool tagTitles = false;
  {
    TOptionAreaKey key;
    if (key.Open()) tagTitles = !key.Bool(QStringLiteral("CannotGetTitleInfo"), true);
  }
  if (!tagTitle.isEmpty() && tagTitles) {
    title = tagTitle;
    if (FView) FView->SetMediaTitle(entry, title);
  }
  if (title.isEmpty()) title = ExtractUrlFileName(FCurrentMediaFile);
  FCurrentMediaTitle = title;
  if (FHiddenURL && FCurrentMediaFile.contains(QStringLiteral("://")))
    title = FCurrentMediaFile.contains(QStringLiteral("youtube.com"), Qt::CaseInsensitive) ? QStringLiteral("youtube")
                                                                                          : QStringLiteral("URL");
  // An FTP file shows its path on the server, never the address with its login.
  if (FCurrentMediaFile.toLower().startsWith(QStringLiteral("ftp://"))) {
    const int slash = FCurrentMediaFile.indexOf(u'/', 6);
    title = slash < 0 ? QStringLiteral("FTP") : FCurrentMediaFile.mid(slash);
  }
  return title;
}

HRESULT TPlaybackSession::SetMediaControl(TMediaCtrlType aMediaState) {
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

void TPlaybackSession::MediaSeek(std::int64_t pp, int Direction) {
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
  if (FDvdControl || FDvdControl2) {
    if (FDVDTotalTime > 0 && !IsPausedMedia() && !IsPausedStop()) DvdPlayAtTime(pp / 10000000);
    return;
  }
  if (!FMediaSeeking) return;
  pp += FStartRelPos;
  if (FUseRepeat) {
    FMediaSeeking->SetPositions(&pp, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    ExactSeekOnce = false;
    return;
  }
  if (!ExactSeekOnce && !KeyFrames->Loaded && FCurrentMediaFile.contains(QStringLiteral("://"))) {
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
    std::lock_guard<std::mutex> g(KeyFrames->Lock);
    frames.resize(std::size_t(KeyFrames->List.Count()));
    for (int k = 0; k < KeyFrames->List.Count(); ++k) frames[std::size_t(k)] = KeyFrames->List[k];
  };
  if (!ExactSeekOnce && !KeyFrameSeekVeto && useKeyFrames && (KeyFrames->Loaded || FOpenProgress)) {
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
  if (snapped && KeyFrames->Loaded && i > 2 && flags == 5 && LastSeekTarget == pp) {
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

void TPlaybackSession::SeekPos(std::int64_t xPos, bool IsAbs, int Direction) {
  if (SeekTo(xPos, IsAbs, Direction) && FView) FView->SpokenCaptionsCleared();
  RefreshCaption(true);
}

bool TPlaybackSession::SeekTo(std::int64_t xPos, bool IsAbs, int Direction) {
  if (IsAbs && xPos < 0) xPos = 0;
  constexpr std::int64_t second = 10000000;
  // A disc seeks by the navigator's time search, in whole seconds of its title.
  if (FDvdControl || FDvdControl2) {
    if (FDVDTotalTime <= 0 || IsPausedMedia() || IsPausedStop()) return false;
    std::int64_t target = IsAbs ? xPos / second : FDVDCurrentTime + xPos / second;
    if (xPos == 0) target = 0;
    else if (xPos == 1) target = FDVDTotalTime / 2;
    else if (xPos == 2) target = FDVDTotalTime - 30;
    DvdPlayAtTime(std::max<std::int64_t>(target, 0));
    return true;
  }
  if (!FMediaSeeking) return false;
  // Subtitles that arrive as samples of the medium are stale after a seek.
  {
    TBCAutoLock l(&FSubLock);  // the caption put thread reads the model and the slots
    if (FBaseSmiAnalysis && FBaseSmiAnalysis->FSmiType == 2) {
      const QString name = FBaseSmiAnalysis->FSmiFileName;
      FBaseSmiAnalysis->Clear();
      FBaseSmiAnalysis->FSmiFileName = name;
      FCurrentCaptionText[0].clear();
      FCurrentColorList[0].clear();
      FCurrentNormalCaptionIndex[0].clear();
      FCurrentForceCaptionIndex[0].clear();
    }
  }
  const std::int64_t total = GetMediaTotalTime();
  if (total <= 0) return true;
  std::int64_t target;
  if (xPos == 0) target = 0;
  else if (xPos == 1) target = total / 2;
  else if (xPos == 2) target = total - 30 * second;
  else target = IsAbs ? xPos : GetMediaCurrentTime() + xPos;
  MediaSeek(target, Direction);
  return true;
}

bool TPlaybackSession::DvdTimes(std::int64_t& current, std::int64_t& total) const {
  // The navigator's control and information interfaces come together: any of them says a disc plays.
  if (!FDvdControl && !FDvdControl2 && !FDvdInfo && !FDvdInfo2) return false;
  total = std::int64_t(FDVDTotalTime) * 10000000;
  current = (std::int64_t(FDVDCurrentTime) * 1000 + FDVDMSTime) * 10000;
  return true;
}

std::int64_t TPlaybackSession::GetMediaCurrentTime() {
  std::int64_t dvd = 0, total = 0;
  if (MediaOpening) return 0;
  if (DvdTimes(dvd, total)) return dvd;
  if (!FMediaSeeking) return 0;
  LONGLONG pos = 0;
  if (FAILED(FMediaSeeking->GetCurrentPosition(&pos))) return 0;
  if (FStartRelPos > 0) pos = std::max<LONGLONG>(0, pos - FStartRelPos);
  return pos;
}

std::int64_t TPlaybackSession::GetMediaTotalTime() {
  std::int64_t current = 0, dvd = 0;
  if (MediaOpening) return 0;
  if (DvdTimes(current, dvd)) return dvd;
  if (!FMediaSeeking) return 0;
  if (FEndRelPos > 0) return FEndRelPos - FStartRelPos;
  LONGLONG duration = 0;
  if (FAILED(FMediaSeeking->GetDuration(&duration))) return 0;
  return duration;
}

ComPtr<IBasicVideo> TPlaybackSession::GetBasicVideo() {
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

bool TPlaybackSession::IsPlayPauseMedia() const {
  if (MediaOpening || !FMediaControl) return false;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s == State_Paused || s == State_Running;
}

bool TPlaybackSession::IsPausedMedia() const {
  if (MediaOpening || !FMediaControl) return false;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s == State_Paused;
}

bool TPlaybackSession::IsPausedStop() const {
  if (MediaOpening || !FMediaControl) return true;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s != State_Running;
}

TFFAudioCodec* TPlaybackSession::GetZuvAudioCodec() {
  if (FAudioCodecInPin)
    if (auto c = QueryAs<IZuvAudioCodec>(GetFilterFromPin(FAudioCodecInPin.Get()).Get())) return c->GetBaseFilter();
  for (ComPtr<IBaseFilter>& f : GraphFilters(FMediaGraphBuilder.Get()))
    if (auto c = QueryAs<IZuvAudioCodec>(f.Get())) return c->GetBaseFilter();
  return nullptr;
}

TFFVideoCodec* TPlaybackSession::GetZuvVideoCodec() {
  TFFVideoCodec* last = nullptr;
  for (ComPtr<IBaseFilter>& f : GraphFilters(FMediaGraphBuilder.Get()))
    if (auto c = QueryAs<IZuvVideoCodec>(f.Get())) last = c->GetBaseFilter();
  return last;
}

ComPtr<IZuvVideoEx> TPlaybackSession::GetZuvVideoEx() {
  for (ComPtr<IBaseFilter>& f : GraphFilters(FMediaGraphBuilder.Get()))
    if (auto ex = QueryAs<IZuvVideoEx>(f.Get())) return ex;
  return nullptr;
}

ComPtr<IZuvAudioEx> TPlaybackSession::GetZuvAudioEx() {
  for (ComPtr<IBaseFilter>& f : GraphFilters(FMediaGraphBuilder.Get()))
    if (auto ex = QueryAs<IZuvAudioEx>(f.Get())) return ex;
  return nullptr;
}

QStringList TPlaybackSession::MediaPartFiles() const {
  QStringList files;
  if (FSeamlessControl)
    if (TMyWideStrings* list = FSeamlessControl->GetFiles(); list && list->GetCount() > 1)
      for (int i = 0; i < list->GetCount(); ++i) files << list->Get(i);
  return files;
}

void TPlaybackSession::PauseMedia() {
  if (!FMediaControl) return;
  // Drawing through DirectDraw the transform keeps its next picture and repaints it; the graph
  // pauses once that picture is taken (message 0x8B0).
  if (FMediaVideoTrans && FMediaVideoTrans->FDirectDraw) FMediaVideoTrans->PauseIdleRender();
  // The still picture needs the view's panel to show in.
  else if (AdvancedPause && !FIdleGraphBuilder && FMediaVideoTrans && FView) StartStillFramePause();
  else SetMediaControl(mcPause);
  if (FOldTickCount) FPassedMediaTime += GetTickCount() - FOldTickCount;
  FOldTickCount = 0;
  if (FView) FView->PlaybackPaused();
}

void TPlaybackSession::ResumeMedia() {
  if (!FMediaControl) return;
  EndStillFramePause();
  SetMediaControl(mcRun);
  FOldTickCount = GetTickCount();
  if (FView) FView->PlaybackResumed();
}

void TPlaybackSession::ForgetMediumKind() {
  FIsMediaShoucast = FIsMediaIcecast = FIsOggStream = FIsMediaAsf = FIsWindowMediaFile = FIsMediaAVI = FISHTTPMedia = false;
  FContentLength = 0;
}

bool TPlaybackSession::ReadClipRange(const QString& clip) {
  std::int32_t start = 0, end = 0;
  if (StrScanFormat(clip, QStringLiteral("<%d,%d>"), {&start, &end}) == 2) {
    FStartRelPos = std::int64_t(start) * 10000000;
    FEndRelPos = std::int64_t(end) * 10000000;
  }
  if (FStartRelPos < 0) return false;
  // No end: the clip runs to the medium's end.
  if (FEndRelPos == 0) FEndRelPos = GetMediaTotalTime();
  return true;
}

std::int64_t TPlaybackSession::StartPosition(std::int64_t asked, bool resume, bool soundSkin) {
  if (resume && asked == 0) asked = ReadResumePosition(ResumeValueName(FClipRange, FCurrentMediaFile));
  bool skipOnlyVideo = true;
  int skipMode = 0, skipPos = 0;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      skipOnlyVideo = key.Bool(QStringLiteral("UseSkipOnlyVideo"), true);
      skipMode = key.Integer(QStringLiteral("SkipStarModet"), 0);
      skipPos = key.Integer(QStringLiteral("SkipStartPos"), 0);
    }
  }
  if (!(skipOnlyVideo && soundSkin) && asked == 0 && skipMode == 1) asked = std::int64_t(skipPos) * 10000000;
  return asked;
}

HRESULT TPlaybackSession::RunOpenedMedium(const QString& countryCodes) {
  if (FAudioStreamSelect) ChooseStreams(countryCodes);
  const HRESULT hr = SetMediaControl(mcRun);
  // The open's thread reads the key frames now that the medium runs.
  if (auto thread = CurrentOpenFileThread(); thread && ActiveOpenFileThread.load() == thread.get()) {
    if (UseDirKeyFrame || UseAVIKeyFrame) thread->SetKeyFrameJob(KeyFrameJob());
    PostThreadMessage(thread->ThreadId(), MsgOpenThreadKeyFrames, 0, hr);
  }
  return hr;
}

void TPlaybackSession::StopAtStart() {
  if (FMediaControl) FMediaControl->Stop();
  if (FMediaVideoTrans) FMediaVideoTrans->FTimeCurrent = 0;
  PauseMedia();
  // The pause settles before the seek.
  QThread::msleep(50);
  MediaSeek(0, -1);
  if (FIdleVideoTrans) FIdleVideoTrans->FTimeCurrent = 0;
}
