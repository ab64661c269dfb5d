// Video renderer insertion: the renderer the settings select takes the place of the one the graph
// builder chose, the video transform goes in front of it when wanted, and the renderer's controls
// are prepared.
#include <QFileInfo>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/builder/BuilderInterfaces.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VMR7Interfaces.h"
#include "platform/dshow/VMR9Interfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/session/OverlayCallback.h"
#include "player/session/PlaybackSession.h"
#include "player/session/RendererChoice.h"
#include "sources/engines/EngineClassIds.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/Allocator7.h"
#include "video/presenters/Allocator9.h"
#include "video/presenters/DirectDrawOverlay.h"
#include "video/presenters/EVRControl.h"
#include "video/presenters/RendererWrappers.h"
#include "video/transform/VideoTransform.h"

namespace {

constexpr GUID CLSID_StopsInsertion = "{1C513908-8A39-4F28-8731-FF0E95E6707A}"_guid;
constexpr GUID CLSID_ColorSpaceConverter = "{1643E180-90F5-11CE-97D5-00AA0055595A}"_guid;

// These initial values apply when the settings key does not open. They are not the same as the
// fallbacks for an absent value in readRendererOptions: vsync is true here and false there.
struct TRendererOptions {
  int device = 1;
  bool textureType = false, vsync = true, forceRGB = false, mixerMode = false, yuvTarget = false;
  bool noMarginCaption = true;
  int replaceOverlayMixer = 0;
  bool dontShowReplaceDlg = false;
};

TRendererOptions readRendererOptions(bool idle, bool dvd) {
  TRendererOptions o;
  TOptionAreaKey key;
  if (key.Open()) {
    o.device = key.Integer(QStringLiteral("VideoRenderDevice"), VideoRenderDevice);
    o.textureType = key.Bool(QStringLiteral("VMRTextureType"), true);
    o.vsync = key.Bool(QStringLiteral("VMRFixVertSync"), false);
    o.forceRGB = key.Bool(QStringLiteral("VMRForceRGB"), false);
    o.mixerMode = key.Bool(QStringLiteral("VMRMixerMode"), false);
    o.yuvTarget = key.Bool(QStringLiteral("VMRYUVRenderTarget"), false);
    o.noMarginCaption = key.Bool(QStringLiteral("NoMarginCaption"), true);
    o.replaceOverlayMixer = key.Integer(QStringLiteral("ReplaceOverlayMixerRen"), 0);
    o.dontShowReplaceDlg = key.Bool(QStringLiteral("DontShowReplaceOverlayMixerDlg"), false);
    if (dvd) o.device = DvdRendererValue(o.device, key.Integer(QStringLiteral("DVDVideoDevice"), 3), o.textureType);
  }
  if (idle) {
    o.replaceOverlayMixer = 3;
    o.dontShowReplaceDlg = true;
  }
  if (!o.dontShowReplaceDlg) o.replaceOverlayMixer = 5;
  return o;
}

// Comes back empty when no constructor is registered for the class; InsertVideoRenderer then falls
// back to the standard video renderer.
ComPtr<IBaseFilter> createNullVideoRenderer() {
  ComPtr<IBaseFilter> f;
  if (TBuiltInFilterConstructor make = FindBuiltInFilter(CLSID_NullVideoRenderer)) {
    TBuiltInFilterArgs args;
    args.clsid = CLSID_NullVideoRenderer;
    args.name = FilterNamePrefix + QStringLiteral(" Video Renderer");
    make(args, f.ReleaseAndGetAddressOf());
  }
  return f;
}

bool isVMR(IBaseFilter* f) {
  const GUID g = GetFilterClassID(f);
  return g == CLSID_VideoMixingRenderer || g == CLSID_VideoMixingRenderer9;
}

HRESULT addNamed(IGraphBuilder* graph, IBaseFilter* f, const QString& name) {
  return graph->AddFilter(f, reinterpret_cast<LPCWSTR>(name.utf16()));
}

}  // namespace

