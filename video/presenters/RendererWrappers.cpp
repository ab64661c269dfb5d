/*
 * Builds video renderers as filters and connects them to the program's own presenters. Two
 * wrappers aggregate a system renderer: a query goes to the inner object first and falls back to
 * the wrapper. Renderers that offer ISubRender instead receive a callback, which takes their
 * device in SetDevice and draws the presenter's pictures in Render. The creation functions return
 * the filter and, where there is one, the presenter as a raw pointer. The EVR wrapper also reaches
 * its presenter through the process-wide CurrentEVRPresenter, so that pointer has to be set before
 * the renderer is initialized.
 */
#include "video/presenters/RendererWrappers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "video/presenters/Allocator9.h"
#include "video/presenters/EVRCustomAllocator.h"

// Holds no reference. CreateEVRWithPresenter sets it and takes it back if initialization fails;
// the destructor of an EVR wrapper clears it as well.
std::atomic<TBaseAllocator*> CurrentEVRPresenter{nullptr};

// The VMR-9 wrapper.

TOuterVMR9::TOuterVMR9(IUnknown* outer) : TComObject(QStringLiteral("Outer VMR-9"), outer) {
  // Aggregation requires asking for IID_IUnknown; the pointer returned is the inner object's own
  // unknown, while its other interfaces count references on the owner. If creation fails the
  // wrapper still exists, and its size and position methods answer E_NOTIMPL.
  if (FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, GetOwner(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&FVMR9))))
    FVMR9 = nullptr;
}

TOuterVMR9::~TOuterVMR9() {
  if (FVMR9) FVMR9->Release();
}

HRESULT TOuterVMR9::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // IUnknown is kept away from the inner object because COM identity demands that the whole
  // aggregate answers with one unknown, the outer one.
  if (riid != IID_IUnknown && FVMR9 && SUCCEEDED(FVMR9->QueryInterface(riid, ppv))) return S_OK;
  return TComObject::NonDelegatingQueryInterface(riid, ppv);
}

// Asks the inner object directly, past the wrapper's own query. The result is empty when there is
// no inner VMR-9 or it refuses the interface, and callers turn that into E_NOTIMPL.
ComPtr<IVMRWindowlessControl9> TOuterVMR9::InnerControl() {
  ComPtr<IVMRWindowlessControl9> c;
  if (FVMR9) FVMR9->QueryInterface(IVMRWindowlessControl9::iid, reinterpret_cast<void**>(c.ReleaseAndGetAddressOf()));
  return c;
}

HRESULT TOuterVMR9::GetNativeVideoSize(LONG* w, LONG* h, LONG* arw, LONG* arh) {
  auto c = InnerControl();
  return c ? c->GetNativeVideoSize(w, h, arw, arh) : E_NOTIMPL;
}

HRESULT TOuterVMR9::GetVideoPosition(RECT* src, RECT* dst) {
  auto c = InnerControl();
  return c ? c->GetVideoPosition(src, dst) : E_NOTIMPL;
}

HRESULT TOuterVMR9::GetAspectRatioMode(DWORD* mode) {
  // The control is fetched just to see whether it exists; the mode reported is a fixed zero.
  if (!InnerControl()) return E_NOTIMPL;
  if (mode) *mode = 0;
  return S_OK;
}

// Gives the size corrected for aspect: the height is native and the width is derived from it. A
// 720x480 picture with aspect 16:9 gives 480 * 16 / 9 = 853.3, reported as 853 by 480. Either
// output may be null.
HRESULT TOuterVMR9::GetVideoSize(LONG* w, LONG* h) {
  auto c = InnerControl();
  if (!c) return E_NOTIMPL;
  LONG nw = 0, nh = 0, ax = 0, ay = 0;
  const HRESULT hr = c->GetNativeVideoSize(&nw, &nh, &ax, &ay);
  if (FAILED(hr)) return hr;
  // Without an aspect height yet the native width stands.
  if (w) *w = ay ? LONG(std::trunc(double(nh) * ax / ay)) : nw;
  if (h) *h = nh;
  return S_OK;
}

