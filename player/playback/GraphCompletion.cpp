// Graph completion: a rendered graph becomes a playable medium, in stages of the window's and of
// the session's. Every stage runs even when an earlier one failed.
#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/options/OptionKeys.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/visual/VisualizerManager.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

void TMainForm::ProcessMediaFore(IPin* RenderPin) {
  const ComPtr<IGraphBuilder> held = FSession.FMediaGraphBuilder;
  IGraphBuilder* graph = held.Get();
  if (!graph) return;
  // A stage whose message box lets the window run may see the medium replaced: it is not
  // completed further.
  auto stage = [this, graph](auto&& f) {
    if (FSession.FMediaGraphBuilder.Get() != graph) return;
    try {
      f();
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  };
  // 1. A presenter whose renderer nothing feeds goes.
  stage([&] { FSession.DropUnfedPresenter(graph); });
  stage([&] {
    FApplicationTitle = QStringLiteral("Rerudoza");
    SetTitleLabel(FSession.FMainTitle);
    FSession.GetMediaInterfaces();
  });
  FSession.ForgetDecoders();
  stage([&] { FSession.FindDecoders(graph); });
  const bool hasVideo = FindVideoRenderer(graph) || RenderPin || FSession.FMediaAllocator;
  bool shrink = false;
  if (hasVideo) {
    FSession.FNextVisOn = false;
  } else {
    stage([&] {
      FSession.FMediaVideoWindow.Reset();
      if (isMinimized()) FSession.FNextVisOn = false;
      // Sound alone: the visualisation picture, unless the settings leave it out (then the
      // window shrinks to its margins, or the background page shows).
      bool picture = true;
      if (!(MinMainHeight && VisOnFullScreen && (isMaximized() || FIsFullScreen)) && !FSession.FNextVisOn && ControlMenuType != 2 &&
          !(FSession.FBaseSmiAnalysis && FSession.FBaseSmiAnalysis->ClassCount() > 0) &&
          (FAudioSkinVisual || (NotUseVisOnTray == 1 && isMinimized()) ||
           (NotUseVisOnTray == 2 && !isActiveWindow() && !FDeskTopHan) || NotUseVisOnTray == 3)) {
        picture = false;
        if (!FIsFullScreen && !isMaximized() && MinMainHeight) shrink = true;
        else if (FBkgndHTM) FBkgndHTM->SetVisible(true);
      }
      if (picture) StartAudioIdlePicture();
    });
  }
  if (hasVideo) stage([&] { ApplyAfterOptionSet(); });

  // 9. Whether the video transform goes in, and the renderer.
  stage([&] { FSession.InsertRenderers(graph, RenderPin); });
  // 12. The video window: the presenter's, else the graph's.
  stage([&] { FSession.TakeVideoWindow(graph, hasVideo); });
  // 13. Several audio streams: all silent but the first one's control.
  stage([&] { FSession.TakeAudioControls(graph); });
  // 14. The skin of the medium's kind (the video, audio or plain skin INI of the current skin).
  bool skinRelaid = false;
  stage([&] {
    skinRelaid = LoadStaticSkin(this, false, false, FPublicSkinName, QString(), false);
    ReskinOtherWindows(true);
  });
  // 15. The video windows follow the panel; the window follows the video.
  stage([&] {
    if (!hasVideo) return;
    AttachVideoWindows();
    FitVideoWindowsToPanel();
    GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), FSession.FMediaVideoTrans);
    RestoreAreaBeforeShrink();
    if (FAutoCalPersist && FVideoHeight > 0 && !(FSession.FMediaVideoTrans || FSession.FMediaVideoWindow)) FPersistScreen = 0;
    bool layoutChanged = false;
    FitWindowToVideo(layoutChanged, FSession.FMediaVideoWindow.Get(), FSession.FMediaVideoTrans);
  });
  stage([&] {
    if (shrink) {
      if (!FSession.FAreaBeforeShrink.isValid() && MainPanel) FSession.FAreaBeforeShrink = MainPanel->size();
      int ww = 0, hh = 0;
      GetWindowMarginSize(ww, hh, true);
      // SetWindowSize adds the side panel again.
      if (FWingsPanel && FWingsPanel->Visible()) ww += FWingsWidth;
      SetWindowSize(width() - ww, 0, false);
    }
    if (skinRelaid) EnableSkinAlign();
  });
  // 17, 18. Duration and volume.
  stage([&] {
    if (FSession.FMediaVideoTrans) FSession.FMediaVideoTrans->FTimeTotal = FSession.GetMediaTotalTime();
    if (FSession.MainBasicAudio) FSession.MainBasicAudio->get_Volume(&FSession.FOldVolumeValume);
    FSession.SetVolume(VolumeLevel / 100.0);
    SetBalance(FAudioBalance / 100.0);
  });
  // 19. Chapters and extended seeking, from the first filter that offers them.
  stage([&] { FSession.TakeChapterInterfaces(graph); });
  stage([&] { FSession.TakeCaptionFilters(graph); });
  stage([&] {
    FSession.SetupRendererControls(graph);
    FSession.FOldTickCount = GetTickCount();
  });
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
  stage([&] {
    if (!FSession.FMediaAudioTrans && FSession.FMediaSeeking && AudioPitch != 1000) FSession.FMediaSeeking->SetRate(AudioPitch / 1000.0);
  });
  if (lcMainForm().isDebugEnabled()) {
    std::vector<TGraphFilterName> names;
    GetGraphFilterNames(graph, names, true);
    for (const TGraphFilterName& n : names)
      qCDebug(lcMainForm).noquote() << "graph filter" << n.name << "inputs" << CountConnectedPins(PINDIR_INPUT, n.filter)
                                    << "outputs" << CountConnectedPins(PINDIR_OUTPUT, n.filter);
    // What draws the pictures: the renderer's presenter, the transform's own output or the facade.
    const TVideoTransform* trans = FSession.FMediaVideoTrans;
    if (FSession.FMediaAllocator) qCDebug(lcMainForm).noquote() << "presenter" << PresenterClassName(FSession.FMediaAllocator.get());
    else if (trans && trans->FDirect3D) qCDebug(lcMainForm).noquote() << "presenter" << PresenterClassName(trans->FDirect3D);
    else if (trans && trans->FDirectDraw) qCDebug(lcMainForm).noquote() << "presenter TDirectDraw";
    else if (FSession.FMediaEVRControl) qCDebug(lcMainForm).noquote() << "presenter TEVRControl";
  }
  stage([&] {
    if (PlayListForm && PlayListForm->OldPlayList)
      PlayListForm->OldPlayList->SetItemIndex(PlayListForm->GetFileIndex(PlayListForm->FNowPlayingFile));
  });
  // An open information window follows the new medium.
  stage([&] {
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
