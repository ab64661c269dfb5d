/*
 * Implements DirectDraw 7 on top of the Direct3D 9 classes: a plain surface wraps a memory
 * surface, a texture its top level, and a 3D-device surface the back buffer of a Direct3D 9 device
 * made for it. A primary gets no pixels of its own; a blit onto it presents the source's back
 * buffer in the window of the primary's clipper and records the picture in the owning
 * TDirectDraw7. The cooperative window therefore has to be set before a back buffer is created,
 * and the clipper before anything is shown. Surfaces keep their owner alive and compare generation
 * numbers with it to tell whether they are lost.
 */
#include "platform/gfx/DirectDraw7.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include "platform/gfx/AdapterOfWindow.h"
#include "platform/gfx/Direct3D9DeviceBase.h"
#include "platform/gfx/DirectDraw7Impl.h"
#include "platform/gfx/PresentTarget.h"

namespace ddraw7impl {

namespace {

// The surface format of a pixel format; D3DFMT_UNKNOWN for what no surface here holds.
D3DFORMAT formatOf(const DDPIXELFORMAT& pf) {
  // Direct3D 9 uses the FourCC code itself as the format value, so it only needs checking against
  // the planar and packed YUV kinds.
  if (pf.dwFlags & DDPF_FOURCC) {
    const D3DFORMAT f = pf.dwFourCC;
    return d3d9impl::IsPlanar(f) || d3d9impl::IsPackedYUV(f) ? f : D3DFMT_UNKNOWN;
  }
  if (!(pf.dwFlags & DDPF_RGB)) return D3DFMT_UNKNOWN;
  switch (pf.dwRGBBitCount) {
    case 32:
      if (pf.dwRBitMask != 0xFF0000 || pf.dwGBitMask != 0xFF00 || pf.dwBBitMask != 0xFF) return D3DFMT_UNKNOWN;
      return pf.dwFlags & DDPF_ALPHAPIXELS ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    case 24: return pf.dwRBitMask == 0xFF0000 ? D3DFMT_R8G8B8 : D3DFMT_UNKNOWN;
    case 16:
      if (pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x7E0 && pf.dwBBitMask == 0x1F) return D3DFMT_R5G6B5;
      if (pf.dwRBitMask == 0x7C00 && pf.dwGBitMask == 0x3E0 && pf.dwBBitMask == 0x1F) return D3DFMT_X1R5G5B5;
      return D3DFMT_UNKNOWN;
    default: return D3DFMT_UNKNOWN;
  }
}

// Rectangles that don't overlap give an inverted result, which callers must test with isEmpty: {0,
// 0, 10, 10} and {20, 0, 30, 10} give left 20 and right 10.
RECT intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// The root object and the state its surfaces share. FLock guards the window, the last picture
// shown and its area; the generation is atomic, so surfaces can check it without the lock.
class TDirectDraw7 final : public TComObject<TBCUnknown, IDirectDraw7, IDirect3D7> {
 public:
  HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    *clipper = NewDirectDrawClipper();
    return S_OK;
  }
  HRESULT CreateSurface(DDSURFACEDESC2* d, IDirectDrawSurface7** out, IUnknown* outer) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    const D3DDISPLAYMODE mode = DisplayModeOf(Window());
    // DisplayModeOf reports failure as a zeroed mode, which becomes an error here.
    if (!mode.Width || !mode.Height) return DDERR_INVALIDMODE;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
    desc->dwWidth = mode.Width, desc->dwHeight = mode.Height;
    desc->lPitch = LONG(mode.Width * 4);
    desc->ddpfPixelFormat = DDPixelFormatRGB32();
    return S_OK;
  }
  // The window picks the adapter for later display mode queries and is the one a new back buffer's
  // device is created on. Back buffers that already exist keep theirs.
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD) override {
    std::lock_guard<std::mutex> g(FLock);
    FWindow = hwnd;
    return S_OK;
  }
  HRESULT WaitForVerticalBlank(DWORD, HANDLE) override {
    const D3DDISPLAYMODE mode = DisplayModeOf(Window());
    // No real blank is awaited: the thread sleeps to the next multiple of the refresh period on
    // the steady clock. At 60 Hz the period is 16666666 ns, so a call 5 ms into it sleeps about
    // 11.7 ms, and one exactly on a boundary sleeps a whole period. An unknown rate counts as 60,
    // which also avoids dividing by zero.
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / (mode.RefreshRate ? mode.RefreshRate : 60));
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::this_thread::sleep_for(period - now % period);
    return S_OK;
  }
  // IDirect3D7
  HRESULT CreateDevice(REFCLSID rclsid, IDirectDrawSurface7* surface, IDirect3DDevice7** device) override {
    if (!device) return DDERR_INVALIDPARAMS;
    *device = nullptr;
    TSurface7* s = Surface7Of(surface);
    if (rclsid != IID_IDirect3DHALDevice || !s || s->Kind() != TKind::BackBuffer || !s->Device9())
      return DDERR_INVALIDPARAMS;
    return CreateDirect3DDevice7(s, device);
  }

  HWND Window() {
    std::lock_guard<std::mutex> g(FLock);
    return FWindow;
  }
  int Generation() const { return FGeneration.load(); }
  // Surfaces remember the generation they were created in, so raising it makes this object's
  // existing ones report loss, while later ones start out valid.
  void Lose() { ++FGeneration; }
  void NoteShown(const QImage& shown) {
    std::lock_guard<std::mutex> g(FLock);
    FShown = shown;
  }
  QImage Shown() {
    std::lock_guard<std::mutex> g(FLock);
    // An empty area means no cropping. Otherwise it is limited to the picture, as QImage::copy
    // would pad what lies outside.
    if (FShown.isNull() || FArea.isEmpty()) return FShown;
    return FShown.copy(FArea.intersected(FShown.rect()));
  }
  void SetArea(const QRect& area) {
    std::lock_guard<std::mutex> g(FLock);
    FArea = area;
  }

 private:
  HRESULT CreateBackBuffer(TSurface7* s, DWORD width, DWORD height);

  std::mutex FLock;
  HWND FWindow = 0;
  std::atomic<int> FGeneration{0};
  QImage FShown;
  QRect FArea;
};