HRESULT TOuterVMR9::GetSourcePosition(LONG* l, LONG* t, LONG* w, LONG* h) {
  if (!l || !t || !w || !h) return E_POINTER;
  *l = *t = 0;
  // The source is reported as the whole picture, from the origin and with the aspect-corrected
  // size, and not as the rectangle the inner control holds.
  return GetVideoSize(w, h);
}

HRESULT TOuterVMR9::GetDestinationPosition(LONG* l, LONG* t, LONG* w, LONG* h) {
  auto c = InnerControl();
  if (!c) return E_NOTIMPL;
  if (!l || !t || !w || !h) return E_POINTER;
  RECT src{}, dst{};
  // The control returns edges, which are converted to position and extent: left 100 and right 740
  // give a width of 640.
  const HRESULT hr = c->GetVideoPosition(&src, &dst);
  if (FAILED(hr)) return hr;
  *l = dst.left, *t = dst.top, *w = dst.right - dst.left, *h = dst.bottom - dst.top;
  return S_OK;
}

HRESULT TOuterVMR9::GetPreferredAspectRatio(LONG* x, LONG* y) {
  auto c = InnerControl();
  if (!c) return E_NOTIMPL;
  LONG nw = 0, nh = 0;
  return c->GetNativeVideoSize(&nw, &nh, x, y);
}

// The width is that of the destination on screen, not of the video. A null output is tolerated and
// the status still comes back.
HRESULT TOuterVMR9::get_Width(LONG* v) {
  LONG l = 0, t = 0, w = 0, h = 0;
  const HRESULT hr = GetDestinationPosition(&l, &t, &w, &h);
  if (SUCCEEDED(hr) && v) *v = w;
  return hr;
}

HRESULT TOuterVMR9::get_Height(LONG* v) {
  LONG l = 0, t = 0, w = 0, h = 0;
  const HRESULT hr = GetDestinationPosition(&l, &t, &w, &h);
  if (SUCCEEDED(hr) && v) *v = h;
  return hr;
}

// The EVR wrapper.

TOuterEVR_RCH::TOuterEVR_RCH(IUnknown* outer) : TComObject(QStringLiteral("Outer EVR"), outer) {
  // Aggregated like the VMR-9 above, so the pointer kept is the inner non-delegating unknown.
  if (FAILED(CoCreateInstance(CLSID_EnhancedVideoRenderer, GetOwner(), CLSCTX_ALL, IID_IUnknown,
                              reinterpret_cast<void**>(&FEvr_RCH))))
    FEvr_RCH = nullptr;
}

TOuterEVR_RCH::~TOuterEVR_RCH() {
  if (FEvr_RCH) FEvr_RCH->Release();
  // Cleared so that no later wrapper queries this presenter through the global pointer.
  CurrentEVRPresenter = nullptr;
}

HRESULT TOuterEVR_RCH::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid != IID_IUnknown && FEvr_RCH && SUCCEEDED(FEvr_RCH->QueryInterface(riid, ppv))) return S_OK;
  // Interfaces the EVR refuses are offered to the presenter before the wrapper's own. The pointer
  // is loaded once, so the null test and the call use the same value.
  if (TBaseAllocator* p = CurrentEVRPresenter.load(); p && riid != IID_IUnknown && SUCCEEDED(p->QueryInterface(riid, ppv)))
    return S_OK;
  return TComObject::NonDelegatingQueryInterface(riid, ppv);
}

// Stores the record by value under the lock and sets its top flag bit, so a record that was given
// differs from the initial zeroed one. GetAlphaBitmapParameters returns the record with that bit
// included.
HRESULT TOuterEVR_RCH::SetAlphaBitmap(const VMR9AlphaBitmap* p) {
  if (!p) return E_POINTER;
  std::lock_guard<std::mutex> g(m_VMRLock);
  m_pVMR9AlphaBitmap = *p;
  m_pVMR9AlphaBitmap.dwFlags |= 0x80000000u;
  return S_OK;
}

HRESULT TOuterEVR_RCH::UpdateAlphaBitmapParameters(const VMR9AlphaBitmap* p) { return SetAlphaBitmap(p); }