// Gives 0 when the key does not open; InsertVideoRenderer builds the same renderer for 0 as for 1.
int TPlaybackSession::GetVideoRenderDevice() {
  TOptionAreaKey key;
  if (!key.Open()) return 0;
  return key.Integer(QStringLiteral("VideoRenderDevice"), VideoRenderDevice);
}

// Works in two ways. With RenderPin it clears the graph of its renderer and builds a new one
// behind that pin; without it, it replaces the renderer the graph already ends in, or merely puts
// the transform before it. IsIdle selects whether the idle or the media members of the session are
// filled. The result is the transform when it stays in the graph and nullptr otherwise, including
// cases where a renderer was put in successfully, so nullptr alone does not mean failure.
TVideoTransform* TPlaybackSession::InsertVideoRenderer(IGraphBuilder* Graph, bool IsIdle, IPin* RenderPin, bool NotUse) {
  if (!Graph) return nullptr;
  std::unique_ptr<TBaseAllocator>& presenter = IsIdle ? FIdleAllocator : FMediaAllocator;
  ComPtr<IPin> renderPin(RenderPin);
  ComPtr<IBaseFilter> R;
  if (renderPin) {
    ComPtr<IBaseFilter> existing = FOverlayMixer ? FOverlayMixer : FindVideoRenderer(Graph);
    // A renderer or mixer already fed by two or more pins is not torn out for one new pin; the
    // call goes on as though no pin had been passed.
    if (existing && CountConnectedPins(PINDIR_INPUT, existing.Get()) >= 2) {
      renderPin.Reset();
    } else {
      // Both filters are looked up before either is removed, and the list holds references that
      // keep them alive through the removal.
      for (ComPtr<IBaseFilter> f : {FindVideoRenderer(Graph), FindOverlayMixer(Graph)})
        if (f) {
          DisconnectAllPins(Graph, f.Get());
          Graph->RemoveFilter(f.Get());
        }
      FOverlayMixer.Reset();
    }
  }
  if (!renderPin) {
    R = FindVideoRenderer(Graph);
    if (!R || GetFilterClassID(R.Get()) == CLSID_StopsInsertion) return nullptr;
    FColorKey = 0x1FFFFFFF;
    // A renderer with nothing before it shows no picture, so it is dropped and the overlay mixer
    // becomes the filter to replace.
    if (!GetPrevFilter(Graph, R.Get())) {
      Graph->RemoveFilter(R.Get());
      R = FindOverlayMixer(Graph);
    }
  }
  const TRendererOptions o = readRendererOptions(IsIdle, FOpenDVDDevice);
  int g = o.device;
  // The QuickTime source draws into its own picture: the Direct3D values show it as value 1.
  if (renderPin && g >= 9 && GetPinFilterClassID(renderPin.Get()) == CLSID_ZuvQuickTimeSource) g = 1;

  ComPtr<IBaseFilter> Up;
  ComPtr<IPin> OutPin;
  if (renderPin) {
    Up = PinFilter(renderPin.Get());
    if (ComPtr<IPin> peer = ConnectedPeer(renderPin.Get())) {
      ComPtr<IBaseFilter> down = PinFilter(peer.Get());
      DisconnectAllPins(Graph, down.Get());
      Graph->RemoveFilter(down.Get());
    }
    OutPin = renderPin;
  } else {
    if (!R) return nullptr;
    Up = GetPrevFilter(Graph, R.Get());
    if (!Up) return nullptr;
    // A renderer the graph already ends in stays; only the transform goes in front, and not when
    // the settings leave it out. A stock VMR is windowed, though: where the settings ask for
    // anything but a plain or windowed renderer (a presenter, the transform's own output, the
    // null renderer) it is replaced.
    if (isVMR(R.Get()) && g <= 3) {
      return FastestMode || NotUse ? nullptr : InsertTransformBetween(Graph, Up.Get(), R.Get(), IsIdle);
    }
    // The pin that feeds the renderer has to be remembered now; once R is disconnected it cannot
    // be found from there.
    OutPin = ConnectedPeer(GetInputPin(R.Get(), 0).Get());
  }

  TVideoTransform* transform = nullptr;
  ComPtr<IBaseFilter> transformFilter;
  if (!NotUse) {
    const TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
    const bool noText = !smi || smi->ClassCount() == 0;
    transform = new TVideoTransform(QStringLiteral("Zuv Video Transform"), IsIdle, noText && o.noMarginCaption, bool(renderPin));
    transformFilter = static_cast<IBaseFilter*>(transform);
    if (renderPin || IsIdle) transform->AllInputCllorSpace();
    if (IsIdle) {
      transform->FOldDoubleSampling = 2;
      transform->FVideoTransType = 0;
    }
    // Text with "://" stays whole, while a path is cut to its file name: C:/clips/a.avi gives
    // a.avi.
    FCurrentMediaTitle = (FView ? FView->PrefixTitle() : QString()) + (FCurrentMediaFile.contains(QStringLiteral("://"))
                                                 ? FCurrentMediaFile
                                                 : QFileInfo(FCurrentMediaFile).fileName());
    transform->FTitle = FCurrentMediaTitle;
    if (FAILED(addNamed(Graph, transformFilter.Get(), QStringLiteral("Zuv Video Transform")))) {
      transform = nullptr;
      transformFilter.Reset();
    }
  }

  ComPtr<IBaseFilter> renderer;
  QString rendererName;
  const HWND panel = FView ? FView->VideoPanelHandle() : 0;
  // A new renderer is made when the transform is unwanted, or when it is in the graph with a pin
  // to feed it. Otherwise the renderer found above, if there was one, stays.
  if (NotUse || (transform && OutPin)) {
    if (R) {
      DisconnectAllPins(Graph, R.Get());
      Graph->RemoveFilter(R.Get());
    }
    FOverlayMixer.Reset();
    // A DVD the transform does not draw goes past it to the renderer.
    if (transform && FOpenDVDDevice && FDVDNotuseVidTrans) transform->FVideoTransType = 2;
    // Values that draw through the transform need it; without it they fall back to value 1.
    if (g >= 6 && g <= 13 && !transform) g = 1;
    // The mode is configured on the new filter before it is added and connected. When the VMR9 is
    // not asked for or cannot be made, a VMR7 takes its place; ConfigureRenderless tells them
    // apart by interface.
    auto renderless = [&](bool outer) {
      ComPtr<IBaseFilter> f;
      if (outer) CreateOuterVMR9(f.ReleaseAndGetAddressOf());
      if (!f) f = CreateFilterInstance(CLSID_VideoMixingRenderer);
      if (f) ConfigureRenderless(Graph, f.Get(), presenter, o.yuvTarget, o.mixerMode, o.forceRGB, o.vsync, o.textureType, 3);
      return f;
    };
    switch (g) {
      case 0:
      case 1: renderer = CreateFilterInstance(CLSID_VideoRenderer); rendererName = QStringLiteral("Video Renderer"); break;
      case 2: renderer = CreateFilterInstance(CLSID_VideoMixingRenderer); rendererName = QStringLiteral("Video Mixing Renderer7(Windowed)"); break;
      case 3: renderer = CreateFilterInstance(CLSID_VideoMixingRenderer9); rendererName = QStringLiteral("Video Mixing Renderer9(Windowed)"); break;
      case 4: renderer = renderless(false); rendererName = QStringLiteral("Video Mixing Renderer7(Renderless)"); break;
      case 5: renderer = renderless(true); rendererName = QStringLiteral("Video Mixing Renderer9(Renderless)"); break;
      case 14:
      case 16:
      case 17: {
        // The factories hand back a raw presenter. It goes into the session's slot only together
        // with a filter; with one of the two missing it is deleted and a renderless VMR is used
        // instead.
        TBaseAllocator* p = nullptr;
        if (g == 14) CreateTorvikRenderer(panel, &p, renderer.ReleaseAndGetAddressOf());
        else if (g == 16) CreateEVRWithPresenter(panel, o.vsync, &p, renderer.ReleaseAndGetAddressOf());
        else CreateReruvedRenderer(panel, &p, renderer.ReleaseAndGetAddressOf());
        if (renderer && p) {
          // Render type 3: the frames reach the presenter's textures, where its pixel shaders work.
          p->FRenderType = 3;
          p->FTextureType = o.textureType;
          p->FVMRSyncFix = o.vsync;
          p->FForceUseRGB = o.forceRGB;
          presenter.reset(p);
        } else {
          delete p;
          renderer = renderless(true);
        }
        if (g == 16) FIsSetDXVA2 = transform != nullptr;
        rendererName = g == 14   ? QStringLiteral("Torvik's Video Renderer")
                       : g == 16 ? QStringLiteral("Enhanced Video Renderer(C/A)")
                                 : QStringLiteral("Reruved's Video Renderer");
        break;
      }
      case 15: {
        // This control belongs to the session and not to the presenter slot; the reset frees the
        // one from an earlier call.
        std::unique_ptr<TEVRControl>& control = IsIdle ? FIdleEVRControl : FMediaEVRControl;
        control.reset(CreateEVRControl(FView ? FView->VideoPanel() : nullptr, renderer.ReleaseAndGetAddressOf()));
        FIsSetDXVA2 = transform != nullptr;
        rendererName = QStringLiteral("Enhanced Video Renderer");
        break;
      }
      // Values 6 to 13 arrive here: the transform draws the picture itself, and the graph needs
      // only a filter to end in.
      default: renderer = createNullVideoRenderer(); rendererName = FilterNamePrefix + QStringLiteral(" Video Renderer"); break;
    }
    if (!renderer) {
      renderer = CreateFilterInstance(CLSID_VideoRenderer);
      rendererName = QStringLiteral("Video Renderer");
    }
    if (renderer) addNamed(Graph, renderer.Get(), rendererName);
  } else {
    renderer = R;
  }

  // The input link is direct, so no converter can slip in before the transform; a refusal sends
  // control to the branch below, which connects the renderer without it.
  if (transform && OutPin && transform->FVideoTransType != 2 &&
      SUCCEEDED(Graph->ConnectDirect(OutPin.Get(), GetInputPin(transformFilter.Get(), 0).Get(), nullptr))) {
    // Connect may add filters between the two, unlike ConnectDirect. If that fails as well, the
    // transform is removed and the source pin goes to the renderer.
    if (!renderer || FAILED(Graph->Connect(GetOutputPin(transformFilter.Get(), 0).Get(), GetInputPin(renderer.Get(), 0).Get()))) {
      DisconnectAllPins(Graph, transformFilter.Get());
      Graph->RemoveFilter(transformFilter.Get());
      transform = nullptr;
      if (renderer) Graph->Connect(OutPin.Get(), GetInputPin(renderer.Get(), 0).Get());
    }
  } else if (OutPin && renderer) {
    // Reached with a transform when its type is 2 or it refused the pin. It has to leave the
    // graph, and the null pointer makes the drawing setup below skip it.
    if (transformFilter) {
      DisconnectAllPins(Graph, transformFilter.Get());
      Graph->RemoveFilter(transformFilter.Get());
      transform = nullptr;
    }
    // Three tries in turn: the chosen renderer directly, the standard renderer with filters in
    // between allowed, and finally the graph's own choice through Render.
    if (FAILED(Graph->ConnectDirect(OutPin.Get(), GetInputPin(renderer.Get(), 0).Get(), nullptr))) {
      DisconnectAllPins(Graph, renderer.Get());
      Graph->RemoveFilter(renderer.Get());
      renderer = CreateFilterInstance(CLSID_VideoRenderer);
      if (renderer) {
        addNamed(Graph, renderer.Get(), QStringLiteral("Video Renderer"));
        if (FAILED(Graph->Connect(OutPin.Get(), GetInputPin(renderer.Get(), 0).Get()))) {
          Graph->RemoveFilter(renderer.Get());
          Graph->Render(OutPin.Get());
        }
      }
    }
  }
  // Has to come before the drawing setup further down: it resets FColorKey, and a DirectDraw
  // overlay then stores its own colour there.
  SetupOverlayMixer();
  FRendererName = FindVideoRenderer(Graph) ? rendererName : QString();

  // A colour converter before the renderer is taken out; its neighbours meet directly.
  for (ComPtr<IBaseFilter>& f : GraphFilters(Graph)) {
    if (GetFilterClassID(f.Get()) != CLSID_ColorSpaceConverter) continue;
    // The neighbours are noted before the disconnect, which would lose them. Should they not agree
    // directly, Connect may put a converter between them again.
    ComPtr<IPin> from = ConnectedPeer(GetInputPin(f.Get(), 0).Get());
    ComPtr<IPin> to = ConnectedPeer(GetOutputPin(f.Get(), 0).Get());
    DisconnectAllPins(Graph, f.Get());
    Graph->RemoveFilter(f.Get());
    if (from && to && FAILED(Graph->ConnectDirect(from.Get(), to.Get(), nullptr))) Graph->Connect(from.Get(), to.Get());
  }

  // The transform draws itself for values 6 to 13. OpenGL (8) falls back to the DirectDraw overlay,
  // which is an RGB surface here (no overlay hardware).
  if (transform && g >= 6 && g <= 13) {
    // The empty body means OpenGL took over and this chain has nothing left to do. When it fails,
    // 8 also meets g <= 8 and continues there.
    if (g == 8 && transform->InitOpenGL(panel)) {
    } else if (g <= 8) {
      if (IsIdle) FIdleVideoWindow.Reset();
      else FMediaVideoWindow.Reset();
      transform->InitDirectDraw(panel, g != 6);
      if (TDirectDraw* dd = transform->FDirectDraw.get()) {
        TOptionAreaKey key;
        if (key.Open() && key.Bool(QStringLiteral("ColorKeyUseMarginColor"), false)) dd->SetBoderColor(FBoderColor);
        if (dd->IsOverlay()) {
          FColorKey = dd->WinColor();
          FDirectDrawOverlay = true;
          if (FView) FView->RepaintVideoPanel();
        }
      }
    } else {
      // The value splits into the two arguments yuv and dxVer: 9 gives true and 0, 10 false and 0,
      // 11 true and 1, 12 false and 1, 13 false and 2.
      const bool yuv = g == 9 || g == 11;
      const int dxVer = g == 9 || g == 10 ? 0 : g == 13 ? 2 : 1;
      if (IsIdle) FIdleVideoWindow.Reset();
      else FMediaVideoWindow.Reset();
      transform->InitDirect3D(panel, yuv, dxVer, o.vsync, o.textureType);
      presenter.reset(transform->TakeDirect3D());
      ComPtr<IVideoWindow>& window = IsIdle ? FIdleVideoWindow : FMediaVideoWindow;
      if (presenter) window = static_cast<IVideoWindow*>(presenter.get());
    }
    FVideoFrameStep = QueryAs<IVideoFrameStep>(static_cast<IBaseFilter*>(transform));
  }
  return transform;
}