HRESULT TDirectDraw7::CreateSurface(DDSURFACEDESC2* d, IDirectDrawSurface7** out, IUnknown* outer) {
  if (!out || !d) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  const DWORD caps = d->dwFlags & DDSD_CAPS ? d->ddsCaps.dwCaps : 0;
  const DWORD caps2 = d->dwFlags & DDSD_CAPS ? d->ddsCaps.dwCaps2 : 0;
  if (caps & DDSCAPS_OVERLAY) return DDERR_NOOVERLAYHW;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    *out = MakeComObject<IDirectDrawSurface7, TSurface7>(this, TKind::Primary, DDPixelFormatRGB32(), caps, caps2).Detach();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  if ((d->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  const DDPIXELFORMAT pf = d->dwFlags & DDSD_PIXELFORMAT ? d->ddpfPixelFormat : DDPixelFormatRGB32();
  const D3DFORMAT format = formatOf(pf);
  if (format == D3DFMT_UNKNOWN) return DDERR_INVALIDPIXELFORMAT;
  // DDSCAPS_3DDEVICE wins over DDSCAPS_TEXTURE if both are set; with neither the surface is plain.
  const TKind kind = caps & DDSCAPS_3DDEVICE ? TKind::BackBuffer : caps & DDSCAPS_TEXTURE ? TKind::Texture : TKind::Plain;
  auto surface = MakeComObject<IDirectDrawSurface7, TSurface7>(this, kind, pf, caps, caps2);
  if (!surface) return E_OUTOFMEMORY;
  TSurface7* s = Surface7Of(surface.Get());
  const D3DPOOL pool = caps & DDSCAPS_SYSTEMMEMORY ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  HRESULT hr;
  if (kind == TKind::BackBuffer) {
    // CreateBackBuffer asks for X8R8G8B8 whatever was described, so other pixel sizes are refused.
    if (d3d9impl::FormatBytes(format) != 4) return DDERR_INVALIDPIXELFORMAT;
    hr = CreateBackBuffer(s, d->dwWidth, d->dwHeight);
  } else if (kind == TKind::Texture) {
    auto texture = MakeComObject<IDirect3DTexture9, d3d9impl::TTexture>();
    hr = texture ? d3d9impl::TextureOf(texture.Get())->Allocate(d->dwWidth, d->dwHeight, format, pool, 0) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = texture->GetSurfaceLevel(0, s->FSurface.ReleaseAndGetAddressOf());
    s->FTexture = texture;
  } else {
    auto memory = MakeComObject<IDirect3DSurface9, d3d9impl::TSurface>();
    hr = memory ? d3d9impl::SurfaceOf(memory.Get())->Allocate(d->dwWidth, d->dwHeight, format, pool, 0) : E_OUTOFMEMORY;
    s->FSurface = memory;
  }
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? hr : DDERR_INVALIDPARAMS;
  *out = surface.Detach();
  return S_OK;
}

// The back buffer is that of a Direct3D 9 device on the cooperative window, which the Direct3D 7
// device then draws with.
HRESULT TDirectDraw7::CreateBackBuffer(TSurface7* s, DWORD width, DWORD height) {
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) return E_FAIL;
  const HWND window = Window();
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  // D3DSWAPEFFECT_COPY is what lets Show pass Present a source rectangle; it permits just one back
  // buffer.
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  HRESULT hr = d3d->CreateDevice(UINT(AdapterOfWindow(d3d.Get(), window)), D3DDEVTYPE_HAL, window, D3DCREATE_MULTITHREADED, &pp,
                                 s->FDevice.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = s->FDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s->FSurface.ReleaseAndGetAddressOf());
  return hr;
}

TSurface7::TSurface7(TDirectDraw7* owner, TKind kind, const DDPIXELFORMAT& format, DWORD caps, DWORD caps2)
    : FOwner(owner), FKind(kind), FFormat(format), FCaps(caps), FCaps2(caps2), FGeneration(owner->Generation()) {
  static_cast<IDirectDraw7*>(FOwner)->AddRef();
}

TSurface7::~TSurface7() {
  // The surface and texture go before the device they may belong to, and the owner last, as
  // releasing it may destroy it.
  FSurface.Reset();
  FTexture.Reset();
  FDevice.Reset();
  static_cast<IDirectDraw7*>(FOwner)->Release();
}

HRESULT TSurface7::IsLost() { return FGeneration != FOwner->Generation() ? DDERR_SURFACELOST : S_OK; }

HRESULT TSurface7::SetClipper(IDirectDrawClipper* clipper) {
  FClipper = ComPtr<IDirectDrawClipper>(clipper);
  return S_OK;
}

// Cuts the area to the surface, then to each clip rectangle, dropping empty pieces. On a 100x100
// surface {50, 50, 200, 200} becomes {50, 50, 100, 100}, and a clip rectangle {0, 0, 60, 60}
// leaves {50, 50, 60, 60}. An empty list means no clipping. The surface must have memory, so a
// primary can't be cut.
std::vector<RECT> TSurface7::Cut(const RECT& area) {
  const d3d9impl::TSurface* m = Memory();
  const RECT whole{0, 0, LONG(m->Width()), LONG(m->Height())};
  const RECT inside = intersect(area, whole);
  std::vector<RECT> out;
  const std::vector<RECT> list = ClipRectsOf(FClipper.Get());
  if (list.empty()) {
    if (!isEmpty(inside)) out.push_back(inside);
    return out;
  }
  for (const RECT& r : list)
    if (const RECT c = intersect(inside, r); !isEmpty(c)) out.push_back(c);
  return out;
}

HRESULT TSurface7::Fill(const RECT& area, DWORD colour) {
  const std::vector<RECT> rects = Cut(area);
  // Clear must not be reached with nothing to fill: given a zero count and a null pointer, it
  // clears the whole target.
  if (rects.empty()) return S_OK;
  if (FKind == TKind::BackBuffer)
    return FDevice->Clear(DWORD(rects.size()), rects.data(), D3DCLEAR_TARGET, colour, 1.0f, 0);
  d3d9impl::TSurface* m = Memory();
  // Packed and planar YUV take the value into their first plane as they are laid out.
  const int bytes = d3d9impl::FormatBytes(m->Format());
  std::uint8_t* bits = m->Bits();
  for (const RECT& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        std::memcpy(bits + std::size_t(y) * m->Pitch() + std::size_t(x) * bytes, &colour, std::size_t(bytes));
  return S_OK;
}

HRESULT TSurface7::Show(TSurface7* source, const RECT* sourceRect) {
  if (source->Kind() != TKind::BackBuffer) return DDERR_INVALIDPARAMS;
  HWND window = 0;
  if (FClipper) FClipper->GetHWnd(&window);
  const std::shared_ptr<TPresentTarget> target = window ? PresentTargetOf(window) : nullptr;
  if (!target) return S_OK;  // nowhere to show it
  const QSize client = target->ClientSize();
  // Without a source rectangle, a part the size of the client area is presented, so pixels aren't
  // scaled: a 1920x1080 back buffer over an 800x600 window shows its top left 800 by 600.
  const RECT area = sourceRect ? *sourceRect : RECT{0, 0, client.width(), client.height()};
  const HRESULT hr = source->Device9()->Present(&area, nullptr, window, nullptr);
  if (SUCCEEDED(hr)) FOwner->NoteShown(LastPresentedPicture(source->Device9()));
  return hr;
}

HRESULT TSurface7::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) {
  TSurface7* src = Surface7Of(source);
  if (IsLost() != S_OK || (src && src->IsLost() != S_OK)) return DDERR_SURFACELOST;
  if (flags & DDBLT_COLORFILL) {
    if (!fx || FKind == TKind::Primary) return DDERR_INVALIDPARAMS;
    const d3d9impl::TSurface* m = Memory();
    return Fill(destRect ? *destRect : RECT{0, 0, LONG(m->Width()), LONG(m->Height())}, fx->dwFillColor);
  }
  if (!src || src == this || src->Kind() == TKind::Primary) return DDERR_INVALIDPARAMS;
  // Comes before the rectangles are resolved against Memory(), as a primary has none. destRect
  // plays no part on this path.
  if (FKind == TKind::Primary) return Show(src, sourceRect);
  const QRect sr = d3d9impl::RectOr(sourceRect, src->Memory()), dr = d3d9impl::RectOr(destRect, Memory());
  if (sr.isEmpty() || dr.isEmpty()) return DDERR_INVALIDPARAMS;
  if (FKind == TKind::BackBuffer) {
    // QRect's right and bottom are inclusive, RECT's are not: 320 pixels from 0 have right() 319
    // and need 320 here.
    const RECT s{sr.left(), sr.top(), sr.right() + 1, sr.bottom() + 1}, d{dr.left(), dr.top(), dr.right() + 1, dr.bottom() + 1};
    return FDevice->StretchRect(src->Surface9(), &s, FSurface.Get(), &d, D3DTEXF_LINEAR);
  }
  const HRESULT hr = d3d9impl::StretchMemory(src->Memory(), sr, Memory(), dr, true);
  return FAILED(hr) ? DDERR_INVALIDPIXELFORMAT : hr;
}

HRESULT TSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->lpSurface = nullptr;
  desc->ddpfPixelFormat = FFormat;
  desc->ddsCaps.dwCaps = FCaps ? FCaps : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc->ddsCaps.dwCaps2 = FCaps2;
  if (const d3d9impl::TSurface* m = Memory()) {
    desc->dwWidth = m->Width(), desc->dwHeight = m->Height();
    desc->lPitch = LONG(m->Pitch());
  } else {
    // A primary has no memory to measure, so the display mode describes it.
    const D3DDISPLAYMODE mode = DisplayModeOf(FOwner->Window());
    desc->dwWidth = mode.Width, desc->dwHeight = mode.Height;
    desc->lPitch = LONG(mode.Width * 4);
  }
  return S_OK;
}