HRESULT TOuterEVR_RCH::GetAlphaBitmapParameters(VMR9AlphaBitmap* p) {
  if (!p) return E_POINTER;
  std::lock_guard<std::mutex> g(m_VMRLock);
  *p = m_pVMR9AlphaBitmap;
  return S_OK;
}

// The subtitle callback.

TTorvikVideoRenderer::TTorvikVideoRenderer(HWND window, bool createPresenter, TAllocator9* presenter)
    : TComObject(QStringLiteral("Subtitle render callback")), FAllocator(presenter) {
  // A newly created presenter replaces the one passed in. This object does not delete it; the
  // creator fetches it with Presenter() and passes it on.
  if (createPresenter) {
    HRESULT hr = S_OK;
    FAllocator = new TAllocator9(hr, window, false, nullptr);
  }
}

TTorvikVideoRenderer::~TTorvikVideoRenderer() = default;

// Called with the renderer's device, or with null when the device is withdrawn, after which Render
// does nothing. Surfaces of the previous device are released before the new one is adopted, and
// the pictures are dropped last, all under the presenter's lock.
HRESULT TTorvikVideoRenderer::SetDevice(IDirect3DDevice9* dev) {
  if (!FAllocator) return S_OK;
  TBCAutoLock l(&FAllocator->FObjectLock);
  FDev = ComPtr<IDirect3DDevice9>(dev);
  FAllocator->ReleaseLentSurfaces();
  if (dev) FAllocator->AdoptDevice(dev);
  FAllocator->DropLentPictures();
  return S_OK;
}

HRESULT TTorvikVideoRenderer::Render(REFERENCE_TIME, int, int, int, int, int, int) {
  if (!FDev || !FAllocator) return S_OK;
  // The device belongs to the renderer, so the blend states are saved here and put back after
  // drawing.
  DWORD blend = 0, src = 0, dst = 0;
  FDev->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  FDev->GetRenderState(D3DRS_SRCBLEND, &src);
  FDev->GetRenderState(D3DRS_DESTBLEND, &dst);
  FDev->SetPixelShader(nullptr);
  FAllocator->DrawLentPictures();
  FDev->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  FDev->SetRenderState(D3DRS_SRCBLEND, src);
  FDev->SetRenderState(D3DRS_DESTBLEND, dst);
  // Frames that arrive without a device or presenter are not counted.
  ++FAllocator->FTotalFrameDrawn;
  return S_OK;
}

// Creation.

HRESULT CreateOuterVMR9(IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  auto* outer = new TOuterVMR9(nullptr);
  // This temporary reference keeps the wrapper alive during the query. After it is released, a
  // successful query leaves the caller's reference in *filter.
  outer->NonDelegatingAddRef();
  const HRESULT hr = outer->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(filter));
  outer->NonDelegatingRelease();
  return hr;
}

namespace {

// Has three outcomes: E_FAIL when the filter cannot be created, S_OK with a null presenter when it
// has no ISubRender, and S_OK with both outputs set when the callback is attached. Callers
// therefore test the presenter separately from the status.
HRESULT createMakersRenderer(REFCLSID clsid, HWND window, TBaseAllocator** presenter, IBaseFilter** filter) {
  if (!presenter || !filter) return E_POINTER;
  *presenter = nullptr;
  *filter = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IBaseFilter::iid,
                              reinterpret_cast<void**>(filter))))
    return E_FAIL;  // not installed: the main window treats it as missing
  ComPtr<ISubRender> sub;
  if (FAILED((*filter)->QueryInterface(ISubRender::iid, reinterpret_cast<void**>(sub.ReleaseAndGetAddressOf()))))
    return S_OK;
  auto callback = MakeComObject<ISubRenderCallback, TTorvikVideoRenderer>(window, true);
  // The downcast is valid because the object was made as a TTorvikVideoRenderer just above.
  TAllocator9* own = static_cast<TTorvikVideoRenderer*>(callback.Get())->Presenter();
  *presenter = own;
  sub->SetCallback(callback.Get());
  ComPtr<IBasicVideo2> bv2;
  ComPtr<IBasicVideo> bv;
  (*filter)->QueryInterface(IBasicVideo2::iid, reinterpret_cast<void**>(bv2.ReleaseAndGetAddressOf()));
  (*filter)->QueryInterface(IBasicVideo::iid, reinterpret_cast<void**>(bv.ReleaseAndGetAddressOf()));
  // Either video interface may be missing, in which case its pointer is null.
  if (own) own->SetRendererVideo(bv2.Get(), bv.Get());
  return S_OK;
}

}  // namespace

