/*
 * Rebuilds the end of an already connected graph so that its video goes through a chosen renderer,
 * presenter or video transform drawing into an offscreen window. SetUp replaces or extends the
 * chain at each video renderer and then loads the pixel shaders; the state keeps the options so
 * that the shaders can be loaded again when the parent window reports them lost. Screenshots come
 * from the enhanced renderer's display control if there is one, otherwise from the offscreen
 * target.
 */
#include "tools/graphplay/VideoChain.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/dshow/ProcAmpInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/EVRInterfaces.h"
#include "platform/dshow/VMR7Interfaces.h"
#include "video/presenters/Allocator7.h"
#include "video/presenters/Allocator9.h"
#include "video/presenters/Hdr2SdrShader.h"
#include "video/tools/ShaderFiles.h"
#include "video/presenters/RendererWrappers.h"
#include "video/transform/VideoTransform.h"

struct TVideoChain::TState {
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0, parent = 0;
  TVideoChainOptions options;
  std::vector<std::unique_ptr<TBaseAllocator>> presenters;
  std::vector<ComPtr<IBaseFilter>> transforms;
  ComPtr<IMFVideoDisplayControl> display;  // the stock enhanced renderer's
  // The order matters: the presenters and transforms were given the present window, so they go
  // before it, and the parent, which the target was given, goes last.
  ~TState() {
    display.Reset();
    transforms.clear();
    presenters.clear();
    if (window) DestroyPresentWindow(window);
    if (parent) DestroyWindow(parent);
  }
};

namespace {

// Returns the pin only for a renderer that is connected with a video type; a null result is how
// SetUp passes over audio renderers and unconnected ones.
ComPtr<IPin> connectedVideoInput(IBaseFilter* f) {
  if (!IsRendererFilter(f)) return {};
  for (auto& p : FilterPins(f, PINDIR_INPUT)) {
    TBCMediaType mt;
    if (ConnectedPeer(p.Get()) && SUCCEEDED(p->ConnectionMediaType(&mt)) && mt.majortype == MEDIATYPE_Video) return p;
  }
  return {};
}

QSize pictureSize(IPin* pin) {
  TBCMediaType mt;
  BITMAPINFOHEADER bih{};
  if (FAILED(pin->ConnectionMediaType(&mt)) || !mt.pbFormat) return {};
  // Only the two video info formats are read. With another format the header stays zeroed and the
  // size is 0x0, which SetUp treats as empty.
  if (mt.formattype == FORMAT_VideoInfo2) bih = reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
  else if (mt.formattype == FORMAT_VideoInfo) bih = reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
  // A DIB header gives a top-down picture a negative height, so -360 has to become 360.
  return QSize(bih.biWidth, std::abs(bih.biHeight));
}

LRESULT parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MsgPixelShadersLost) {
    // The window's user data is read as the chain; without one the message is just swallowed.
    if (auto* chain = reinterpret_cast<TVideoChain*>(GetWindowLongPtr(hwnd, GWLP_USERDATA))) chain->ShadersLost();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

ComPtr<IPin> firstPin(IBaseFilter* f, PIN_DIRECTION dir) {
  auto pins = FilterPins(f, dir);
  return pins.empty() ? ComPtr<IPin>() : pins.front();
}

}  // namespace

TVideoChain::TVideoChain() : FState(std::make_unique<TState>()) {}
TVideoChain::~TVideoChain() = default;

namespace {
// Through the VMR-9's mixer control, else the enhanced renderer's video processor.
void setProcAmp(IBaseFilter* renderer, const float (&v)[4]) {
  // A renderer offering this interface is handled here completely, for its stream 0; the processor
  // path below is only the fallback.
  if (auto mixer = QueryAs<IVMRMixerControl9>(renderer)) {
    VMR9ProcAmpControl c{sizeof c, ProcAmpControl9_Mask, v[0], v[1], v[2], v[3]};
    mixer->SetProcAmpControl(0, &c);
    return;
  }
  ComPtr<IMFVideoProcessor> processor;
  if (auto service = QueryAs<IMFGetService>(renderer))
    service->GetService(MR_VIDEO_MIXER_SERVICE, IMFVideoProcessor::iid, reinterpret_cast<void**>(processor.ReleaseAndGetAddressOf()));
  // A renderer with neither interface keeps its picture settings, and no error is reported.
  if (!processor) return;
  DXVA2_ProcAmpValues values{};
  DXVA2_Fixed32* fields[4] = {&values.Brightness, &values.Contrast, &values.Hue, &values.Saturation};
  // The fields are 16.16 fixed point, so 1.0 is written as 65536 and 1.5 as 98304.
  for (int i = 0; i < 4; ++i) fields[i]->ll = LONG(std::lround(double(v[i]) * 65536));
  processor->SetProcAmpValues(ProcAmpControl9_Mask, &values);
}
}  // namespace

