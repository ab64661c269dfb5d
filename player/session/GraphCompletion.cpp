// Graph completion: the session's stages (a rendered graph's presenter, decoders, renderers and
// transforms, video window, sound controls, chapters and caption filters) with the view's between
// them.
#include <QFileInfo>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/win32/Time.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/PlaybackSession.h"
#include "player/session/SessionLog.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "audio/transform/AudioTransform.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

namespace {

// A video renderer of this class makes InsertRenderers drop the settings' verdict and go on as if
// it were 0.
constexpr GUID CLSID_ForcesTransform = "{61AB42FB-28AA-497A-B0EA-308DC8BEA2DB}"_guid;
constexpr GUID IID_ChapterInfo = "{8E128709-3DC8-4E49-B632-380FCF496B6D}"_guid;
constexpr GUID IID_DSMChapterBag = "{2D0EBE73-BA82-4E90-859B-C7C48ED3650F}"_guid;
constexpr GUID IID_AMExtendedSeeking = "{FA2AA8F9-8B62-11D0-A520-000000000000}"_guid;

// Upper-cased because the callers match these words against an upper-cased code or extension.
QStringList words(const QString& text) { return SplitOptionWords(text.toUpper()); }

// The search's result code is ignored: the pointer starts null, and a null return stands for a
// graph without the interface.
ComPtr<IUnknown> firstInterface(IFilterGraph* graph, REFIID iid) {
  ComPtr<IUnknown> u;
  FindFilterInterface(graph, iid, reinterpret_cast<void**>(u.ReleaseAndGetAddressOf()));
  return u;
}

}  // namespace