HRESULT TSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
  if (!desc || !Memory()) return DDERR_INVALIDPARAMS;
  if (IsLost() != S_OK) return DDERR_SURFACELOST;
  d3d9impl::TSurface* m = Memory();
  // The rectangle is checked here because LockRect below is asked for the whole surface and
  // doesn't see it.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->right > LONG(m->Width()) || rect->bottom > LONG(m->Height()) ||
               isEmpty(*rect)))
    return DDERR_INVALIDPARAMS;
  D3DLOCKED_RECT locked{};
  if (FAILED(m->LockRect(&locked, nullptr, flags & D3DLOCK_READONLY))) return DDERR_INVALIDPARAMS;
  // This resets lpSurface and dwFlags, so both are completed only after it.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  const std::size_t offset =
      rect ? std::size_t(rect->top) * m->Pitch() + std::size_t(rect->left) * std::size_t(d3d9impl::FormatBytes(m->Format())) : 0;
  desc->lpSurface = static_cast<std::uint8_t*>(locked.pBits) + offset;
  return S_OK;
}

// The rectangle is ignored since Lock locked the whole surface. Loss isn't checked, so a surface
// lost while locked can still be unlocked.
HRESULT TSurface7::Unlock(RECT*) {
  if (!Memory()) return DDERR_INVALIDPARAMS;
  return SUCCEEDED(Memory()->UnlockRect()) ? S_OK : DDERR_INVALIDPARAMS;
}

}  // namespace ddraw7impl

