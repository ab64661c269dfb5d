/*
 * Implements the part of DirectDraw 7 that makes and locks a 32-bit off-screen picture in ordinary
 * memory. DirectDrawCreateEx gives a TDirectDraw, whose CreateSurface checks the description and
 * builds a TDDSurface around a zeroed MemoryPixels block. The pixels are reached through Lock,
 * which hands out their address and pitch, and Unlock has to come before the next Lock.
 */
#include "platform/gfx/BitmapSurfaces.h"
#include <cstring>
#include <memory>
#include <new>
#include "platform/com/ComObject.h"

namespace {

// Rows start on 64-byte boundaries, as a driver's surfaces may; readers must honour the pitch.
constexpr UINT kPitchAlignment = 64;
// Larger pictures are refused rather than allocated.
constexpr UINT kMaxSide = 16384;

struct MemoryPixels {
  UINT width = 0, height = 0;
  UINT pitch = 0;
  std::unique_ptr<std::uint8_t[]> bits;
  bool locked = false;

  // Width and height are set only once the memory is there, so a new object whose allocation fails
  // still reports 0 by 0.
  HRESULT Allocate(UINT w, UINT h) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return E_INVALIDARG;
    const std::size_t rowBytes = std::size_t(w) * 4;
    // Rounds the row up to a multiple of 64: 16 pixels fill 64 bytes exactly, 17 need 68 and get
    // 128. With the side limit the whole block stays within 1 GiB.
    pitch = UINT((rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment);
    bits.reset(new (std::nothrow) std::uint8_t[std::size_t(pitch) * h]);
    if (!bits) return E_OUTOFMEMORY;
    std::memset(bits.get(), 0, std::size_t(pitch) * h);
    width = w;
    height = h;
    return S_OK;
  }
  // Locks do not nest or wait: a second Lock before Unlock just fails.
  bool Lock() {
    if (locked) return false;
    locked = true;
    return true;
  }
  bool Unlock() {
    if (!locked) return false;
    locked = false;
    return true;
  }
};

class TDDSurface : public TComObject<TBCUnknown, IDirectDrawSurface7> {
 public:
  MemoryPixels FPixels;
  DDPIXELFORMAT FFormat{};

  // Gives no pixel address and no DDSD_LPSURFACE flag; Lock adds both. The caller's dwSize is left
  // as it was.
  void Describe(DDSURFACEDESC2& d) const {
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    d.dwHeight = FPixels.height;
    d.dwWidth = FPixels.width;
    d.lPitch = LONG(FPixels.pitch);
    d.lpSurface = nullptr;
    d.ddpfPixelFormat = FFormat;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  }
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* lpDDSurfaceDesc) override {
    if (!lpDDSurfaceDesc) return DDERR_INVALIDPARAMS;
    Describe(*lpDDSurfaceDesc);
    return S_OK;
  }
  HRESULT Lock(RECT* lpDestRect, DDSURFACEDESC2* lpDDSurfaceDesc, DWORD, HANDLE) override {
    // FPixels.Lock() is tested last, so a call refused for its arguments does not leave the
    // surface locked.
    if (!lpDDSurfaceDesc || lpDestRect || !FPixels.Lock()) return DDERR_INVALIDPARAMS;
    Describe(*lpDDSurfaceDesc);
    lpDDSurfaceDesc->dwFlags |= DDSD_LPSURFACE;
    lpDDSurfaceDesc->lpSurface = FPixels.bits.get();
    return S_OK;
  }
  HRESULT Unlock(RECT*) override { return FPixels.Unlock() ? S_OK : DDERR_INVALIDPARAMS; }
};

class TDirectDraw : public TComObject<TBCUnknown, IDirectDraw7> {
 public:
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT CreateSurface(DDSURFACEDESC2* d, IDirectDrawSurface7** lplpDDSurface, IUnknown* pUnkOuter) override {
    if (!lplpDDSurface || !d) return DDERR_INVALIDPARAMS;
    *lplpDDSurface = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    const DWORD needed = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // The four flags say which fields the caller filled in; a field without its flag must not be
    // read.
    if ((d->dwFlags & needed) != needed ||
        (d->ddsCaps.dwCaps & (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)) !=
            (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY))
      return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT& pf = d->ddpfPixelFormat;
    // These masks fix the byte order in memory as B, G, R. The alpha mask is not checked, but is
    // kept in FFormat and reported back by Describe.
    if (!(pf.dwFlags & DDPF_RGB) || pf.dwRGBBitCount != 32 || pf.dwRBitMask != 0xFF0000 ||
        pf.dwGBitMask != 0xFF00 || pf.dwBBitMask != 0xFF)
      return DDERR_INVALIDPIXELFORMAT;
    auto surface = MakeComObject<IDirectDrawSurface7, TDDSurface>();
    if (!surface) return E_OUTOFMEMORY;
    auto* impl = static_cast<TDDSurface*>(surface.Get());
    impl->FFormat = pf;
    const HRESULT hr = impl->FPixels.Allocate(d->dwWidth, d->dwHeight);
    // The smart pointer still owns the surface here and frees it, and the caller's pointer stays
    // null.
    if (FAILED(hr)) return hr;
    *lplpDDSurface = surface.Detach();
    return S_OK;
  }
};

}  // namespace

HRESULT DirectDrawCreateEx(GUID*, void** lplpDD, REFIID iid, IUnknown* pUnkOuter) {
  if (!lplpDD) return DDERR_INVALIDPARAMS;
  *lplpDD = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (iid != IDirectDraw7::iid) return DDERR_INVALIDPARAMS;
  *lplpDD = MakeComObject<IDirectDraw7, TDirectDraw>().Detach();
  return *lplpDD ? S_OK : E_OUTOFMEMORY;
}