// Expects the graph to be connected already, since the renderers are found by their connected
// video pins. An error returns at once and leaves the graph as far as it was rebuilt, possibly
// with pins disconnected.
HRESULT TVideoChain::SetUp(IGraphBuilder* g, const TVideoChainOptions& o) {
  FState->options = o;
  std::vector<ComPtr<IBaseFilter>> renderers;
  ComPtr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.ReleaseAndGetAddressOf()))) return E_FAIL;
  IBaseFilter* f = nullptr;
  // The renderers are collected first and changed afterwards, because adding or removing filters
  // puts a running enumeration out of step with the graph.
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> p;
    // Attach takes over the reference that Next handed out, without adding another.
    p.Attach(f);
    if (connectedVideoInput(p.Get())) renderers.push_back(p);
  }
  for (ComPtr<IBaseFilter>& renderer : renderers) {
    ComPtr<IPin> in = connectedVideoInput(renderer.Get());
    // The peer and the size have to be read before the pins are disconnected; an unconnected pin
    // has neither a peer nor a connection type.
    ComPtr<IPin> upstream = ConnectedPeer(in.Get());
    const QSize size = pictureSize(in.Get());
    // The window is made once, sized for the first renderer, and shared by the later ones. On the
    // offscreen platform the screen is made at least 1920x1080: a 640x360 picture gets that size,
    // a 3000x1600 one gets 3000x1600.
    if (!FState->window && o.presenter != TPresenterKind::None) {
      // The offscreen platform's screen is 800x800: a larger picture would be cut by the back
      // buffer, which takes the screen's size.
      if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        SetDisplayModeOverride(UINT(std::max(1920, size.width())), UINT(std::max(1080, size.height())), 60);
      FState->parent = CreateMessageWindow(parentProc, LONG_PTR(this));
      // The presenters draw nothing into a window less than two rows high: a picture one row high
      // gets a window twice its size.
      const QSize picture = size.height() == 1 ? size * 2 : size;
      // A valid window option wins, then 640x360 stands in for an unknown size, then the picture's
      // own size counts: 320x1 becomes 640x2.
      const QSize client = o.window.isValid() ? o.window : size.isEmpty() ? QSize(640, 360) : picture;
      FState->target = std::make_shared<TOffscreenPresentTarget>(client, FState->parent);
      FState->window = CreatePresentWindow(FState->target);
    }
    // Disconnect on the graph breaks one side only, so both pins need a call before either can be
    // connected anew.
    g->Disconnect(upstream.Get());
    g->Disconnect(in.Get());
    if (o.presenter == TPresenterKind::VMR9) {
      // The VMR-9 in renderless mode takes the renderer's place, with the presenter behind it.
      ComPtr<IBaseFilter> vmr;
      HRESULT hr = CreateOuterVMR9(vmr.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
      // The VMR takes its rendering mode only while its pins are unconnected, so this comes before
      // the ConnectDirect below.
      if (auto config = QueryAs<IVMRFilterConfig9>(vmr.Get())) config->SetRenderingMode(VMR9Mode_Renderless);
      g->RemoveFilter(renderer.Get());
      g->AddFilter(vmr.Get(), u"Video Mixing Renderer 9");
      auto presenter = std::make_unique<TAllocator9>(hr, FState->window, false, vmr.Get());
      // The constructor reports through hr, so the object exists even on failure and is dropped
      // here by its unique_ptr.
      if (FAILED(hr)) return hr;
      presenter->FRenderType = 3;  // as the player makes it: frames reach the presenter's textures
      presenter->FTextureType = true;
      FState->presenters.push_back(std::move(presenter));
      // The element in the list is replaced, which lets go of the old renderer. From here on
      // renderer and in name the new filter, so the connecting code below is the same for every
      // kind.
      renderer = vmr;
      in = firstPin(vmr.Get(), PINDIR_INPUT);
    } else if (o.presenter == TPresenterKind::VMR7) {
      // The VMR-7 in renderless mode, with the DirectDraw 7 presenter behind it.
      ComPtr<IBaseFilter> vmr;
      CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                       reinterpret_cast<void**>(vmr.ReleaseAndGetAddressOf()));
      auto config = QueryAs<IVMRFilterConfig>(vmr.Get());
      if (!config) return E_NOINTERFACE;
      config->SetRenderingMode(VMRMode_Renderless);
      g->RemoveFilter(renderer.Get());
      g->AddFilter(vmr.Get(), u"Video Mixing Renderer 7");
      // Starts as a failure, so a constructor that left hr alone would not count as success.
      HRESULT hr = E_FAIL;
      auto presenter = std::make_unique<TAllocator7>(hr, FState->window, false, vmr.Get());
      if (FAILED(hr)) return hr;
      presenter->FRenderType = 3;
      FState->presenters.push_back(std::move(presenter));
      renderer = vmr;
      in = firstPin(vmr.Get(), PINDIR_INPUT);
    } else if (o.presenter == TPresenterKind::EVR) {
      // The stock enhanced renderer drawing for itself, as the player's value 15 has it.
      ComPtr<IBaseFilter> evr;
      HRESULT hr = CoCreateInstance(CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                                    reinterpret_cast<void**>(evr.ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return hr;
      auto service = QueryAs<IMFGetService>(evr.Get());
      // Fetched before the old renderer is removed. Keeping it in the state also makes
      // SaveScreenshot read from this renderer instead of the target.
      if (!service || FAILED(service->GetService(MR_VIDEO_RENDER_SERVICE, IMFVideoDisplayControl::iid,
                                                 reinterpret_cast<void**>(FState->display.ReleaseAndGetAddressOf()))))
        return E_NOINTERFACE;
      g->RemoveFilter(renderer.Get());
      g->AddFilter(evr.Get(), u"Enhanced Video Renderer");
      renderer = evr;
      in = firstPin(evr.Get(), PINDIR_INPUT);
    } else if (o.presenter == TPresenterKind::EVRCustom) {
      // The enhanced renderer with the system's presenter, as the player's value 16 makes it.
      ComPtr<IBaseFilter> evr;
      TBaseAllocator* presenter = nullptr;
      HRESULT hr = CreateEVRWithPresenter(FState->window, false, &presenter, evr.ReleaseAndGetAddressOf());
      // Success without a presenter is turned into E_FAIL, so the caller can't take it for a
      // finished chain.
      if (FAILED(hr) || !presenter) return FAILED(hr) ? hr : E_FAIL;
      presenter->FRenderType = 3;
      presenter->FTextureType = true;
      // The raw pointer passes into the list's unique_ptr, which deletes it from now on.
      FState->presenters.emplace_back(presenter);
      g->RemoveFilter(renderer.Get());
      g->AddFilter(evr.Get(), u"Enhanced Video Renderer(C/A)");
      renderer = evr;
      in = firstPin(evr.Get(), PINDIR_INPUT);
    }
    // With these kinds the transform does the drawing, so it is inserted even without the
    // transform option, and the graph's own renderer stays connected behind it.
    const bool transformDevice = o.presenter == TPresenterKind::Transform || o.presenter == TPresenterKind::Transform8 ||
                                 o.presenter == TPresenterKind::Transform7 || o.presenter == TPresenterKind::DirectDraw;
    if (o.transform || transformDevice) {
      ComPtr<IBaseFilter> transform;
      HRESULT hr = CreateVideoTransform(nullptr, IBaseFilter::iid, reinterpret_cast<void**>(transform.ReleaseAndGetAddressOf()));
      if (FAILED(hr)) return hr;
      g->AddFilter(transform.Get(), u"Zuv Video Transform");
      // ConnectDirect puts no other filters in between, so a type the transform refuses ends the
      // set-up here.
      hr = g->ConnectDirect(upstream.Get(), firstPin(transform.Get(), PINDIR_INPUT).Get(), nullptr);
      if (FAILED(hr)) return hr;
      // The transform's output becomes the upstream end, so the connection below works with or
      // without a transform.
      upstream = firstPin(transform.Get(), PINDIR_OUTPUT);
      FState->transforms.push_back(transform);
    }
    const HRESULT hr = g->ConnectDirect(upstream.Get(), in.Get(), nullptr);
    if (FAILED(hr)) return hr;
    if (o.procAmpSet) setProcAmp(renderer.Get(), o.procAmp);
    if (o.presenter == TPresenterKind::DirectDraw) {
      // The transform's DirectDraw output in RGB, as the player's value 6 makes it.
      dynamic_cast<TVideoTransform*>(FState->transforms.back().Get())->InitDirectDraw(FState->window, false);
    } else if (transformDevice) {
      // The last transform in the list is the one just added for this renderer, since
      // transformDevice forces the insertion above.
      auto* t = dynamic_cast<TVideoTransform*>(FState->transforms.back().Get());
      // Transform8 gives 2, Transform7 gives 0 and plain Transform gives 1; DirectDraw was handled
      // in the branch before.
      const int dxVer = o.presenter == TPresenterKind::Transform8 ? 2 : o.presenter == TPresenterKind::Transform7 ? 0 : 1;
      t->InitDirect3D(FState->window, true, dxVer, false, false);
      // The presenter passes from the transform to the list, so LoadShaders can reach it and the
      // state's destructor deletes it after releasing its own references to the transforms.
      FState->presenters.emplace_back(t->TakeDirect3D());
    }
  }
  // Done after the loop, when the list of presenters is complete.
  LoadShaders();
  return S_OK;
}

// The files are read again, not cached, so a shader file changed in the meantime takes effect
// here.
void TVideoChain::ShadersLost() { LoadShaders(); }

void TVideoChain::LoadShaders() {
  const TVideoChainOptions& o = FState->options;
  std::vector<std::pair<QString, QString>> sources;
  // The HDR conversion comes first and so gets index 0, ahead of the shaders from files.
  if (o.hdr2sdr) sources.emplace_back(QStringLiteral("HDR2SDR"), QString::fromUtf8(Hdr2SdrShaderText()));
  for (const QString& path : o.shaders) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "graphplay: --shader %s: cannot be read\n", qPrintable(path));
      // A file that can't be read is left out before the indexes are given out: with HDR2SDR, an
      // unreadable a and a readable b, b gets index 1 and no gap remains.
      continue;
    }
    sources.emplace_back(path, DecodeShaderText(file.readAll()));
  }
  for (auto& p : FState->presenters) {
    auto* presenter = dynamic_cast<TAllocator9*>(p.get());
    // Presenters of other classes are passed over without a message, so neither the shaders nor
    // the stereo mode reach them.
    if (!presenter) continue;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      QString err;
      const QString named = ShaderProfileOf(sources[i].second);
      // A shader that names no profile is compiled as ps_2_0. The two byte arrays are kept in
      // variables because the call below takes pointers into them.
      const QByteArray text = sources[i].second.toLocal8Bit(), profile = (named.isEmpty() ? QStringLiteral("ps_2_0") : named).toLatin1();
      if (FAILED(presenter->SetPixelShader(int(i), text.constData(), profile.constData(), err)))
        std::fprintf(stderr, "graphplay: shader %s: %s\n", qPrintable(sources[i].first), qPrintable(err));
    }
    // A negative mode means that no stereo shader was asked for.
    if (o.stereoMode >= 0 && FAILED(presenter->SetS3DShader(o.stereoMode, o.stereoSwap, o.stereoTool)))
      std::fprintf(stderr, "graphplay: --stereo: refused\n");
  }
}

