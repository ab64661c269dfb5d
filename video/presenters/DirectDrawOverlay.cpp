/*
 * Shows pictures through DirectDraw. SetWindow builds the surfaces and picks the pixel format, so
 * it must run first; Blt copies a picture into the back surface and shows it, by overlay or by
 * stretching onto the primary; ClearBorder paints the colour key under an overlay and the border
 * around the picture. The key read by MeasureColorKey links the last two: the overlay is keyed to
 * the colour that ClearBorder fills in. FOldRR and FClearR remember the last rectangles, so
 * unchanged ones cost no new placement or painting.
 */
#include "video/presenters/DirectDrawOverlay.h"

#include <cmath>
#include <cstring>
#include "platform/win32/Library.h"

namespace {

using PDirectDrawCreate = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Inverted rectangles count as empty too, so ClearBorder skips a band where the picture reaches or
// passes the window's edge.
bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Repeats while the surface is busy, or lost and restored.
template <class F>
HRESULT retry(IDirectDrawSurface* primary, IDirectDrawSurface* back, F call) {
  for (;;) {
    const HRESULT hr = call();
    if (hr == DDERR_WASSTILLDRAWING) continue;
    // A lost surface is worth another call only once the primary and the back surface, if given,
    // are restored. If either restore fails, the loss is returned to the caller.
    if (hr == DDERR_SURFACELOST && SUCCEEDED(primary->Restore()) && (!back || SUCCEEDED(back->Restore()))) continue;
    return hr;
  }
}

// The nearest multiple of an alignment (half of it added, then cut down).
LONG roundTo(LONG v, DWORD align) { return LONG((DWORD(v) + align / 2) / align * align); }

}  // namespace

RECT PlaceOverlay(RECT& DstR, int pictureWidth, int pictureHeight, const DDCAPS& caps, int screenWidth,
                  int screenHeight) {
  // An inverted window rectangle is treated as having size zero.
  const LONG w = std::max<LONG>(DstR.right - DstR.left, 0), h = std::max<LONG>(DstR.bottom - DstR.top, 0);
  const bool shrinkX = caps.dwFXCaps & DDFXCAPS_OVERLAYSHRINKX, stretchX = caps.dwFXCaps & DDFXCAPS_OVERLAYSTRETCHX;
  const bool shrinkY = caps.dwFXCaps & DDFXCAPS_OVERLAYSHRINKY, stretchY = caps.dwFXCaps & DDFXCAPS_OVERLAYSTRETCHY;
  // The wanted width is kept only if the hardware can scale in that direction. A 640 wide picture
  // in a 320 wide window without horizontal shrinking stays at 640.
  const LONG shownW = (w >= pictureWidth || shrinkX) && (pictureWidth >= w || stretchX) ? w : pictureWidth;
  const LONG shownH = (h >= pictureHeight || shrinkY) && (pictureHeight >= h || stretchY) ? h : pictureHeight;
  // Stretch factors are in thousandths. A minimum below 1000 is raised to 1000, so this step does
  // not shrink the rectangle.
  const LONG m = std::max<LONG>(LONG(caps.dwMinOverlayStretch), 1000);
  DstR.right = LONG(std::ceil(double(m) * (DstR.left + shownW) / 1000.0));
  DstR.bottom = m * (DstR.top + shownH) / 1000;
  // The scale actually reached, in thousandths: 1280 shown for a 640 wide picture gives 2000. A
  // picture size of zero takes 1000 rather than dividing by zero.
  const LONG sx = pictureWidth ? (DstR.right - DstR.left) * 1000 / pictureWidth : 1000;
  const LONG sy = pictureHeight ? (DstR.bottom - DstR.top) * 1000 / pictureHeight : 1000;
  RECT src{0, 0, pictureWidth, pictureHeight};
  // What lies off the screen is cut from the source at the same scale: a left edge of -100 at
  // scale 2000 skips 100 * 1000 / 2000 = 50 source pixels. A scale of zero is excluded because it
  // divides.
  if (sx > 0 && DstR.left < 0) {
    src.left = -DstR.left * 1000 / sx;
    DstR.left = 0;
  }
  if (sy > 0 && DstR.top < 0) {
    src.top = -DstR.top * 1000 / sy;
    DstR.top = 0;
  }
  if (sx > 0 && DstR.right > screenWidth) {
    src.right = (screenWidth - DstR.left) * 1000 / sx;
    DstR.right = screenWidth;
  }
  if (sy > 0 && DstR.bottom > screenHeight) {
    src.bottom = (screenHeight - DstR.top) * 1000 / sy;
    DstR.bottom = screenHeight;
  }
  // roundTo divides by the alignment, so zero has to be ruled out first. With an alignment of 8, a
  // left edge of 13 becomes 16 and 11 becomes 8.
  if (caps.dwCaps & DDCAPS_ALIGNBOUNDARYSRC && caps.dwAlignBoundarySrc) src.left = roundTo(src.left, caps.dwAlignBoundarySrc);
  if (caps.dwCaps & DDCAPS_ALIGNSIZESRC && caps.dwAlignSizeSrc)
    src.right = src.left + roundTo(src.right - src.left, caps.dwAlignSizeSrc);
  if (caps.dwCaps & DDCAPS_ALIGNBOUNDARYDEST && caps.dwAlignBoundaryDest) {
    // The width is saved first, so that aligning the left edge moves the rectangle without
    // resizing it.
    const LONG width = DstR.right - DstR.left;
    DstR.left = roundTo(DstR.left, caps.dwAlignBoundaryDest);
    DstR.right = DstR.left + width;
  }
  // The destination width is cut down, not rounded to the nearest: 1003 with an alignment of 4
  // gives 1000, so this step never widens the rectangle.
  if (caps.dwCaps & DDCAPS_ALIGNSIZEDEST && caps.dwAlignSizeDest)
    DstR.right = DstR.left + (DstR.right - DstR.left) / LONG(caps.dwAlignSizeDest) * LONG(caps.dwAlignSizeDest);
  return src;
}

