// Graph completion: a rendered graph becomes a playable medium. Every stage runs even when an
// earlier one failed.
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
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "player/MainForm.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

namespace {

constexpr GUID CLSID_ForcesTransform = "{61AB42FB-28AA-497A-B0EA-308DC8BEA2DB}"_guid;
constexpr GUID IID_ChapterInfo = "{8E128709-3DC8-4E49-B632-380FCF496B6D}"_guid;
constexpr GUID IID_DSMChapterBag = "{2D0EBE73-BA82-4E90-859B-C7C48ED3650F}"_guid;
constexpr GUID IID_AMExtendedSeeking = "{FA2AA8F9-8B62-11D0-A520-000000000000}"_guid;

QStringList words(const QString& text) { return SplitOptionWords(text.toUpper()); }

ComPtr<IUnknown> firstInterface(IFilterGraph* graph, REFIID iid) {
  ComPtr<IUnknown> u;
  FindFilterInterface(graph, iid, reinterpret_cast<void**>(u.ReleaseAndGetAddressOf()));
  return u;
}

}  // namespace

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
  stage([&] {
    if (FSession.FMediaAllocator && FSession.FMediaAllocator->FBaseFilter && !GetPrevFilter(graph, FSession.FMediaAllocator->FBaseFilter)) {
      graph->RemoveFilter(FSession.FMediaAllocator->FBaseFilter);
      FSession.FMediaAllocator.reset();
    }
  });
  stage([&] {
    FApplicationTitle = QStringLiteral("Rerudoza");
    SetTitleLabel(FSession.FMainTitle);
    FSession.GetMediaInterfaces();
  });
  FSession.FAudioCodecStrType.clear();
  FSession.FAudioCodecTagStr.clear();
  FSession.FAudioCodecNumType = 0;
  FSession.FVideoCodecFCC.clear();
  FSession.FVideoCodecAccel.clear();
  FSession.FVideoCodecWidth = FSession.FVideoCodecHeight = 0;
  FSession.FVideoCodecFPS = 0;
  stage([&] {
    ComPtr<IBaseFilter> start = FSession.FOverlayMixer ? FSession.FOverlayMixer : FindVideoRenderer(graph);
    if (start) FSession.FindVideoDecoder(start.Get());
    if (!FSession.FAudioCodecInPin)
      if (ComPtr<IBaseFilter> audio = FindAudioRenderer(graph)) FSession.FindAudioDecoder(audio.Get());
  });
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
  bool fastPath = false;
  int T = 0;
  stage([&] { T = VideoTransTypeFor(fastPath); });
  stage([&] {
    if (ComPtr<IBaseFilter> r = FindVideoRenderer(graph); r && GetFilterClassID(r.Get()) == CLSID_ForcesTransform) T = 0;
    if (!fastPath) {
      FSession.FMediaVideoTrans = FSession.InsertVideoRenderer(graph, false, RenderPin, T == 2);
      FSession.SetupOverlayMixer();
      FSession.FMediaAudioTrans = FSession.InsertAudioTransforms(graph);
      if (FSession.FMediaAudioTrans) FSession.FMediaAudioTrans->SetVideoSource(FSession.FVideoSource);
      if (!FSession.FVideoFrameStep && FSession.FMediaVideoTrans)
        FSession.FVideoFrameStep = QueryAs<IVideoFrameStep>(static_cast<IBaseFilter*>(FSession.FMediaVideoTrans));
    } else {
      FSession.FMediaVideoTrans = nullptr;
      FSession.FMediaAudioTrans = nullptr;
      FSession.InsertVideoRenderer(graph, false, RenderPin, true);
      FSession.SetupOverlayMixer();
      FSession.InsertAudioTransforms(graph);
      TOptionAreaKey key;
      if (!key.Open() || key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true)) FSession.FDXVA2Mode = 1;
    }
  });
  // 12. The video window: the presenter's, else the graph's.
  stage([&] {
    FSession.FMediaVideoWindow.Reset();
    if (FSession.FMediaAllocator && FSession.FMediaAllocator->FBaseFilter) FSession.FMediaVideoWindow = static_cast<IVideoWindow*>(FSession.FMediaAllocator.get());
    else if (FSession.FMediaEVRControl) FSession.FMediaVideoWindow = static_cast<IVideoWindow*>(FSession.FMediaEVRControl.get());
    else if (hasVideo) FSession.FMediaVideoWindow = QueryAs<IVideoWindow>(graph);
  });
  // 13. Several audio streams: all silent but the first one's control.
  stage([&] {
    if (FSession.FAudioStreamList.size() > 1) {
      for (auto& a : FSession.FAudioStreamList) {
        a->put_Volume(-10000);
        a->put_Balance(0);
      }
      FSession.MainBasicAudio = FSession.FAudioStreamList.front();
    } else {
      FSession.MainBasicAudio = QueryAs<IBasicAudio>(graph);
    }
  });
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
  stage([&] {
    FSession.FChapterInfo = firstInterface(graph, IID_ChapterInfo);
    FSession.FDSMChapterBag = firstInterface(graph, IID_DSMChapterBag);
    FSession.FIAMExtendedSeeking = firstInterface(graph, IID_AMExtendedSeeking);
  });
  stage([&] {
    GetCaptionRendererList(graph, FSession.FCaptionFilterList);
    FSession.FSelectedCaptionFilter = FSession.FCaptionFilterList.empty() ? nullptr : FSession.FCaptionFilterList.back();
    if (FSession.FSelectedCaptionFilter) FSession.FSelectedCaptionFilter->SetSelected(true);
  });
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
        for (const QString& w : words(ReadOptionString(QStringLiteral("__AfterOptionFCCStr"), QString())))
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

