// Media teardown: what the user was doing is stored (last file, position, volume, window layout,
// the per-file resume position), then the session releases the graph and everything of the medium.
#include "foundation/files/DataFolder.h"
#include <QFileInfo>
#include <QUrl>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "player/MainForm.h"
#include "controls/OutlineText.h"
#include "controls/dialogs/FolderExplorer.h"
#include "player/session/DirectShowOpen.h"
#include "player/playback/PlayListParser.h"
#include "player/session/ResumeStore.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

// The order matters: the open thread ends first, then settings and position are stored while the
// graph still exists, then the graph goes, and last the session forgets the medium and the earlier
// option set returns.
void TMainForm::ClearInterface() {
  // The flag is read and cleared in one step, so the leave to pass the busy check holds for this
  // call alone, even if it returns early.
  const bool own = std::exchange(FSession.FGate.OwnTeardown, false);
  if (MediaBusy() && !own) {
    // Asked from inside an open: while its build runs the user may force it down.
    if (ConfirmAbortOpen()) WhenOpenIsOver([this] { ClearInterface(); });
    // The caller gets control back with the medium still open; if the user agreed, the teardown
    // runs again once the open is over.
    return;
  }
  TMediaGate::TScope busy(FSession.FGate, FSession.FHandle);
  CreateSettingsStore();
  bool forcedDown = false;
  if (FSession.BuildingOpen()) {
    if (!ConfirmAbortOpen()) return;
    // The result is handed on to the graph's release and to the thread's final end below.
    forcedDown = FSession.ForceDownOpen();
  }
  // The thread reads the graph when asked for key frames: it ends before the graph goes.
  FSession.EndOpenThread(true, false);
  // A preview asked for goes with the medium.
  SliderThumbnailPanelTag = 0;
  // A playlist probe still running belongs to the medium that goes.
  if (FPlayListParser) FPlayListParser->CancelProbe();
  FSession.FOpenProgress.Reset();
  Guarded(Q_FUNC_INFO, [&] {
    {
      // The lock covers just this flag and is let go before the recordings are stopped.
      TBCAutoLock l(&FSession.FSubLock);
      FSession.FCaptionReading = false;
    }
    // A recording in progress ends with its medium.
    StopAudioCapture();
    StopStreamRecording();
    if (OutlineTextMsg) OutlineTextMsg->hide();
    FSession.FColorKey = 0x1FFFFFFF;
    FSession.FWdmChannel = 0;
    FIsSizeMoveEnter = FIsSizeChanged = false;
    UnhookVideoWindow();
    if (FolderSearchForm) FolderSearchForm->close();
    FSession.FOldVolumeValume = 0;
    {
      // The playlist's entry of what plays, for the resume of the next run.
      const int playing = PlayListForm ? PlayListForm->GetPlayingIndex() : -1;
      // No entry is found when what plays is not from the list; the session is then given a null
      // pointer instead of an entry.
      const PMyWStringItem item = playing >= 0 ? PlayListForm->FPlayList->GetItem(playing) : nullptr;
      TPlaybackSession::TLastMediumEntry entry;
      if (item) entry = {item->RunTime, item->FileSize, item->ExtedAPI, item->ImageURL};
      FSession.SaveLastMedium(item ? &entry : nullptr);
    }
    // Kept outside the block because SaveAudioInfo depends on it after the key has been closed,
    // and opens a key of its own.
    bool areaOpen = false;
    {
      TStoreKeyBlock area(OptionAreaPath());
      areaOpen = area.Open();
      // Volume and balance are written only while a medium's control exists; the equalizer bands
      // below are written whenever the key opens.
      if (areaOpen && FSession.FMediaControl) {
        SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), VolumeLevel);
        SettingsStore->WriteInteger(QStringLiteral("AudioBalance"), FAudioBalance);
        SettingsStore->WriteInteger(QStringLiteral("OldVolumeLevel"), FOldVolume);
      }
      if (areaOpen)
        for (int i = 0; i < 10; ++i)
          SettingsStore->WriteInteger(QString::fromUtf16(EqualizerBandNames[i]), std::int32_t(std::lround(EqualizerBands[i])));
    }
    // The next TV open tunes where this one was.
    FSession.SaveTunerChannel();
    if (areaOpen) SaveAudioInfo(false);
    // This has to come before ReleaseGraph, while the medium's graph is still there.
    if (FSaveFilePosition) FSession.SaveResumePosition();
    // The list entry's title goes back to the bare file name, without its folder.
    if (FSession.FSeamlessControl && PlayListForm) PlayListForm->SetMediaTitle(FSession.FCurrentMediaFile, QFileInfo(FSession.FCurrentMediaFile).fileName());
    // The window's own reference goes before the graph does, or it would keep the pin alive past
    // the release.
    FSoundRendererPin.Reset();
    FSession.ForgetStillFrame();
    FSession.ReleaseGraph(forcedDown);
    FreeFlashMovie();
    // With no medium, the background's size stands in for the video's, and the pixel size is made
    // equal to it.
    GetBackScreenSize(true, FVideoWidth, FVideoHeight);
    FVideoPixWidth = FVideoWidth;
    FVideoPixHeight = FVideoHeight;
    FWDMKeyPADUsing = false;
  });
  if (MainPanel) MainPanel->ClearPicture();
  // The thread ends with its message loop.
  FSession.EndOpenThread(false, forcedDown);
  FSession.ReleasePresenters();
  FSession.ForgetMedium();
  FSession.FAddInternalSub = 0;
  RefreshCaptionExplorer(-1);
  // A restore still pending when no medium had been open is kept for a later teardown;
  // FWasMediaOpen is therefore cleared only after this test.
  if (!FSession.PendingOptionSetRestore.isEmpty() && FSession.FWasMediaOpen) {
    if (RestoreAutoConfig && SelectedOptionSet != FSession.PendingOptionSetRestore) {
      {
        // The player state is saved while the outgoing set is still the selected one, before the
        // key and the name change.
        TStoreKeyBlock area(OptionAreaPath());
        if (area.Open()) SavePlayerState();
      }
      // ApplyAfterOptionSet stores "_*_" when no set was selected, which leads back to the plain
      // OptionArea key. A set named Movie gives OptionList\Movie.
      OptionAreaKey = FSession.PendingOptionSetRestore == QStringLiteral("_*_") ? QStringLiteral("OptionArea")
                                                                      : QStringLiteral("OptionList\\") + FSession.PendingOptionSetRestore;
      SelectedOptionSet = FSession.PendingOptionSetRestore;
      LoadAllOptions();
    }
    // Cleared even when RestoreAutoConfig is off, so that a later medium does not inherit the
    // request.
    FSession.PendingOptionSetRestore.clear();
  }
  FSession.FWasMediaOpen = false;
  MenuStateDirty = true;
}

