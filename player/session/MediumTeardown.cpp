// A medium's teardown, in its order: what the user was doing is stored with it (the last medium
// and its place, the volume, balance and equaliser, the TV channel, the window's layout, the
// resume position), then the graph and everything of the medium go, and the window is ready for
// the next open. Every open starts with it; so do the end of a medium, a reload, the idle picture
// and the window's close.
#include <QFileInfo>
#include <cmath>
#include <utility>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/utils/CaughtErrors.h"
#include "foundation/utils/ScopedRestore.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"

bool TPlaybackSession::ConfirmAbortOpen() {
  auto thread = BuildingOpen();
  // An open already being stopped is not asked about again.
  if (!thread || thread->Aborted()) return true;
  if (FGate.Asking) return false;
  bool yes = true;
  if (FView) {
    TRestore<bool> asking(FGate.Asking, true);
    yes = FView->AskAbortOpen();
  }
  if (!yes) return false;
  // The open went on while the question was up.
  AbortOpen(thread);
  return true;
}

void TPlaybackSession::WhenOpenIsOver(std::function<void()> run) {
  if (FGate.IsBusy()) FGate.Defer(std::move(run));
  else run();
}

void TPlaybackSession::OwnClearInterface() {
  FGate.OwnTeardown = true;
  ClearInterface();
  FGate.OwnTeardown = false;
}

// The volume, balance and equaliser of the option area (the first three only while the medium
// had a volume control); false when the area could not be opened.
bool TPlaybackSession::SaveSoundSettings(const TTeardownFacts& facts) {
  TStoreKeyBlock area(OptionAreaPath());
  if (!area.Open()) return false;
  if (FMediaControl) WriteSoundLevels(facts.OldVolume, facts.Balance);
  for (int i = 0; i < 10; ++i)
    SettingsStore->WriteInteger(QString::fromUtf16(EqualizerBandNames[i]), std::int32_t(std::lround(EqualizerBands[i])));
  return true;
}

void TPlaybackSession::ClearInterface() {
  const bool own = std::exchange(FGate.OwnTeardown, false);
  if (FGate.IsBusy() && !own) {
    // Asked from inside an open: while its build runs the user may force it down.
    if (ConfirmAbortOpen()) WhenOpenIsOver([this] { ClearInterface(); });
    return;
  }
  TMediaGate::TScope busy(FGate, FHandle);
  CreateSettingsStore();
  bool forcedDown = false;
  if (BuildingOpen()) {
    if (!ConfirmAbortOpen()) return;
    forcedDown = ForceDownOpen();
  }
  // The thread reads the graph when asked for key frames: it ends before the graph goes.
  EndOpenThread(true, false);
  FOpenProgress.Reset();
  Guarded(Q_FUNC_INFO, [&] {
    {
      TBCAutoLock l(&FSubLock);
      FCaptionReading = false;
    }
    if (FView) FView->MediumLeaving();
    FColorKey = 0x1FFFFFFF;
    FWdmChannel = 0;
    FOldVolumeValume = 0;
    const TTeardownFacts facts = FView ? FView->TeardownFacts() : TTeardownFacts{};
    const TLastMediumEntry entry{facts.RunTime, facts.FileSize, facts.Api, facts.ImageUrl};
    SaveLastMedium(facts.Listed ? &entry : nullptr);
    const bool areaOpen = SaveSoundSettings(facts);
    // The next TV open tunes where this one was.
    SaveTunerChannel();
    if (areaOpen && FView) FView->SaveLayout();
    if (facts.KeepResume) SaveResumePosition();
    if (FSeamlessControl) SetMediaTitle(FCurrentMediaFile, QFileInfo(FCurrentMediaFile).fileName());
    ForgetStillFrame();
    ReleaseGraph(forcedDown);
    if (FView) FView->MediumReleased();
  });
  // The thread ends with its message loop.
  EndOpenThread(false, forcedDown);
  ReleasePresenters();
  ForgetMedium();
  FAddInternalSub = 0;
  if (FView) FView->SubtitleModelsCleared();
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
  if (FView) FView->MenuStateChanged();
}
