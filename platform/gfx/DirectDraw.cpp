/*
 * Implements the older DirectDraw interfaces in memory: surfaces are byte buffers, and a blit onto
 * the primary ends by handing a copy of its pixels to its clipper's window. DirectDrawCreate gives
 * out the root object, which creates clippers and surfaces. The caller binds a clipper to a window
 * and sets it on the primary, since without one a blit there succeeds and draws nothing. The
 * primary starts empty and takes its window's client size on Blt, Lock and GetSurfaceDesc. The
 * clipper, pixel format and display mode helpers also serve the DirectDraw 7 code.
 */
#include "platform/gfx/DirectDraw.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <mutex>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/gfx/AdapterOfWindow.h"
#include "platform/gfx/DirectDraw7.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Library.h"

namespace {

class TClipper final : public TComObject<TBCUnknown, IDirectDrawClipper> {
 public:
  HRESULT SetHWnd(DWORD, HWND hwnd) override {
    FWindow = hwnd;
    return S_OK;
  }
  HRESULT GetHWnd(HWND* hwnd) override {
    if (!hwnd) return DDERR_INVALIDPARAMS;
    *hwnd = FWindow;
    return S_OK;
  }
  HRESULT SetClipList(const RGNDATA* list, DWORD) override {
    std::lock_guard<std::mutex> g(FLock);
    // The old list goes before the new one is checked, so a null or rejected list leaves the
    // clipper with none.
    FRects.clear();
    if (!list) return S_OK;
    if (list->rdh.dwSize != sizeof(RGNDATAHEADER) || list->rdh.nCount > 1024) return DDERR_INVALIDPARAMS;
    const auto* rects = reinterpret_cast<const RECT*>(list->Buffer);
    FRects.assign(rects, rects + list->rdh.nCount);
    return S_OK;
  }
  std::vector<RECT> Rects() {
    std::lock_guard<std::mutex> g(FLock);
    return FRects;
  }
  HWND FWindow = 0;

 private:
  std::mutex FLock;
  std::vector<RECT> FRects;
};

// A surface in memory; the primary one shows what is blitted onto it in its clipper's window.
class TSurface final : public TComObject<TBCUnknown, IDirectDrawSurface> {
 public:
  TSurface(DWORD w, DWORD h, const DDPIXELFORMAT& pf, bool primary)
      : FWidth(w), FHeight(h), FFormat(pf), FPrimary(primary) {
    // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) & ~3 gives a
    // pitch of 16.
    FPitch = LONG((w * pf.dwRGBBitCount / 8 + 3) & ~3u);
    // Planar FourCC layouts keep their chroma planes behind the luma.
    const std::size_t rows = pf.dwFlags & DDPF_FOURCC && pf.dwRGBBitCount == 12 ? std::size_t(h) * 3 / 2 : h;
    // Here the pitch is that of the luma plane, one byte per pixel, so 320x240 gets a pitch of 320
    // and 360 rows, 115200 bytes.
    if (pf.dwFlags & DDPF_FOURCC && pf.dwRGBBitCount == 12) FPitch = LONG(w);
    FBits.assign(std::size_t(FPitch) * rows, 0);
  }

  HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // Comes before the surface's size is read, since it may resize a primary.
    if (!SyncPrimary()) return S_OK;
    const RECT whole{0, 0, LONG(FWidth), LONG(FHeight)};
    const RECT d = destRect ? *destRect : whole;
    if (flags & DDBLT_COLORFILL) {
      if (!fx) return DDERR_INVALIDPARAMS;
      Fill(d, fx->dwFillColor);
    } else {
      auto* s = static_cast<TSurface*>(source);
      if (!s || s == this) return DDERR_INVALIDPARAMS;
      // Picture returns a deep copy taken under the source's own lock, so that lock is free again
      // while the pixels are drawn.
      const QImage picture = s->Picture(sourceRect);
      if (picture.isNull()) return DDERR_INVALIDPARAMS;
      if (FFormat.dwRGBBitCount != 32) return DDERR_INVALIDPARAMS;
      QImage target(FBits.data(), int(FWidth), int(FHeight), FPitch, QImage::Format_RGB32);
      QPainter p(&target);
      // QRect takes inclusive corners, hence the minus one: {0, 0, 320, 240} runs from (0, 0) to
      // (319, 239). Drawing into a rectangle is what stretches the picture.
      p.drawImage(QRect(QPoint(d.left, d.top), QPoint(d.right - 1, d.bottom - 1)), picture);
    }
    Show();
    return S_OK;
  }
  HRESULT Flip(IDirectDrawSurface*, DWORD) override { return DDERR_NOTAOVERLAYSURFACE; }
  HRESULT GetAttachedSurface(DDSCAPS*, IDirectDrawSurface** surface) override {
    if (surface) *surface = nullptr;
    return DDERR_NOTFOUND;
  }
  HRESULT GetDC(HDC* dc) override {
    if (dc) *dc = 0;
    return DDERR_CANTCREATEDC;
  }
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override {
    if (!format) return DDERR_INVALIDPARAMS;
    *format = FFormat;
    return S_OK;
  }
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> g(FLock);
    // The result is ignored: a primary without a window reports the size it last had, 0 by 0 at
    // first.
    SyncPrimary();
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = FWidth, desc->dwHeight = FHeight, desc->lPitch = FPitch;
    desc->ddpfPixelFormat = FFormat;
    desc->ddsCaps.dwCaps = FPrimary ? DDSCAPS_PRIMARYSURFACE : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return S_OK;
  }
  HRESULT IsLost() override { return S_OK; }
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    // The mutex stays held after the return, so other threads can't draw on or resize the surface
    // until this same thread calls Unlock. Being recursive, it still lets this thread call the
    // surface's other methods in between.
    FLock.lock();
    SyncPrimary();
    const std::size_t offset = rect ? std::size_t(rect->top) * FPitch + std::size_t(rect->left) * FFormat.dwRGBBitCount / 8 : 0;
    desc->dwWidth = FWidth, desc->dwHeight = FHeight, desc->lPitch = FPitch;
    desc->ddpfPixelFormat = FFormat;
    desc->lpSurface = FBits.empty() ? nullptr : FBits.data() + offset;
    return S_OK;
  }
  HRESULT ReleaseDC(HDC) override { return DDERR_CANTCREATEDC; }
  HRESULT Restore() override { return S_OK; }
  HRESULT SetClipper(IDirectDrawClipper* clipper) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    FClipper = ComPtr<IDirectDrawClipper>(clipper);
    return S_OK;
  }
  HRESULT Unlock(void*) override {
    FLock.unlock();
    return S_OK;
  }
  HRESULT UpdateOverlay(RECT*, IDirectDrawSurface*, RECT*, DWORD, DDOVERLAYFX*) override {
    return DDERR_NOTAOVERLAYSURFACE;
  }

 private:
  // The part of the surface (32-bit RGB only) as a picture.
  QImage Picture(const RECT* r) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (FFormat.dwRGBBitCount != 32 || FBits.empty()) return {};
    const QImage all(FBits.data(), int(FWidth), int(FHeight), FPitch, QImage::Format_RGB32);
    if (!r) return all.copy();
    return all.copy(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)));
  }
  // The primary takes its window's client size; false without a window to show in.
  bool SyncPrimary() {
    if (!FPrimary) return true;
    HWND w = 0;
    if (FClipper) FClipper->GetHWnd(&w);
    FTarget = w ? PresentTargetOf(w) : nullptr;
    if (!FTarget) return false;
    const QSize size = FTarget->ClientSize();
    if (DWORD(size.width()) != FWidth || DWORD(size.height()) != FHeight) {
      FWidth = DWORD(size.width()), FHeight = DWORD(size.height());
      FPitch = LONG(FWidth * 4);
      // A new size discards the old picture and starts from zeroed pixels; an unchanged size keeps
      // what was drawn, so partial blits add up.
      FBits.assign(std::size_t(FPitch) * FHeight, 0);
    }
    return true;
  }
  void Fill(const RECT& r, DWORD colour) {
    const int bytes = int(FFormat.dwRGBBitCount / 8);
    // The rectangle is clamped first because the loop writes straight into FBits: {-5, 0, 10, 10}
    // fills x from 0 to 9. A 12-bit FourCC surface counts one byte per pixel, so only its luma
    // plane is filled.
    const LONG l = std::max<LONG>(r.left, 0), t = std::max<LONG>(r.top, 0);
    const LONG rr = std::min<LONG>(r.right, LONG(FWidth)), b = std::min<LONG>(r.bottom, LONG(FHeight));
    for (LONG y = t; y < b; ++y)
      for (LONG x = l; x < rr; ++x) std::memcpy(&FBits[std::size_t(y) * FPitch + std::size_t(x) * bytes], &colour, bytes);
  }
  // The QImage only borrows FBits, so the target gets a deep copy that later blits and resizes
  // can't change.
  void Show() {
    if (FPrimary && FTarget)
      FTarget->Show(QImage(FBits.data(), int(FWidth), int(FHeight), FPitch, QImage::Format_RGB32).copy());
  }

  std::recursive_mutex FLock;
  DWORD FWidth, FHeight;
  LONG FPitch = 0;
  DDPIXELFORMAT FFormat;
  bool FPrimary;
  std::vector<std::uint8_t> FBits;
  ComPtr<IDirectDrawClipper> FClipper;
  std::shared_ptr<TPresentTarget> FTarget;
};