// Window layouts are kept apart for audio and video skins. Mode 3 or a skin name containing
// "audio" in any case selects Audio, even in mode 0; other positive modes select Video, and the
// rest store nothing. With posonly set, the stored skin name is left alone.
void TMainForm::SaveAudioInfo(bool posonly) {
  QString prefix;
  if (FOldSkinMode == 3 || FCustomSkinName.toUpper().contains(QStringLiteral("AUDIO"))) prefix = QStringLiteral("Audio");
  else if (FOldSkinMode > 0) prefix = QStringLiteral("Video");
  else return;
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  if (!posonly) SettingsStore->WriteString(prefix + QStringLiteral("SkinName"), FCustomSkinName);
  // A maximized or full-screen window stores the rectangle it returns to, not the one it covers
  // now; the two flags below record the state itself.
  const QRect r = isMaximized() ? normalGeometry() : (FIsFullScreen ? FSession.FPreZoomedPos : geometry());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Left"), r.left());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Top"), r.top());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Width"), r.width());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Height"), r.height());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISZoom"), isMaximized());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISFull"), FIsFullScreen);
  // A playlist with a parent has coordinates relative to that parent, so its place is stored only
  // when it is a window of its own.
  if (PlayListForm && !PlayListForm->parentWidget()) {
    const QRect p = PlayListForm->geometry();
    SettingsStore->WriteInteger(prefix + QStringLiteral("PELeft"), p.left());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PETop"), p.top());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEWidth"), p.width());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEHeight"), p.height());
  }
}

// The video window is unhooked before its graph stops, the same order as in ClearInterface.
void TMainForm::StopIdleVideo() {
  Guarded(Q_FUNC_INFO, [&] {
    UnhookVideoWindow();
    FSession.StopIdleGraph();
  });
}