// Runs a stage only while the graph being completed is still the session's own, so a stage that
// closes or replaces the graph turns the rest into no-ops. A throw is logged and ends that one
// stage; the next still runs.
void TPlaybackSession::CompletionStage(IGraphBuilder* graph, const std::function<void()>& stage) {
  if (FMediaGraphBuilder.Get() != graph) return;
  try {
    stage();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// RenderPin is an engine's undecoded-to-screen picture pin from CompleteStartedGraph, or null when
// the graph already has its renderer. The stages depend on their order: decoders before renderers,
// renderers before window and sound controls, controls before volume.
void TPlaybackSession::ProcessMediaFore(IPin* RenderPin) {
  // This reference keeps the graph alive even if a stage resets the member. It also keeps its
  // address from being reused, which the pointer comparison in CompletionStage relies on.
  const ComPtr<IGraphBuilder> held = FMediaGraphBuilder;
  IGraphBuilder* graph = held.Get();
  if (!graph) return;
  auto stage = [this, graph](const std::function<void()>& f) { CompletionStage(graph, f); };
  // 1. A presenter whose renderer nothing feeds goes.
  stage([&] { DropUnfedPresenter(graph); });
  stage([&] {
    if (FView) FView->CompletionBegins();
    GetMediaInterfaces();
  });
  // Cleared first so that a medium whose decoder is not found does not inherit the codec, size and
  // frame rate of the one before; VideoTransTypeFor decides by these fields.
  ForgetDecoders();
  stage([&] { FindDecoders(graph); });
  // Worked out after the unfed presenter is gone, so a dropped one no longer counts as video. An
  // engine's pin counts although no renderer is connected to it yet.
  const bool hasVideo = FindVideoRenderer(graph) || RenderPin || FMediaAllocator;
  bool shrink = false;
  if (hasVideo) {
    FNextVisOn = false;
  } else {
    // The layout's answer is kept in shrink until FinishMediumLayout, which runs after the
    // renderers and the skin.
    stage([&] {
      FMediaVideoWindow.Reset();
      if (FView) shrink = FView->SoundOnlyLayout();
    });
  }
  if (hasVideo && FView) stage([&] { FView->ApplyAfterOptionSet(); });

  // 9. Whether the video transform goes in, and the renderer.
  stage([&] { InsertRenderers(graph, RenderPin); });
  // 12. The video window: the presenter's, else the graph's.
  stage([&] { TakeVideoWindow(graph, hasVideo); });
  // 13. Several audio streams: all silent but the first one's control.
  stage([&] { TakeAudioControls(graph); });
  // 14. The skin of the medium's kind; 15. the window follows the video.
  bool skinRelaid = false;
  if (FView) {
    stage([&] { skinRelaid = FView->MediumSkin(); });
    if (hasVideo) stage([&] { FView->FollowPicture(); });
    stage([&] { FView->FinishMediumLayout(shrink, skinRelaid); });
  }
  // 17, 18. Duration and volume.
  stage([&] {
    if (FMediaVideoTrans) FMediaVideoTrans->FTimeTotal = GetMediaTotalTime();
    // The old volume is read before SetVolume changes it. MainBasicAudio comes from the
    // TakeAudioControls stage above, and FMediaVideoTrans from InsertRenderers.
    if (MainBasicAudio) MainBasicAudio->get_Volume(&FOldVolumeValume);
    SetVolume(VolumeLevel / 100.0);
    if (FView) FView->RestoreBalance();
  });
  // 19. Chapters and extended seeking, from the first filter that offers them.
  stage([&] { TakeChapterInterfaces(graph); });
  stage([&] { TakeCaptionFilters(graph); });
  stage([&] {
    SetupRendererControls(graph);
    FOldTickCount = GetTickCount();
  });
  if (FView) stage([&] { FView->MediumWindowStages(graph); });
  // An AudioPitch of 1000 is normal speed. Without an audio transform the graph's own rate carries
  // it: 1200 gives SetRate(1.2).
  stage([&] {
    if (!FMediaAudioTrans && FMediaSeeking && AudioPitch != 1000) FMediaSeeking->SetRate(AudioPitch / 1000.0);
  });
  // Guarded because collecting the names and counting the pins walks the whole graph.
  if (lcSessionGraph().isDebugEnabled()) {
    std::vector<TGraphFilterName> names;
    GetGraphFilterNames(graph, names, true);
    for (const TGraphFilterName& n : names)
      qCDebug(lcSessionGraph).noquote() << "graph filter" << n.name << "inputs" << CountConnectedPins(PINDIR_INPUT, n.filter)
                                        << "outputs" << CountConnectedPins(PINDIR_OUTPUT, n.filter);
    // What draws the pictures: the renderer's presenter, the transform's own output or the facade.
    const TVideoTransform* trans = FMediaVideoTrans;
    if (FMediaAllocator) qCDebug(lcSessionGraph).noquote() << "presenter" << PresenterClassName(FMediaAllocator.get());
    else if (trans && trans->FDirect3D) qCDebug(lcSessionGraph).noquote() << "presenter" << PresenterClassName(trans->FDirect3D);
    else if (trans && trans->FDirectDraw) qCDebug(lcSessionGraph).noquote() << "presenter TDirectDraw";
    else if (FMediaEVRControl) qCDebug(lcSessionGraph).noquote() << "presenter TEVRControl";
  }
  if (FView) stage([&] { FView->CompletionEnds(graph); });
}

void TPlaybackSession::DropUnfedPresenter(IGraphBuilder* graph) {
  // No filter upstream of the renderer means nothing feeds it. It leaves the graph first, while
  // the presenter that names it still exists.
  if (FMediaAllocator && FMediaAllocator->FBaseFilter && !GetPrevFilter(graph, FMediaAllocator->FBaseFilter)) {
    graph->RemoveFilter(FMediaAllocator->FBaseFilter);
    FMediaAllocator.reset();
  }
}

// Zero also means unknown: the frame rate and size tests in VideoTransTypeFor skip values that are
// not above zero.
void TPlaybackSession::ForgetDecoders() {
  FAudioCodecStrType.clear();
  FAudioCodecTagStr.clear();
  FAudioCodecNumType = 0;
  FVideoCodecFCC.clear();
  FVideoCodecAccel.clear();
  FVideoCodecWidth = FVideoCodecHeight = 0;
  FVideoCodecFPS = 0;
}

void TPlaybackSession::FindDecoders(IGraphBuilder* graph) {
  // The search starts at the overlay mixer when there is one, otherwise at the renderer. An audio
  // input pin already recorded skips the audio search.
  ComPtr<IBaseFilter> start = FOverlayMixer ? FOverlayMixer : FindVideoRenderer(graph);
  if (start) FindVideoDecoder(start.Get());
  if (!FAudioCodecInPin)
    if (ComPtr<IBaseFilter> audio = FindAudioRenderer(graph)) FindAudioDecoder(audio.Get());
}

// "VideoTransType" with its exclusions: 0 always, 1 unless excluded, 2 never.
int TPlaybackSession::VideoTransTypeFor(bool& fastPath) {
  // The fast path is settled before the option area is opened, so FastestMode overrides whatever
  // is stored there.
  fastPath = FastestMode;
  if (fastPath) return 2;
  TOptionAreaKey key;
  if (!key.Open()) return 0;
  int T = key.Integer(QStringLiteral("VideoTransType"), 0);
  // The exclusions below apply to 1 alone; other values are returned as stored. Each later test
  // runs only while T is still 1, so the first exclusion that matches decides.
  if (T != 1) return T;
  const QString fcc = FVideoCodecFCC.toUpper();
  if (key.Bool(QStringLiteral("UseVideoNotUseFCC"), true))
    for (const QString& w : words(key.String(QStringLiteral("VideoNotUseFCC"), QStringLiteral("MPG1 MPG2 WMV2 WMV3 H264 AVC1 WVC1"))))
      if (fcc.contains(w)) T = 2;
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseExt"), false)) {
    // The dot is put in front so that words written with or without it match: ".MKV" contains both
    // ".MKV" and "MKV".
    const QString ext = u'.' + QFileInfo(FCurrentMediaFile).suffix().toUpper();
    for (const QString& w : words(key.String(QStringLiteral("VideoNotUseExt"), QString())))
      if (ext.contains(w)) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseFSP"), true)) {
    bool ok = false;
    double limit = key.String(QStringLiteral("VideoNotUseFSP"), QStringLiteral("40")).toDouble(&ok);
    if (!ok) limit = 0;
    // With a limit of 40, 50 frames a second is excluded and 25 is not. A limit that is not a
    // number becomes 0 and excludes every known rate.
    if (FVideoCodecFPS > 0 && FVideoCodecFPS >= limit) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseRes"), true) && FVideoCodecWidth > 0 && FVideoCodecHeight > 0) {
    const int W = key.Integer(QStringLiteral("VideoNotUseWidth"), 800), H = key.Integer(QStringLiteral("VideoNotUseHeight"), 600);
    const int op = key.Integer(QStringLiteral("VideoNotUseOp"), 0);
    // Op 0 excludes when either side reaches its limit, any other value when both do. With 800 by
    // 600, a 1280 by 544 picture is excluded under op 0 but keeps the transform otherwise.
    if (op == 0 ? (FVideoCodecWidth >= W || FVideoCodecHeight >= H) : (FVideoCodecWidth >= W && FVideoCodecHeight >= H)) T = 2;
  }
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseCap"), false) && FBaseSmiAnalysis && FBaseSmiAnalysis->FSmiFileName.isEmpty())
    T = 2;
  // A side effect beside the verdict: the mode is set when 1 has outlived the exclusions, and is
  // left as it was in the other cases.
  if (T == 1 && key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true)) FDXVA2Mode = 1;
  return T;
}

