// The end of a medium on the session's side: the open's thread stopped and ended, the resume
// position and the tuner's channel kept, the graph and all that holds into it, the presenters,
// and what the medium left in the subtitle models and the key-frame store. The window's teardown
// (ClearInterface) stores what the user was doing first and calls these.
#include <mutex>
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "foundation/files/DataFolder.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/CaughtErrors.h"
#include "foundation/utils/ScopedRestore.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"
#include "player/session/ResumeStore.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "sources/winamp/WinampInSource.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"
#include "video/text/CaptionMakeThread.h"

namespace {
// How long an open's thread is waited for before the teardown goes on without it.
constexpr int kOpenThreadWaitMs = 10000;
}  // namespace

std::shared_ptr<TOpenFileThread> TPlaybackSession::BuildingOpen() const {
  auto thread = CurrentOpenFileThread();
  return thread && ActiveOpenFileThread.load() == thread.get() && !thread->Opened() ? thread : nullptr;
}

void TPlaybackSession::AbortOpen(const std::shared_ptr<TOpenFileThread>& thread) {
  // A build that ended while the user was asked is left alone.
  if (!thread || ActiveOpenFileThread.load() != thread.get() || thread->Opened()) return;
  thread->Abort();
  FOpenAborted = true;
}

bool TPlaybackSession::ForceDownOpen() {
  auto thread = CurrentOpenFileThread();
  // Meanwhile what the build asks the window is answered. One that does not end is left the
  // graph it builds in: nothing it uses is freed under it.
  const bool ended = !thread || thread->Quit(kOpenThreadWaitMs);
  MediaOpening = false;
  FIsGraphBuilding = false;
  return !ended;
}

void TPlaybackSession::EndOpenThread(bool openedOnly, bool forcedDown) {
  auto thread = CurrentOpenFileThread();
  if (!thread || (openedOnly && !thread->Opened())) return;
  // A build that is still running ends on its own.
  if (thread->Quit(forcedDown ? 0 : kOpenThreadWaitMs)) thread->Release();
  SetCurrentOpenFileThread(nullptr);
}

void TPlaybackSession::SaveTunerChannel() {
  TOptionAreaKey key;
  if (!FTuner || !key.Open()) return;
  key.WriteInteger(FNetworkProvider ? QStringLiteral("WDMChannel_HDTV") : QStringLiteral("WDMChannel_Anal"), CurrentTunerChannel());
  key.WriteBool(QStringLiteral("WDMIsCableInput"), FIsInputCable);
}

// The per-file resume position: the last 300 ms (or no duration) count as played to the end.
void TPlaybackSession::SaveResumePosition() {
  if (!FMediaSeeking || FCurrentMediaFile.isEmpty() || !SettingsStore) return;
  std::int64_t position = 0, duration = 0;
  {
    TRestore<std::atomic<bool>> opening(MediaOpening, false);
    position = GetMediaCurrentTime();
    duration = GetMediaTotalTime();
  }
  WriteResumePosition(ResumeValueName(FClipRange, FCurrentMediaFile), position, duration);
}

void TPlaybackSession::SaveLastMedium(const TLastMediumEntry* entry) {
  if (FCurrentMediaFile.isEmpty() || !SettingsStore) return;
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  if (FMediaSeeking) {
    TRestore<std::atomic<bool>> opening(MediaOpening, false);
    SettingsStore->WriteInteger(QStringLiteral("LastPosition"), std::int32_t(GetMediaCurrentTime() / 100000));
  }
  // An address's user and password are not kept.
  SettingsStore->WriteString(QStringLiteral("LastFileName"), StripUrlUserInfo(FCurrentMediaFile));
  SettingsStore->WriteString(QStringLiteral("LastFileTitle"), FCurrentMediaTitle);
  for (const char16_t* name : {u"LastFileTime", u"LastFileSize", u"LastFileAPI", u"LastFileURL"})
    SettingsStore->WriteString(QString::fromUtf16(name), QString());
  if (!entry) return;
  SettingsStore->WriteString(QStringLiteral("LastFileTime"), QString::number(entry->RunTime));
  SettingsStore->WriteString(QStringLiteral("LastFileSize"), QString::number(entry->FileSize));
  SettingsStore->WriteString(QStringLiteral("LastFileAPI"), entry->Api);
  SettingsStore->WriteString(QStringLiteral("LastFileURL"), entry->ImageUrl);
}