// "VideoTransType" with its exclusions: 0 always, 1 unless excluded, 2 never.
int TMainForm::VideoTransTypeFor(bool& fastPath) {
  fastPath = FastestMode;
  if (fastPath) return 2;
  TOptionAreaKey key;
  if (!key.Open()) return 0;
  int T = key.Integer(QStringLiteral("VideoTransType"), 0);
  if (T != 1) return T;
  const QString fcc = FSession.FVideoCodecFCC.toUpper();
  if (key.Bool(QStringLiteral("UseVideoNotUseFCC"), true))
    for (const QString& w : words(key.String(QStringLiteral("VideoNotUseFCC"), QStringLiteral("MPG1 MPG2 WMV2 WMV3 H264 AVC1 WVC1"))))
      if (fcc.contains(w)) T = 2;
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseExt"), false)) {
    const QString ext = u'.' + QFileInfo(FSession.FCurrentMediaFile).suffix().toUpper();
    for (const QString& w : words(key.String(QStringLiteral("VideoNotUseExt"), QString())))
      if (ext.contains(w)) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseFSP"), true)) {
    bool ok = false;
    double limit = key.String(QStringLiteral("VideoNotUseFSP"), QStringLiteral("40")).toDouble(&ok);
    if (!ok) limit = 0;
    if (FSession.FVideoCodecFPS > 0 && FSession.FVideoCodecFPS >= limit) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseRes"), true) && FSession.FVideoCodecWidth > 0 && FSession.FVideoCodecHeight > 0) {
    const int W = key.Integer(QStringLiteral("VideoNotUseWidth"), 800), H = key.Integer(QStringLiteral("VideoNotUseHeight"), 600);
    const int op = key.Integer(QStringLiteral("VideoNotUseOp"), 0);
    if (op == 0 ? (FSession.FVideoCodecWidth >= W || FSession.FVideoCodecHeight >= H) : (FSession.FVideoCodecWidth >= W && FSession.FVideoCodecHeight >= H)) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseCap"), false) && FSession.FBaseSmiAnalysis && FSession.FBaseSmiAnalysis->FSmiFileName.isEmpty())
    T = 2;
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true)) FSession.FDXVA2Mode = 1;
  return T;
}
