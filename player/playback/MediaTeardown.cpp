// Media teardown: what the user was doing is stored (last file, position, volume, window layout,
// the per-file resume position), then the graph and everything of the medium is released.
#include "foundation/files/DataFolder.h"
#include "video/text/CaptionMakeThread.h"
#include <QFileInfo>
#include <QUrl>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "player/MainForm.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "controls/OutlineText.h"
#include "controls/dialogs/FolderExplorer.h"
#include "player/playback/DirectShowOpen.h"
#include "player/playback/PlayListParser.h"
#include "player/playback/ResumeStore.h"
#include "playlist/PlayListForm.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/winamp/WinampInSource.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// How long a forced-down open is waited for before the teardown goes on without it.
constexpr int kForceDownWaitMs = 10000;

}  // namespace

void TMainForm::ClearInterface() {
  const bool own = std::exchange(FGate.OwnTeardown, false);
  if (MediaBusy() && !own) {
    // Asked from inside an open: while its build runs the user may force it down.
    if (ConfirmAbortOpen()) DeferCommand([this] { ClearInterface(); });
    return;
  }
  TBusyScope busy(this);
  CreateSettingsStore();
  bool forcedDown = false;
  if (auto thread = CurrentOpenFileThread(); thread && ActiveOpenFileThread.load() == thread.get() && !thread->Opened()) {
    if (!ConfirmAbortOpen()) return;
    // The aborted build ends soon; meanwhile the window keeps its messages flowing. One that
    // does not is left the graph it builds in: nothing it uses is freed under it.
    forcedDown = !thread->Quit(kForceDownWaitMs);
    MediaOpening = false;
    FIsGraphBuilding = false;
  }
  // The thread reads the graph when asked for key frames: it ends before the graph goes.
  if (auto thread = CurrentOpenFileThread(); thread && thread->Opened()) {
    if (thread->Quit(kForceDownWaitMs)) thread->Release();
    SetCurrentOpenFileThread(nullptr);
  }
  // A preview asked for goes with the medium.
  SliderThumbnailPanelTag = 0;
  // A playlist probe still running belongs to the medium that goes.
  if (FPlayListParser) FPlayListParser->CancelProbe();
  FOpenProgress.Reset();
  Guarded(Q_FUNC_INFO, [&] {
    {
      TBCAutoLock l(&FSubLock);
      FCaptionReading = false;
    }
    // A recording in progress ends with its medium.
    StopAudioCapture();
    StopStreamRecording();
    if (OutlineTextMsg) OutlineTextMsg->hide();
    FColorKey = 0x1FFFFFFF;
    FWdmChannel = 0;
    FIsSizeMoveEnter = FIsSizeChanged = false;
    UnhookVideoWindow();
    if (FolderSearchForm) FolderSearchForm->close();
    FOldVolumeValume = 0;
    if (!FCurrentMediaFile.isEmpty()) {
      TStoreKeyBlock identity(IdentityKeyPath());
      if (identity.Open()) {
        if (FMediaSeeking) {
          TRestore<std::atomic<bool>> opening(MediaOpening, false);
          SettingsStore->WriteInteger(QStringLiteral("LastPosition"), std::int32_t(GetMediaCurrentTime() / 100000));
        }
        SettingsStore->WriteString(QStringLiteral("LastFileName"), StripUrlUserInfo(FCurrentMediaFile));
        SettingsStore->WriteString(QStringLiteral("LastFileTitle"), FCurrentMediaTitle);
        for (const char16_t* name : {u"LastFileTime", u"LastFileSize", u"LastFileAPI", u"LastFileURL"})
          SettingsStore->WriteString(QString::fromUtf16(name), QString());
        const int playing = PlayListForm ? PlayListForm->GetPlayingIndex() : -1;
        if (const PMyWStringItem item = playing >= 0 ? PlayListForm->FPlayList->GetItem(playing) : nullptr) {
          SettingsStore->WriteString(QStringLiteral("LastFileTime"), QString::number(item->RunTime));
          SettingsStore->WriteString(QStringLiteral("LastFileSize"), QString::number(item->FileSize));
          SettingsStore->WriteString(QStringLiteral("LastFileAPI"), item->ExtedAPI);
          SettingsStore->WriteString(QStringLiteral("LastFileURL"), item->ImageURL);
        }
      }
    }
    bool areaOpen = false;
    {
      TStoreKeyBlock area(OptionAreaPath());
      areaOpen = area.Open();
      if (areaOpen && FMediaControl) {
        SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), VolumeLevel);
        SettingsStore->WriteInteger(QStringLiteral("AudioBalance"), FAudioBalance);
        SettingsStore->WriteInteger(QStringLiteral("OldVolumeLevel"), FOldVolume);
      }
      if (areaOpen)
        for (int i = 0; i < 10; ++i)
          SettingsStore->WriteInteger(QString::fromUtf16(EqualizerBandNames[i]), std::int32_t(std::lround(EqualizerBands[i])));
      // The next TV open tunes where this one was.
      if (areaOpen && FTuner) {
        SettingsStore->WriteInteger(FNetworkProvider ? QStringLiteral("WDMChannel_HDTV") : QStringLiteral("WDMChannel_Anal"),
                                    CurrentTunerChannel());
        SettingsStore->WriteBool(QStringLiteral("WDMIsCableInput"), FIsInputCable);
      }
    }
    if (areaOpen) SaveAudioInfo(false);
    SaveResumePosition();
    if (FSeamlessControl && PlayListForm) PlayListForm->SetMediaTitle(FCurrentMediaFile, QFileInfo(FCurrentMediaFile).fileName());
    FSeamlessControl.Reset();
    FSoundPin.Reset();
    FSoundRendererPin.Reset();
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
    FPauseStream = nullptr;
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
    FreeFlashMovie();
    FPassedMediaTime = 0;
    FOldTickCount = 0;
    FDirectDrawOverlay = false;
    GetBackScreenSize(true, FVideoWidth, FVideoHeight);
    FVideoPixWidth = FVideoWidth;
    FVideoPixHeight = FVideoHeight;
    FRepeatStart = FRepeatEnd = 0;
    FUseRepeat = false;
    FAudioBitrate = FAudioNumCh = 0;
    FStartRelPos = FEndRelPos = 0;
    FClipRange.clear();
    FIsOGGHaveVideo = false;
    FWDMKeyPADUsing = false;
  });
  if (MainPanel) MainPanel->ClearPicture();
  if (auto thread = CurrentOpenFileThread()) {
    // The thread ends with its message loop; a build that is still running ends on its own.
    if (thread->Quit(forcedDown ? 0 : kForceDownWaitMs)) thread->Release();
    SetCurrentOpenFileThread(nullptr);
  }
  Guarded(Q_FUNC_INFO, [&] { FIdleAllocator.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FMediaAllocator.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FMediaEVRControl.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FIdleEVRControl.reset(); });
  {
    TBCAutoLock l(&FSubLock);
    if (FBaseSmiAnalysis) FBaseSmiAnalysis->Clear();
    FSecSmiIndex = FThrSmiIndex = -1;
    FSmiList.clear();
    FFilterSmiIndex.clear();
    FAddInternalSub = 0;
  }
  RefreshCaptionExplorer(-1);
  {
    std::lock_guard<std::mutex> g(KeyFrameLock);
    KeyFramesLoaded = false;
    KeyFrameList.Clear();
    ++KeyFrameGeneration;
  }
  // A seek of the next medium is never the repeat of one made in this one.
  LastSeekTarget = -1;
  if (!PendingOptionSetRestore.isEmpty() && FWasMediaOpen) {
    if (RestoreAutoConfig && SelectedOptionSet != PendingOptionSetRestore) {
      {
        TStoreKeyBlock area(OptionAreaPath());
        if (area.Open()) SavePlayerState();
      }
      OptionAreaKey = PendingOptionSetRestore == QStringLiteral("_*_") ? QStringLiteral("OptionArea")
                                                                      : QStringLiteral("OptionList\\") + PendingOptionSetRestore;
      SelectedOptionSet = PendingOptionSetRestore;
      LoadAllOptions();
    }
    PendingOptionSetRestore.clear();
  }
  FWasMediaOpen = false;
  MenuStateDirty = true;
}