using ddraw7impl::TDirectDraw7;

HRESULT DirectDrawCreateEx(GUID* guid, void** lplpDD, REFIID iid, IUnknown* pUnkOuter) {
  if (!lplpDD) return DDERR_INVALIDPARAMS;
  *lplpDD = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (guid || iid != IDirectDraw7::iid) return DDERR_INVALIDPARAMS;
  *lplpDD = MakeComObject<IDirectDraw7, TDirectDraw7>().Detach();
  return *lplpDD ? S_OK : E_OUTOFMEMORY;
}

// The cast holds only for objects from DirectDrawCreateEx. The picture is null until a blit onto a
// primary has been presented.
QImage LastShownPicture(IDirectDraw7* directDraw) {
  return directDraw ? static_cast<TDirectDraw7*>(directDraw)->Shown() : QImage();
}

// The area crops what LastShownPicture returns, not what the window shows. Right and bottom are
// exclusive, so {0, 0, 0, 0} becomes an empty QRect and turns cropping off.
void SetShownVideoArea(IDirectDraw7* directDraw, const RECT& a) {
  if (directDraw)
    static_cast<TDirectDraw7*>(directDraw)->SetArea(QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)));
}

// Blt and Lock on surfaces created before this call then return DDERR_SURFACELOST; their memory is
// not released here.
void LoseDirectDrawSurfaces(IDirectDraw7* directDraw) {
  if (directDraw) static_cast<TDirectDraw7*>(directDraw)->Lose();
}