// The medium's graph and all that holds into it, in the order the filters need: the sources that
// run threads of their own end first, the graph stops, the interfaces go, then the filters. After
// a forced-down open the build may still hold the filters: the graph is only released.
void TPlaybackSession::ReleaseGraph(bool forcedDown) {
  FSeamlessControl.Reset();
  FSoundPin.Reset();
  if (FMediaEventEx) FMediaEventEx->SetNotifyWindow(0, 0, 0);
  ReleaseIdleSourceWait();
  // The AVI source's index and reader threads end before the graph stops.
  if (auto avi = QueryAs<IZuvAVIMediaSource>(FAVIMediaSource.Get())) Guarded(Q_FUNC_INFO, [&] { avi->CloseMedia(); });
  FAVIMediaSource.Reset();
  if (CurrentQuickTimeSource) Guarded(Q_FUNC_INFO, [&] { CurrentQuickTimeSource->CloseMedia(); });
  CurrentQuickTimeSource = nullptr;
  CurrentMPlayerSplitter = nullptr;
  // The RealMedia source stays until its graph is emptied.
  if (CurrentRealMediaSource) Guarded(Q_FUNC_INFO, [&] { CurrentRealMediaSource->CloseMedia(); });
  if (CurrentWinampSource) Guarded(Q_FUNC_INFO, [&] { CurrentWinampSource->CloseMedia(); });
  CurrentWinampSource = nullptr;
  Guarded(Q_FUNC_INFO, [&] {
    if (FMediaControl) FMediaControl->Stop();
    if (auto idle = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) idle->Stop();
  });
  if (MainBasicAudio) MainBasicAudio->put_Volume(FOldVolumeValume);
  for (ComPtr<IVideoWindow>* w : {&FIdleVideoWindow, &FMediaVideoWindow})
    if (*w && FAILED((*w)->put_Visible(0))) w->Reset();
  if (FDDrawExclModeVideo) FDDrawExclModeVideo->SetCallbackInterface(nullptr, 0);
  FAudioStreamList.clear();
  FAudioTransList.clear();
  FChapterInfo.Reset();
  FDSMChapterBag.Reset();
  FIAMExtendedSeeking.Reset();
  FAudioStreamSelect.Reset();
  FVideoSource = nullptr;
  FIdleVideoTrans = FMediaVideoTrans = nullptr;
  FMediaAudioTrans = nullptr;
  FIdleVideoWindow.Reset();
  FMediaVideoWindow.Reset();
  CurrentLine21Decoder.Reset();
  MainBasicAudio.Reset();
  FMediaControl.Reset();
  FMediaSeeking.Reset();
  FMediaEventEx.Reset();
  FDDrawExclModeVideo.Reset();
  FVideoFrameStep.Reset();
  FVideoCodecInPin.Reset();
  FAudioCodecInPin.Reset();
  FVideoCodecOutPin.Reset();
  FAudioCodecOutPin.Reset();
  FZuvGetTitle.Reset();
  FAMNetworkStatus.Reset();
  FWMReaderAdvanced2.Reset();
  FWMHeaderInfo.Reset();
  FCaptionFilterList.clear();
  FSelectedCaptionFilter = nullptr;
  FWDMGraphBuilder.Reset();
  if (FDvdInfo2) Guarded(Q_FUNC_INFO, [&] { SaveDVDState(GetDataFolder() + QStringLiteral("BookMark.DVD")); });
  FDvdControl2.Reset();
  FDvdInfo2.Reset();
  FDvdControl.Reset();
  FDvdInfo.Reset();
  FDVDDomain = 0;
  FDVDFailed = false;
  FTuner.Reset();
  FTVTuner.Reset();
  FAnalogVideoDecoder.Reset();
  FHDTVReset.Reset();
  FCrossbar.Reset();
  FDBVTuner.Reset();
  FNetworkProvider.Reset();
  FTuningSpace.Reset();
  for (auto* list : {&FSignalStatistics, &FDeviceControl, &FFrequencyFilter, &FDigitalDemodulator, &FLNB}) list->clear();
  FOpenDVDDevice = FDVDNotuseVidTrans = FDVDNotuseAudTrans = false;
  if (TSmiAnalysis* smi = GetSmiAnalysis(-1, false)) smi->Clear();
  CloseRequested = false;
  FVideoCodec = FAudioCodec = QStringLiteral("No codec");
  FAudioCodecStrType.clear();
  FAudioCodecTagStr.clear();
  FAudioCodecNumType = 0;
  FVideoCodecFCC.clear();
  FVideoCodecAccel.clear();
  FVideoCodecNameEX.clear();
  FVideoCodecWidth = FVideoCodecHeight = 0;
  FVideoCodecFPS = 0;
  // The caption make thread goes with the medium; the next caption starts another.
  EndCaptionMakeThread();
  FSkinTitle = FMainTitle;
  FDestVideoRect = QRect();
  FVMRBitmap.reset();
  FVMRMixerControl9.Reset();
  FMFVideoProcessor.Reset();
  // The visualisation comes back with the next audio medium unless the window is too small.
  if (!FNextVisOn) FNextVisOn = FVisMag && !FIsMinSize;
  if (FNextVisOn) FNextVisOn = !FIsMinSize;
  FVisMag.reset();
  const bool hadGraph = bool(FMediaGraphBuilder);
  // After a forced-down open the build may still hold the filters: the graph is only released.
  if (!forcedDown) {
    Guarded(Q_FUNC_INFO, [&] { RemoveAllFilters(FMediaGraphBuilder.Get()); });
    Guarded(Q_FUNC_INFO, [&] { RemoveAllFilters(FIdleGraphBuilder.Get()); });
  }
  if (CurrentRealMediaSource) {
    Guarded(Q_FUNC_INFO, [&] { CurrentRealMediaSource->CloseEngine(); });
    CurrentRealMediaSource = nullptr;
    FRealMediaFilter.Reset();
  }
  FOverlayMixer.Reset();
  if (hadGraph) {
    delete FAudioRenList;
    FAudioRenList = nullptr;
    FWasMediaOpen = true;
  }
  FIdleGraphBuilder.Reset();
  if (hadGraph) {
    if (auto facade = QueryAs<IGetCustomGraphBuilder>(FMediaGraphBuilder.Get()); facade && !forcedDown)
      facade->FreeGraphBuilder();
    FMediaGraphBuilder.Reset();
  }
  FPassedMediaTime = 0;
  FOldTickCount = 0;
  FDirectDrawOverlay = false;
  FRepeatStart = FRepeatEnd = 0;
  FUseRepeat = false;
  FAudioBitrate = FAudioNumCh = 0;
  FStartRelPos = FEndRelPos = 0;
  FClipRange.clear();
  FIsOGGHaveVideo = false;
}