// Puts the transform into an existing link, or returns nullptr after trying to join the two
// filters again. The result is a bare pointer that the graph's reference keeps alive.
TVideoTransform* TPlaybackSession::InsertTransformBetween(IGraphBuilder* Graph, IBaseFilter* Up, IBaseFilter* Down, bool IsIdle) {
  if (FOpenDVDDevice && FDVDNotuseVidTrans) return nullptr;
  const TSmiAnalysis* smi = GetSmiAnalysis(-1, false);
  auto* transform = new TVideoTransform(QStringLiteral("Zuv Video Transform"), IsIdle, !smi || smi->ClassCount() == 0, false);
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(transform));
  // Takes a connected output of Up and keeps its peer, since Down may have several inputs and the
  // transform must lead to the same one.
  ComPtr<IPin> out = GetConnectedPinByDirection(PINDIR_OUTPUT, Up);
  ComPtr<IPin> in = ConnectedPeer(out.Get());
  if (out) Graph->Disconnect(out.Get());
  if (in) Graph->Disconnect(in.Get());
  if (IsIdle) {
    transform->AllInputCllorSpace();
    transform->FOldDoubleSampling = 2;
  }
  if (SUCCEEDED(addNamed(Graph, filter.Get(), QStringLiteral("Zuv Video Transform"))) &&
      SUCCEEDED(Graph->ConnectDirect(out.Get(), GetInputPin(filter.Get(), 0).Get(), nullptr)) &&
      SUCCEEDED(Graph->ConnectDirect(GetOutputPin(filter.Get(), 0).Get(), in ? in.Get() : GetInputPin(Down, 0).Get(), nullptr)))
    return transform;
  DisconnectAllPins(Graph, filter.Get());
  Graph->RemoveFilter(filter.Get());
  ComPtr<IPin> downIn = in ? in : GetInputPin(Down, 0);
  if (FAILED(Graph->ConnectDirect(out.Get(), downIn.Get(), nullptr))) Graph->Connect(out.Get(), downIn.Get());
  return nullptr;
}