void TPlaybackSession::InsertRenderers(IGraphBuilder* graph, IPin* RenderPin) {
  bool fastPath = false;
  int T = 0;
  // The settings' verdict counts only when it could be read.
  try {
    T = VideoTransTypeFor(fastPath);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
    T = 0;
    fastPath = false;
  }
  // This lifts an exclusion but not the fast path, whose flag stays as it was.
  if (ComPtr<IBaseFilter> r = FindVideoRenderer(graph); r && GetFilterClassID(r.Get()) == CLSID_ForcesTransform) T = 0;
  if (!fastPath) {
    FMediaVideoTrans = InsertVideoRenderer(graph, false, RenderPin, T == 2);
    SetupOverlayMixer();
    FMediaAudioTrans = InsertAudioTransforms(graph);
    if (FMediaAudioTrans) FMediaAudioTrans->SetVideoSource(FVideoSource);
    // The graph's own frame stepping, taken in GetMediaInterfaces, goes first; the transform is
    // the fallback.
    if (!FVideoFrameStep && FMediaVideoTrans) FVideoFrameStep = QueryAs<IVideoFrameStep>(static_cast<IBaseFilter*>(FMediaVideoTrans));
  } else {
    // Both members stay null and the returned transforms are dropped, so later stages treat the
    // graph as having none; the pitch, for one, then goes to the graph's rate.
    FMediaVideoTrans = nullptr;
    FMediaAudioTrans = nullptr;
    InsertVideoRenderer(graph, false, RenderPin, true);
    SetupOverlayMixer();
    InsertAudioTransforms(graph);
    TOptionAreaKey key;
    // An option area that cannot be opened counts as the default, yes.
    if (!key.Open() || key.Bool(QStringLiteral("UseVideoNotUseDXVA"), true)) FDXVA2Mode = 1;
  }
}