QImage TVideoChain::StockRendererPicture() const {
  BITMAPINFOHEADER header{};
  BYTE* dib = nullptr;
  DWORD size = 0;
  if (!FState->display || FAILED(FState->display->GetCurrentImage(&header, &dib, &size, nullptr)) || !dib) return {};
  QImage picture;
  const int w = header.biWidth, h = std::abs(header.biHeight);
  // Only 32-bit pictures are converted, and only if the buffer holds every row: 640x360 needs
  // 921600 bytes. Anything else gives a null image.
  if (header.biBitCount == 32 && w > 0 && h > 0 && size >= DWORD(w) * DWORD(h) * 4) {
    // Rows bottom-up, as a DIB keeps them.
    picture = QImage(w, h, QImage::Format_RGB32);
    // The buffer's row 0 is the bottom one and goes to line h - 1; at 32 bits a row needs no
    // padding, so w * 4 is its full length.
    for (int y = 0; y < h; ++y) std::memcpy(picture.scanLine(h - 1 - y), dib + std::size_t(y) * w * 4, std::size_t(w) * 4);
  }
  // The caller owns the buffer from GetCurrentImage, so it is freed whether or not it was
  // converted; the rows have been copied by then.
  CoTaskMemFree(dib);
  return picture;
}

bool TVideoChain::SaveScreenshot(const QString& path) {
  // The display control is asked first because a target exists in that case too, made along with
  // the window. A null picture from either one, or from neither, gives false.
  const QImage picture = FState->display ? StockRendererPicture() : FState->target ? FState->target->LastPicture() : QImage();
  return !picture.isNull() && picture.save(path);
}