// IDirectDraw adds no methods to IUnknown, so the ones below belong to IDirectDraw2. The object
// has no fields, and its surfaces don't refer back to it.
class TDirectDraw final : public TComObject<TBCUnknown, IDirectDraw, IDirectDraw2> {
 public:
  HRESULT CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown*) override {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = NewDirectDrawClipper();
    return S_OK;
  }
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown*) override {
    if (!desc || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    const DWORD caps = desc->dwFlags & DDSD_CAPS ? desc->ddsCaps.dwCaps : 0;
    if (caps & DDSCAPS_OVERLAY) return DDERR_NOOVERLAYHW;
    // A primary starts at 0 by 0 whatever size is described, as SyncPrimary takes the size from
    // the window.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
      *surface = MakeComObject<IDirectDrawSurface, TSurface>(0, 0, DDPixelFormatRGB32(), true).Detach();
      return S_OK;
    }
    // Sizes run from 1 to 16384 each way, which at up to 32 bits per pixel keeps a surface within
    // 1 GiB and its pitch within LONG.
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || !desc->dwWidth || !desc->dwHeight ||
        desc->dwWidth > 16384 || desc->dwHeight > 16384)
      return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT pf = desc->dwFlags & DDSD_PIXELFORMAT ? desc->ddpfPixelFormat : DDPixelFormatRGB32();
    if (!pf.dwRGBBitCount || pf.dwRGBBitCount > 32) return DDERR_INVALIDPARAMS;
    *surface = MakeComObject<IDirectDrawSurface, TSurface>(desc->dwWidth, desc->dwHeight, pf, false).Detach();
    return S_OK;
  }
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) override {
    for (DDCAPS* c : {driverCaps, helCaps})
      if (c) *c = DDCAPS{};  // no overlays, no colour keys
    return S_OK;
  }
  HRESULT GetDisplayMode(DDSURFACEDESC* desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    const D3DDISPLAYMODE mode = DisplayModeOf(0);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc->dwWidth = mode.Width, desc->dwHeight = mode.Height;
    desc->ddpfPixelFormat = DDPixelFormatRGB32();
    return S_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
};

}  // namespace

DDPIXELFORMAT DDPixelFormatRGB32() {
  DDPIXELFORMAT pf;
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = 32;
  pf.dwRBitMask = 0xFF0000, pf.dwGBitMask = 0xFF00, pf.dwBBitMask = 0xFF;
  return pf;
}

// If the window's adapter gives no mode, the first adapter is asked instead. The mode stays all
// zero when no Direct3D object can be created, so callers that need a size must check it.
D3DDISPLAYMODE DisplayModeOf(HWND window) {
  D3DDISPLAYMODE mode{};
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (d3d && FAILED(d3d->GetAdapterDisplayMode(UINT(AdapterOfWindow(d3d.Get(), window)), &mode)))
    d3d->GetAdapterDisplayMode(0, &mode);
  return mode;
}

IDirectDrawClipper* NewDirectDrawClipper() { return MakeComObject<IDirectDrawClipper, TClipper>().Detach(); }

// The cast holds only for clippers made by NewDirectDrawClipper, which is where both DirectDraw
// faces get theirs.
std::vector<RECT> ClipRectsOf(IDirectDrawClipper* clipper) {
  return clipper ? static_cast<TClipper*>(clipper)->Rects() : std::vector<RECT>{};
}

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (driver || outer) return DDERR_INVALIDPARAMS;
  *directDraw = MakeComObject<IDirectDraw, TDirectDraw>().Detach();
  return S_OK;
}

// DirectDrawCreateEx is the DirectDraw 7 entry point, registered here so that one module offers
// both faces.
void RegisterDirectDrawModule() {
  RegisterVirtualModule(QStringLiteral("ddraw.dll"), {{"DirectDrawCreate", ExportAddress(&DirectDrawCreate)},
                                                      {"DirectDrawCreateEx", ExportAddress(&DirectDrawCreateEx)}});
}