TDirectDraw::TDirectDraw() = default;

TDirectDraw::~TDirectDraw() {
  if (FClipper) FClipper->SetHWnd(0, 0);
  if (FPrimarySurface) FPrimarySurface->SetClipper(nullptr);
  if (FDirectDraw) FDirectDraw->SetCooperativeLevel(0, DDSCL_NORMAL);
  ReleaseSurfaces();
  // Reset by hand because members are destroyed only after this body, when the library holding
  // their code would already be unloaded.
  FClipper.Reset();
  FDirectDraw.Reset();
  if (FModule) FreeLibrary(FModule);
}

void TDirectDraw::ReleaseSurfaces() {
  FBackSurface.Reset();
  FOverlaySurface.Reset();
  FPrimarySurface.Reset();
}

void TDirectDraw::MeasureColorKey() {
  // The key is the window colour as a pixel of the primary: read through its device context.
  HDC dc = 0;
  if (FAILED(FPrimarySurface->GetDC(&dc))) return;
  FPrimarySurface->ReleaseDC(dc);
  DDSURFACEDESC d;
  HRESULT hr;
  while ((hr = FPrimarySurface->Lock(nullptr, &d, DDLOCK_WAIT, 0)) == DDERR_WASSTILLDRAWING) {
  }
  // On failure FColorKey keeps its earlier value, at first DirectDrawWindowColor.
  if (FAILED(hr) || !d.lpSurface) return;
  std::uint32_t key = 0;
  std::memcpy(&key, d.lpSurface, 4);
  // Four bytes were read whatever the depth, so the neighbouring pixel is masked off: 16 bits
  // leave the low 0xFFFF. A depth of 32 must skip this, as shifting a 32-bit value by 32 is
  // undefined.
  if (d.ddpfPixelFormat.dwRGBBitCount < 32) key &= (1u << d.ddpfPixelFormat.dwRGBBitCount) - 1;
  FColorKey = key;
  FPrimarySurface->Unlock(nullptr);
}