// The per-file resume position: the last 300 ms (or no duration) count as played to the end.
void TMainForm::SaveResumePosition() {
  if (!FSaveFilePosition || !FMediaSeeking || FCurrentMediaFile.isEmpty() || !SettingsStore) return;
  std::int64_t position = 0, duration = 0;
  {
    TRestore<std::atomic<bool>> opening(MediaOpening, false);
    position = GetMediaCurrentTime();
    duration = GetMediaTotalTime();
  }
  WriteResumePosition(ResumeValueName(FClipRange, FCurrentMediaFile), position, duration);
}

void TMainForm::SaveAudioInfo(bool posonly) {
  QString prefix;
  if (FOldSkinMode == 3 || FCustomSkinName.toUpper().contains(QStringLiteral("AUDIO"))) prefix = QStringLiteral("Audio");
  else if (FOldSkinMode > 0) prefix = QStringLiteral("Video");
  else return;
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  if (!posonly) SettingsStore->WriteString(prefix + QStringLiteral("SkinName"), FCustomSkinName);
  const QRect r = isMaximized() ? normalGeometry() : (FIsFullScreen ? FPreZoomedPos : geometry());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Left"), r.left());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Top"), r.top());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Width"), r.width());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Height"), r.height());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISZoom"), isMaximized());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISFull"), FIsFullScreen);
  if (PlayListForm && !PlayListForm->parentWidget()) {
    const QRect p = PlayListForm->geometry();
    SettingsStore->WriteInteger(prefix + QStringLiteral("PELeft"), p.left());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PETop"), p.top());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEWidth"), p.width());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEHeight"), p.height());
  }
}

// The idle source's streaming thread may wait for its next picture: it goes on and ends, and the
// sound no longer reaches it.
void TMainForm::ReleaseIdleSourceWait() {
  if (FMediaAudioTrans) FMediaAudioTrans->SetVideoSource(nullptr);
  if (!FVideoSource) return;
  FVideoSource->FStopVideo = false;
  FVideoSource->FEvent.Set();
  FVideoSource->FEvent.Reset();
}

void TMainForm::StopIdleVideo() {
  Guarded(Q_FUNC_INFO, [&] {
    UnhookVideoWindow();
    ReleaseIdleSourceWait();
    if (auto idle = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) idle->Stop();
    if (FIdleVideoWindow) {
      FIdleVideoWindow->put_Visible(0);
      FIdleVideoWindow->put_Owner(0);
    }
    FVideoSource = nullptr;
    FIdleVideoWindow.Reset();
    FIdleVideoTrans = nullptr;
    RemoveAllFilters(FIdleGraphBuilder.Get());
    FIdleGraphBuilder.Reset();
  });
  Guarded(Q_FUNC_INFO, [&] { FIdleAllocator.reset(); });
  Guarded(Q_FUNC_INFO, [&] { FIdleEVRControl.reset(); });
}
