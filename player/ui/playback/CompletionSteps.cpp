// The window's stages of graph completion (the session runs the completion), the visualisation
// picture of sound alone and the "after" option sets.
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/options/OptionKeys.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/visual/VisualizerManager.h"
#include "player/MainForm.h"
#include "player/ui/playback/WindowMessages.h"
#include "playlist/PlayListForm.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

// The window's stages of a medium's completion; the session runs them between its own.
void TMainForm::CompletionBegins() {
  FApplicationTitle = QStringLiteral("Rerudoza");
  SetTitleLabel(FSession.FMainTitle);
  // The medium takes the panel from a Flash background.
  FreeFlashBackground();
}

bool TMainForm::SoundOnlyLayout() {
  if (isMinimized()) FSession.FNextVisOn = false;
  // Sound alone: the visualisation picture, unless the settings leave it out (then the window
  // shrinks to its margins, or the background page shows).
  if (!(MinMainHeight && VisOnFullScreen && (isMaximized() || FIsFullScreen)) && !FSession.FNextVisOn && ControlMenuType != 2 &&
      !(FSession.FBaseSmiAnalysis && FSession.FBaseSmiAnalysis->ClassCount() > 0) &&
      (FAudioSkinVisual || (NotUseVisOnTray == 1 && isMinimized()) ||
       (NotUseVisOnTray == 2 && !isActiveWindow() && !FDeskTopHan) || NotUseVisOnTray == 3)) {
    if (!FIsFullScreen && !isMaximized() && MinMainHeight) return true;
    if (FBkgndHTM) FBkgndHTM->SetVisible(true);
    return false;
  }
  StartAudioIdlePicture();
  return false;
}

bool TMainForm::MediumSkin() {
  const bool relaid = LoadStaticSkin(this, false, false, FPublicSkinName, QString(), false);
  ReskinOtherWindows(true);
  return relaid;
}

// The video windows follow the panel; the window follows the video.
void TMainForm::FollowPicture() {
  AttachVideoWindows();
  FitVideoWindowsToPanel();
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), FSession.FMediaVideoTrans);
  RestoreAreaBeforeShrink();
  if (FAutoCalPersist && FVideoHeight > 0 && !(FSession.FMediaVideoTrans || FSession.FMediaVideoWindow)) FPersistScreen = 0;
  bool layoutChanged = false;
  FitWindowToVideo(layoutChanged, FSession.FMediaVideoWindow.Get(), FSession.FMediaVideoTrans);
}

void TMainForm::FinishMediumLayout(bool shrink, bool skinRelaid) {
  if (shrink) {
    if (!FSession.FAreaBeforeShrink.isValid() && MainPanel) FSession.FAreaBeforeShrink = MainPanel->size();
    int ww = 0, hh = 0;
    GetWindowMarginSize(ww, hh, true);
    // SetWindowSize adds the side panel again.
    if (FWingsPanel && FWingsPanel->Visible()) ww += FWingsWidth;
    SetWindowSize(width() - ww, 0, false);
  }
  if (skinRelaid) EnableSkinAlign();
}

void TMainForm::RestoreBalance() { SetBalance(FAudioBalance / 100.0); }

void TMainForm::MediumWindowStages(IGraphBuilder* graph) {
  auto stage = [this, graph](const std::function<void()>& f) { FSession.CompletionStage(graph, f); };
  // Once per window: the renderer's window follows the panel's cursor.
  stage([&] { HookVideoWindow(); });
  stage([&] { LoadPixelShader(FCurrentPixelShader, true); });
  stage([&] { MainPanelResize(); });
  stage([&] { BuildBookmarkMenu(); });
  stage([&] {
    TOptionAreaKey key;
    BuildAudioStreamMenu(key.Open() ? key.Integer(QStringLiteral("AudioOutDevice_1"), 0) : 0);
  });
  stage([&] {
    if (FOldSkinMode != 3 && isHidden()) PostMessage(FSession.FHandle, MsgMainWindowRequest, 4, 0);
  });
  // A recording that follows the media starts again under the new title.
  stage([&] { AudioCaptureHandOver(); });
  stage([&] { TrimWorkingSet(); });
}

void TMainForm::CompletionEnds(IGraphBuilder* graph) {
  FSession.CompletionStage(graph, [&] {
    if (PlayListForm && PlayListForm->OldPlayList)
      PlayListForm->OldPlayList->SetItemIndex(PlayListForm->GetFileIndex(PlayListForm->FNowPlayingFile));
  });
  // An open information window follows the new medium.
  FSession.CompletionStage(graph, [&] {
    ShowMediaInfoForm();
    FillFilterInfoTree();
  });
}

// The visualisation picture of a medium without video: the idle graph beside the medium.
void TMainForm::StartAudioIdlePicture() {
  FSession.FVisMag = std::make_unique<TVisualizerManager>();
  StartIdleVideo(false, RestoreNormal, true);
  if (FSession.FVideoSource) FSession.FVideoSource->FStopVideo = isMinimized();
}

// The "after" option sets: the first matching set in sort order becomes the active one.
void TMainForm::ApplyAfterOptionSet() {
  if (!SettingsStore) return;
  std::vector<TOptionSetEntry> sets;
  if (!ReadOptionSetList(sets, false)) return;
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), nullptr);
  const int vw = FPersistScreen == 1 ? FVideoPixWidth : FVideoWidth;
  const int vh = FPersistScreen == 1 ? FVideoPixHeight : FVideoHeight;
  for (const TOptionSetEntry& set : sets) {
    bool match = false;
    {
      TStoreKeyBlock k(OptionSetKeyPath(set.name), false);
      if (!k.Open() || !ReadOptionBool(QStringLiteral("__ConfigListSelected"), true)) continue;
      if (ReadOptionBool(QStringLiteral("__AfterOptionRestore"), false)) {
        const int W = ReadOptionInteger(QStringLiteral("__AfterOptionWidth"), 320);
        const int H = ReadOptionInteger(QStringLiteral("__AfterOptionHeight"), 240);
        const int L = ReadOptionInteger(QStringLiteral("__AfterOptionLogic"), 0);
        const int C = ReadOptionInteger(QStringLiteral("__AfterOptionCondi"), 0);
        if (C == 1) match = L == 0 ? (W >= vw || H >= vh) : (W >= vw && H >= vh);
        else match = L == 0 ? (W < vw || H < vh) : (W < vw && H < vh);
      }
      if (!match && ReadOptionBool(QStringLiteral("__AfterOptionUseFCC"), false))
        for (const QString& w : SplitOptionWords(ReadOptionString(QStringLiteral("__AfterOptionFCCStr"), QString()).toUpper()))
          if (FSession.FVideoCodecFCC.toUpper().contains(w)) match = true;
      if (!match && ReadOptionBool(QStringLiteral("__AfterOptionUseFPS"), false)) {
        bool ok = false;
        const int fps = ReadOptionString(QStringLiteral("__AfterOptionFPSStr"), QStringLiteral("40")).toInt(&ok);
        match = (ok ? fps : 40) <= FSession.VideoFrameRate;
      }
    }
    if (!match) continue;
    if (FSession.PendingOptionSetRestore.isEmpty())
      FSession.PendingOptionSetRestore = SelectedOptionSet.isEmpty() ? QStringLiteral("_*_") : SelectedOptionSet;
    SelectOptionSet(set.name, false);
    return;
  }
}