void TPlaybackSession::TakeVideoWindow(IGraphBuilder* graph, bool hasVideo) {
  // Chosen again because InsertRenderers may have changed the renderer since GetMediaInterfaces. A
  // graph with sound alone ends with no window.
  FMediaVideoWindow.Reset();
  if (FMediaAllocator && FMediaAllocator->FBaseFilter) FMediaVideoWindow = static_cast<IVideoWindow*>(FMediaAllocator.get());
  else if (FMediaEVRControl) FMediaVideoWindow = static_cast<IVideoWindow*>(FMediaEVRControl.get());
  else if (hasVideo) FMediaVideoWindow = QueryAs<IVideoWindow>(graph);
}

void TPlaybackSession::TakeAudioControls(IGraphBuilder* graph) {
  // InsertAudioTransforms fills this list, so it must have run. -10000 is DirectShow's silence;
  // the loop mutes the first control too, which is why the volume stage comes later.
  if (FAudioStreamList.size() > 1) {
    for (auto& a : FAudioStreamList) {
      a->put_Volume(-10000);
      a->put_Balance(0);
    }
    MainBasicAudio = FAudioStreamList.front();
  } else {
    MainBasicAudio = QueryAs<IBasicAudio>(graph);
  }
}

void TPlaybackSession::TakeChapterInterfaces(IGraphBuilder* graph) {
  FChapterInfo = firstInterface(graph, IID_ChapterInfo);
  FDSMChapterBag = firstInterface(graph, IID_DSMChapterBag);
  FIAMExtendedSeeking = firstInterface(graph, IID_AMExtendedSeeking);
}

void TPlaybackSession::TakeCaptionFilters(IGraphBuilder* graph) {
  GetCaptionRendererList(graph, FCaptionFilterList);
  // The last filter in the list is the one selected; an empty list leaves none.
  FSelectedCaptionFilter = FCaptionFilterList.empty() ? nullptr : FCaptionFilterList.back();
  if (FSelectedCaptionFilter) FSelectedCaptionFilter->SetSelected(true);
}

void TPlaybackSession::CompleteStartedGraph() {
  // An engine's picture still needs its renderer.
  IPin* enginePicture = nullptr;
  // The first engine with a picture pin wins. When the MPlayer picture is rendered here, no pin is
  // passed on, and the completion finds the video by its renderer.
  if (CurrentMPlayerSplitter && CurrentMPlayerSplitter->FVideoPin) {
    // Compressed pictures need the whole policy; decoded ones go to the completion.
    if (CurrentMPlayerSplitter->FVideoRaw) RenderPinWithPolicy(FMediaGraphBuilder.Get(), CurrentMPlayerSplitter->FVideoPin);
    else enginePicture = CurrentMPlayerSplitter->FVideoPin;
  } else if (CurrentRealMediaSource && CurrentRealMediaSource->FVideoPin) {
    enginePicture = CurrentRealMediaSource->FVideoPin;
  } else if (CurrentQuickTimeSource && CurrentQuickTimeSource->FVideoPin) {
    enginePicture = CurrentQuickTimeSource->FVideoPin;
  }
  ProcessMediaFore(enginePicture);
}