// The presenter slot is replaced only at the end, when the allocator is complete; each early
// return leaves it as it was. YUV has an effect on a VMR9 alone.
void TPlaybackSession::ConfigureRenderless(IGraphBuilder*, IBaseFilter* Filter, std::unique_ptr<TBaseAllocator>& presenter,
                                    bool YUV, bool MixerMode, bool ForceRGB, bool VSync, bool TextureType, int RenderType) {
  const HWND panel = FView ? FView->VideoPanelHandle() : 0;
  // Starts as a failure, so an allocator counts as made only once its constructor reports success
  // here.
  HRESULT hr = E_FAIL;
  std::unique_ptr<TBaseAllocator> allocator;
  if (auto config9 = QueryAs<IVMRFilterConfig9>(Filter)) {
    if (FAILED(config9->SetRenderingMode(VMR9Mode_Renderless))) return;
    allocator = std::make_unique<TAllocator9>(hr, panel, VSync, Filter);
    if (FAILED(hr)) return;
    // With the mixer or a YUV target in use, forced RGB is switched off, so on a VMR9 ForceRGB
    // reaches the allocator only when neither applies.
    if (MixerMode) {
      config9->SetNumberOfStreams(1);
      ForceRGB = false;
    }
    if (YUV) {
      if (auto mixer = QueryAs<IVMRMixerControl9>(Filter)) {
        DWORD prefs = 0;
        // The mask clears bits 12 to 19, which hold the render target choice, before YUV is set
        // there; the other mixing preferences are kept.
        if (SUCCEEDED(mixer->GetMixingPrefs(&prefs))) mixer->SetMixingPrefs((prefs & 0xFFF00FFF) | MixerPref9_RenderTargetYUV);
      }
      ForceRGB = false;
    }
  } else if (auto config = QueryAs<IVMRFilterConfig>(Filter)) {
    if (FAILED(config->SetRenderingMode(VMRMode_Renderless))) return;
    allocator = std::make_unique<TAllocator7>(hr, panel, VSync, Filter);
    if (FAILED(hr)) return;
    if (MixerMode) {
      config->SetNumberOfStreams(1);
      ForceRGB = false;
    }
  } else {
    return;
  }
  // Render type 3: the frames reach the presenter's textures, where its pixel shaders work.
  allocator->FRenderType = RenderType;
  allocator->FTextureType = TextureType;
  allocator->FForceUseRGB = ForceRGB;
  presenter = std::move(allocator);
}