HRESULT CreateTorvikRenderer(HWND window, TBaseAllocator** presenter, IBaseFilter** filter) {
  return createMakersRenderer(CLSID_TorvikRenderer, window, presenter, filter);
}

HRESULT CreateReruvedRenderer(HWND window, TBaseAllocator** presenter, IBaseFilter** filter) {
  return createMakersRenderer(CLSID_ReruvedRenderer, window, presenter, filter);
}

// Attaches to an existing renderer and draws with the caller's presenter, creating none. With a
// null presenter the callback is still installed, but its methods return S_OK without doing
// anything.
HRESULT AttachSubRenderCallback(HWND window, IBaseFilter* renderer, TAllocator9* presenter) {
  if (!renderer) return E_POINTER;
  ComPtr<ISubRender> sub;
  if (FAILED(renderer->QueryInterface(ISubRender::iid, reinterpret_cast<void**>(sub.ReleaseAndGetAddressOf()))))
    return E_NOINTERFACE;
  auto callback = MakeComObject<ISubRenderCallback, TTorvikVideoRenderer>(window, false, presenter);
  sub->SetCallback(callback.Get());
  ComPtr<IBasicVideo2> bv2;
  ComPtr<IBasicVideo> bv;
  renderer->QueryInterface(IBasicVideo2::iid, reinterpret_cast<void**>(bv2.ReleaseAndGetAddressOf()));
  renderer->QueryInterface(IBasicVideo::iid, reinterpret_cast<void**>(bv.ReleaseAndGetAddressOf()));
  if (presenter) presenter->SetRendererVideo(bv2.Get(), bv.Get());
  return S_OK;
}

// Creates the wrapped EVR, finds its renderer service, then installs the custom presenter. Both
// outputs are filled on success. If the service is unavailable the filter is still handed over
// with E_NOINTERFACE, and the caller has to release it; later failures leave both outputs null.
HRESULT CreateEVRWithPresenter(HWND window, bool vsync, TBaseAllocator** presenter, IBaseFilter** filter) {
  if (!presenter || !filter) return E_POINTER;
  *presenter = nullptr;
  *filter = nullptr;
  ComPtr<IBaseFilter> f = MakeComObject<IBaseFilter, TOuterEVR_RCH>();
  if (!f) return E_OUTOFMEMORY;
  ComPtr<IMFGetService> service;
  ComPtr<IMFVideoRenderer> renderer;
  if (FAILED(f->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()))) ||
      FAILED(service->GetService(MR_VIDEO_RENDER_SERVICE, IMFVideoRenderer::iid,
                                 reinterpret_cast<void**>(renderer.ReleaseAndGetAddressOf())))) {
    *filter = f.Detach();
    return E_NOINTERFACE;
  }
  HRESULT hr = S_OK;
  auto p = std::make_unique<TEVRCustomAllocator>(hr, window, vsync, nullptr);
  if (FAILED(hr)) return hr;
  // Published before initialization so that queries arriving at the wrapper during it can already
  // reach the presenter. The unique pointer keeps ownership until everything has succeeded.
  CurrentEVRPresenter = p.get();
  // The null mixer argument selects the EVR's default mixer.
  hr = renderer->InitializeRenderer(nullptr, static_cast<IMFVideoPresenter*>(p.get()));
  if (FAILED(hr)) {
    CurrentEVRPresenter = nullptr;
    return hr;
  }
  *presenter = p.release();
  *filter = f.Detach();
  return S_OK;
}