// The presenters and the enhanced renderer's faces go once the open's thread has ended.
void TPlaybackSession::ReleasePresenters() {
  Guarded(Q_FUNC_INFO, [&] { FIdleAllocator.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FMediaAllocator.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FMediaEVRControl.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FIdleEVRControl.reset(); });
}

void TPlaybackSession::ForgetMedium() {
  {
    TBCAutoLock l(&FSubLock);
    if (FBaseSmiAnalysis) FBaseSmiAnalysis->Clear();
    FSecSmiIndex = FThrSmiIndex = -1;
    FSmiList.clear();
    FFilterSmiIndex.clear();
    FMirrorBase = FMirrorOf = nullptr;
  }
  {
    std::lock_guard<std::mutex> g(KeyFrames->Lock);
    KeyFrames->Loaded = false;
    KeyFrames->List.Clear();
    ++KeyFrames->Generation;
  }
  // A seek of the next medium is never the repeat of one made in this one.
  LastSeekTarget = -1;
}

// The idle source's streaming thread may wait for its next picture: it goes on and ends, and the
// sound no longer reaches it.
void TPlaybackSession::ReleaseIdleSourceWait() {
  if (FMediaAudioTrans) FMediaAudioTrans->SetVideoSource(nullptr);
  if (!FVideoSource) return;
  FVideoSource->FStopVideo = false;
  FVideoSource->FEvent.Set();
  FVideoSource->FEvent.Reset();
}