void TPlaybackSession::SetupOverlayMixer() {
  if (FOverlayMixer) {
    FDDrawExclModeVideo = QueryAs<IDDrawExclModeVideo>(FOverlayMixer.Get());
    if (!FDDrawExclModeVideo) {
      FColorKey = 0x1FFFFFFF;
    } else {
      ComPtr<IDDrawExclModeVideoCallback> callback;
      if (SUCCEEDED(CreateComObject<TOverlayCallback>(IDDrawExclModeVideoCallback::iid,
                                                      reinterpret_cast<void**>(callback.ReleaseAndGetAddressOf()), FColorKey, FHandle)))
        FDDrawExclModeVideo->SetCallbackInterface(callback.Get(), 0);
    }
  } else {
    FColorKey = 0x1FFFFFFF;
  }
  // Runs in every case, so the FColorKey set above lasts only until SetOverlayMixerColorKey
  // returns the key in force.
  ColorKeySetting();
}

// The overlay's colour key: the default one or the user's; the key in force is kept.
void TPlaybackSession::ColorKeySetting() {
  // Stays 0 while the default key is in use; InsertVideoRenderer may pass this value on to the
  // DirectDraw object through SetBoderColor.
  FBoderColor = 0;
  TOptionAreaKey key;
  if (key.Open()) {
    std::uint32_t colour = 0xF000F;
    if (!key.Bool(QStringLiteral("DefaultOverlayColorKey"), true)) {
      FBoderColor = std::uint32_t(key.Integer(QStringLiteral("OverlayColorKey_2"), 0xF000F));
      colour = FBoderColor;
    }
    FColorKey = SetOverlayMixerColorKey(FOverlayMixer.Get(), colour);
  } else {
    FColorKey = SetOverlayMixerColorKey(FOverlayMixer.Get(), 0x1FFFFFFF);
  }
}