// Tries the wanted formats in table order and keeps the first surface created; the remaining
// entries are then skipped. IYUV is tried under two codes, as drivers may know the same layout as
// I420.
bool TDirectDraw::TryOverlay(bool flip, bool YV12, bool NV12, bool IYUV, bool YUY2, bool UYVY, bool YVYU, int width,
                             int height) {
  struct Try {
    bool wanted;
    DWORD fourcc, bits;
    TDxPixelFormat format;
  };
  const Try tries[] = {{YV12, MAKEFOURCC('Y', 'V', '1', '2'), 12, pfYV12}, {NV12, MAKEFOURCC('N', 'V', '1', '2'), 12, pfNV12},
                       {IYUV, MAKEFOURCC('I', 'Y', 'U', 'V'), 0, pfIYUV},  {IYUV, MAKEFOURCC('I', '4', '2', '0'), 0, pfIYUV},
                       {YUY2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, pfYUY2}, {UYVY, MAKEFOURCC('U', 'Y', 'V', 'Y'), 0, pfUYVY},
                       {YVYU, MAKEFOURCC('Y', 'V', 'Y', 'U'), 0, pfYVYU}};
  for (const Try& t : tries) {
    if (!t.wanted || FOverlaySurface) continue;
    DDSURFACEDESC d;
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (flip ? DDSD_BACKBUFFERCOUNT : 0);
    d.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | (flip ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
    d.dwWidth = DWORD(width), d.dwHeight = DWORD(height);
    d.dwBackBufferCount = flip ? 1 : 0;
    d.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    d.ddpfPixelFormat.dwFourCC = t.fourcc;
    // The bit count stays from the last try that named one.
    if (t.bits) FBitCount = int(t.bits);
    d.ddpfPixelFormat.dwRGBBitCount = DWORD(FBitCount);
    FPixelFormat = t.format;
    FDirectDraw->CreateSurface(&d, FOverlaySurface.ReleaseAndGetAddressOf(), nullptr);
  }
  return bool(FOverlaySurface);
}

void TDirectDraw::SetWindow(HWND Handle, int Width, int Height, bool YV12, bool NV12, bool IYUV, bool YUY2, bool UYVY,
                            bool YVYU) {
  FDirectDraw.Reset();
  if (!FModule) FModule = LoadLibraryW(QStringLiteral("ddraw.dll"));
  PDirectDrawCreate create = nullptr;
  ComPtr<IDirectDraw> dd;
  // If any step fails, FDirectDraw stays null and SetWindow ends below without surfaces, which
  // turns Blt into a no-op.
  if (FModule && BindProc(FModule, create, "DirectDrawCreate") && SUCCEEDED(create(nullptr, dd.ReleaseAndGetAddressOf(), nullptr)))
    dd->QueryInterface(IDirectDraw2::iid, reinterpret_cast<void**>(FDirectDraw.ReleaseAndGetAddressOf()));
  FStride = Width;
  FDoubleBuffer = false;
  FVideoMemory = nullptr;
  ReleaseSurfaces();
  FSrcRR = RECT{0, 0, Width, Height};
  if (!FDirectDraw) return;
  FDirectDraw->SetCooperativeLevel(Handle, DDSCL_NORMAL);
  FDirectDraw->CreateClipper(0, FClipper.ReleaseAndGetAddressOf(), nullptr);
  DDSURFACEDESC primary;
  primary.dwFlags = DDSD_CAPS;
  primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (FAILED(FDirectDraw->CreateSurface(&primary, FPrimarySurface.ReleaseAndGetAddressOf(), nullptr))) return;
  if (FClipper) {
    FClipper->SetHWnd(0, Handle);
    FPrimarySurface->SetClipper(FClipper.Get());
  }
  MeasureColorKey();
  // An overlay with a back buffer, else a single one, else an RGB surface in system memory.
  if (TryOverlay(true, YV12, NV12, IYUV, YUY2, UYVY, YVYU, Width, Height)) {
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    FDoubleBuffer = SUCCEEDED(FOverlaySurface->GetAttachedSurface(&caps, FBackSurface.ReleaseAndGetAddressOf()));
  }
  // An overlay whose back buffer cannot be had is dropped for a single one. Back and overlay are
  // then the same surface, so Blt writes straight into the visible picture.
  if (!FOverlaySurface || !FBackSurface) {
    FOverlaySurface.Reset();
    FBackSurface.Reset();
    FDoubleBuffer = false;
    if (TryOverlay(false, YV12, NV12, IYUV, YUY2, UYVY, YVYU, Width, Height)) FBackSurface = FOverlaySurface;
  }
  if (!FOverlaySurface) {
    // TryOverlay sets the format before each attempt, so after failures it names one that was not
    // created.
    FPixelFormat = pfUnknown;
    DDPIXELFORMAT pf;
    FPrimarySurface->GetPixelFormat(&pf);
    DDSURFACEDESC d;
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = DWORD(Width), d.dwHeight = DWORD(Height);
    // The off-screen surface takes the primary's own pixel format, and FPixelFormat then names the
    // matching RGB layout.
    d.ddpfPixelFormat = pf;
    if (SUCCEEDED(FDirectDraw->CreateSurface(&d, FBackSurface.ReleaseAndGetAddressOf(), nullptr))) {
      FBitCount = int(pf.dwRGBBitCount);
      // Both layouts can report 16 bits, so the red mask decides: 0x7C00 is five bits of red below
      // an unused top bit, hence 555.
      if (FBitCount == 15 || FBitCount == 16) FPixelFormat = pf.dwRBitMask == 0x7C00 ? pfRGB555 : pfRGB565;
      else if (FBitCount == 24) FPixelFormat = pfRGB24;
      else if (FBitCount == 32) FPixelFormat = pfRGB32;
    }
  }
  if (FBackSurface && FBitCount >= 8) {
    DDSURFACEDESC d;
    HRESULT hr;
    while ((hr = FBackSurface->Lock(nullptr, &d, DDLOCK_WAIT, 0)) == DDERR_WASSTILLDRAWING) {
    }
    if (SUCCEEDED(hr)) {
      // The stride is in pixels, not bytes: a pitch of 1472 at 16 bits gives 736. For 12-bit
      // formats 12 / 8 is 1, so it equals the pitch. Depths below 8 are excluded above because
      // they would divide by zero.
      FStride = d.lPitch / (FBitCount / 8);
      FBackSurface->Unlock(nullptr);
    }
  }
  FImageWidth = Width;
  FImageHeight = Height;
}

void TDirectDraw::Blt(RECT* DstR, const std::uint8_t* Buf, int len) {
  if (!FPrimarySurface || !FBackSurface || !DstR) return;
  // A non-null FVideoMemory suppresses the copy. It is cleared at the end, so this holds for one
  // call.
  if (!FVideoMemory && Buf && len > 0) {
    DDSURFACEDESC d;
    HRESULT hr;
    while ((hr = FBackSurface->Lock(nullptr, &d, DDLOCK_WAIT, 0)) == DDERR_WASSTILLDRAWING) {
    }
    if (SUCCEEDED(hr) && d.lpSurface) {
      // Never more than the surface holds.
      const std::size_t room = std::size_t(d.lPitch) * d.dwHeight;
      std::memcpy(d.lpSurface, Buf, std::min<std::size_t>(std::size_t(len), room));
      if (FBitCount >= 8) FStride = d.lPitch / (FBitCount / 8);
      FBackSurface->Unlock(nullptr);
    }
  }
  if (FOverlaySurface) {
    if (FDoubleBuffer && FOverlaySurface->Flip(nullptr, DDFLIP_WAIT) == DDERR_SURFACELOST) {
      FBackSurface->Restore();
      FOverlaySurface->Flip(nullptr, DDFLIP_WAIT);
    }
    // An overlay stays where it was put, so it is placed again only for a different rectangle.
    // SetWindow leaves FOldRR alone; call InitPosition after it to have the new overlay shown at
    // an unchanged position.
    if (!sameRect(*DstR, FOldRR)) {
      DDCAPS caps;
      FDirectDraw->GetCaps(&caps, nullptr);
      DDSURFACEDESC screen;
      FDirectDraw->GetDisplayMode(&screen);
      RECT src = PlaceOverlay(*DstR, FImageWidth, FImageHeight, caps, int(screen.dwWidth), int(screen.dwHeight));
      DDOVERLAYFX fx;
      DWORD flags = DDOVER_SHOW | DDOVER_DDFX;
      // With destination keying the overlay shows only where the primary has the key colour, so
      // windows lying over the video stay visible.
      if (caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) {
        flags |= DDOVER_KEYDESTOVERRIDE;
        fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = FColorKey;
      }
      retry(FPrimarySurface.Get(), FBackSurface.Get(),
            [&] { return FOverlaySurface->UpdateOverlay(&src, FPrimarySurface.Get(), DstR, flags, &fx); });
    }
  } else {
    retry(FPrimarySurface.Get(), FBackSurface.Get(),
          [&] { return FPrimarySurface->Blt(DstR, FBackSurface.Get(), nullptr, DDBLT_WAIT, nullptr); });
  }
  FVideoMemory = nullptr;
  FOldRR = *DstR;
}

void TDirectDraw::ClearBorder(const RECT* DstR, const RECT* TotalR, bool force) {
  // A null DstR repeats the last rectangle, which paints only together with force, for instance
  // after the border colour has changed.
  const RECT r = DstR ? *DstR : FClearR;
  if (!force && sameRect(r, FClearR)) return;
  if (FPrimarySurface && TotalR) {
    DDBLTFX fx;
    if (FOverlaySurface) {
      fx.dwFillColor = FColorKey;
      RECT key = r;
      FPrimarySurface->Blt(&key, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    fx.dwFillColor = FBoderColor;
    const RECT& t = *TotalR;
    // The top and bottom bands span the full width and the side bands only the picture's height,
    // so no corner is painted twice. A picture from 75 to 525 in an 800 by 600 window, at full
    // width, gives two bands of 75 lines and two empty sides.
    RECT bands[] = {{t.left, t.top, t.right, r.top}, {t.left, r.bottom, t.right, t.bottom},
                    {t.left, r.top, r.left, r.bottom}, {r.right, r.top, t.right, r.bottom}};
    for (RECT& b : bands)
      if (!emptyRect(b)) FPrimarySurface->Blt(&b, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
  FClearR = r;
}