void TPlaybackSession::SetupRendererControls(IGraphBuilder* Graph) {
  ComPtr<IBaseFilter> R = FindVideoRenderer(Graph);
  if (!R) return;
  // Stops the renderer from letterboxing, so the picture fills the rectangle it is given. A VMR9
  // is tried first, then a VMR7; others are left as they are.
  if (auto aspect9 = QueryAs<IVMRAspectRatioControl9>(R.Get())) aspect9->SetAspectRatioMode(VMR_ARMODE_NONE);
  else if (auto aspect = QueryAs<IVMRAspectRatioControl>(R.Get())) aspect->SetAspectRatioMode(VMR_ARMODE_NONE);
  // The idle graph must not replace the mixer controls that belong to the playing medium.
  if (Graph == FMediaGraphBuilder.Get()) {
    FVMRMixerControl9 = QueryAs<IVMRMixerControl9>(R.Get());
    // Cleared first so a processor from an earlier renderer cannot linger when this one is a VMR9
    // or offers no service.
    FMFVideoProcessor.Reset();
    if (!FVMRMixerControl9)
      if (auto service = QueryAs<IMFGetService>(R.Get()))
        service->GetService(MR_VIDEO_MIXER_SERVICE, IMFVideoProcessor::iid,
                            reinterpret_cast<void**>(FMFVideoProcessor.ReleaseAndGetAddressOf()));
  }
  auto config9 = QueryAs<IVMRFilterConfig9>(R.Get());
  DWORD mode = 0;
  // The mixer's picture is used only by a renderer that draws its own window.
  if (config9 && QueryAs<IVMRMixerBitmap9>(R.Get()) && SUCCEEDED(config9->GetRenderingMode(&mode)) &&
      mode != VMR9Mode_Renderless && !FVMRBitmap && Graph == FMediaGraphBuilder.Get())
    FVMRBitmap = std::make_unique<TVMRBitmap>(R.Get(), FHandle);
}


// Relies on InsertVideoRenderer for both members: FOverlayMixer is cleared when a new renderer is
// built, and FDirectDrawOverlay is set once the transform draws through an overlay.
bool TPlaybackSession::IsAlphaBlendAllowed() const { return !FOverlayMixer && !FDirectDrawOverlay; }

