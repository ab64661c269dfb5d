/*
 * Keeps a copy of one still picture, taken from a device context or a 32-bit surface, and blends
 * it over video frames. The Set and Update overloads turn three kinds of record into one TRequest,
 * which SetPicture or UpdateParams checks before storing, so a refused request leaves the previous
 * picture and settings in force. Set brings new pixels; Update only changes how the stored ones
 * are shown. Get reports the stored settings, and Compose applies them to a frame. FLock guards
 * this shared state, so settings may change on one thread while frames are composed on another.
 */
#include "platform/dshow/renderers/AlphaBitmapMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "platform/gfx/DirectDraw7.h"

namespace {

// Larger pictures are refused rather than copied.
constexpr int kMaxSide = 16384;
// Normalised coordinates far outside the frame are clamped before they become pixels.
constexpr double kMaxNormalised = 1000.0;

using TRequest = TAlphaBitmapMixer::TRequest;

// The sides come as 64-bit values so that a huge unsigned width is compared as it is, before
// copyRows narrows it to int.
bool sizeFits(std::uint64_t w, std::uint64_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

// Rows of 32-bit pixels, pitch bytes apart, into a new image.
HRESULT copyRows(const void* bits, std::int64_t pitch, std::uint32_t w, std::uint32_t h, QImage* out) {
  // A row of w pixels needs w * 4 bytes, so 100 pixels need a pitch of at least 400. This also
  // refuses a negative pitch, as bottom-up images have.
  if (!bits || pitch < std::int64_t(w) * 4) return E_INVALIDARG;
  QImage img(int(w), int(h), QImage::Format_ARGB32);
  if (img.isNull()) return E_OUTOFMEMORY;
  // Rows are copied one at a time because the source may pad them: 100 pixels may lie 512 bytes
  // apart, while QImage uses its own spacing. The offset is computed in 64 bits so that y * pitch
  // cannot overflow.
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(img.scanLine(int(y)), static_cast<const std::uint8_t*>(bits) + std::int64_t(y) * pitch,
                std::size_t(w) * 4);
  *out = std::move(img);
  return S_OK;
}

HRESULT readSurface(IDirect3DSurface9* s, QImage* out, bool* hasAlpha) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = s->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if ((desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) || !sizeFits(desc.Width, desc.Height))
    return E_INVALIDARG;
  D3DLOCKED_RECT locked{};
  hr = s->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  hr = copyRows(locked.pBits, locked.Pitch, desc.Width, desc.Height, out);
  // Once LockRect has succeeded the surface is unlocked whether or not the copy worked; hr keeps
  // the result of the copy.
  s->UnlockRect();
  *hasAlpha = desc.Format == D3DFMT_A8R8G8B8;
  return hr;
}

HRESULT readSurface(IDirectDrawSurface7* s, QImage* out, bool* hasAlpha) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof(desc);
  HRESULT hr = s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  if (FAILED(hr)) return hr;
  const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
  const bool rgb32 = (pf.dwFlags & DDPF_RGB) && pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 &&
                     pf.dwGBitMask == 0xFF00 && pf.dwBBitMask == 0xFF;
  // The description is only filled in by Lock, so the checks run with the surface locked. A
  // refusal goes through hr instead of returning, so that Unlock below is still reached.
  if (!rgb32 || !sizeFits(desc.dwWidth, desc.dwHeight)) hr = E_INVALIDARG;
  else hr = copyRows(desc.lpSurface, desc.lPitch, desc.dwWidth, desc.dwHeight, out);
  s->Unlock(nullptr);
  *hasAlpha = (pf.dwFlags & DDPF_ALPHAPIXELS) && pf.dwRGBAlphaBitMask == 0xFF000000;
  return hr;
}

// A device context's bitmap has no alpha of its own.
HRESULT readDC(HDC dc, QImage* out) {
  // The image belongs to the device context and is only read here.
  const QImage* img = ImageFromDC(dc);
  if (!img || img->isNull() || !sizeFits(std::uint64_t(img->width()), std::uint64_t(img->height())))
    return E_INVALIDARG;
  // A deep copy: the canvas may wrap memory its owner changes or frees later.
  *out = img->format() == QImage::Format_ARGB32 ? img->copy() : img->convertToFormat(QImage::Format_ARGB32);
  return out->isNull() ? E_OUTOFMEMORY : S_OK;
}

// Both VMR records name these fields alike, so one template reads them, using the VMR-9 flag
// values for both. Key, source, destination and alpha are marked as set whatever the flags say: a
// VMR update replaces all four, and leaving out the colour key flag turns keying off.
template <class Record>
TRequest fromVMR(const Record& p, DWORD filterFlag) {
  TRequest r;
  r.disable = p.dwFlags & VMR9AlphaBitmap_Disable;
  r.fromDC = p.dwFlags & VMR9AlphaBitmap_hDC;
  r.hdc = p.hdc;
  r.setKey = true;
  r.useKey = p.dwFlags & VMR9AlphaBitmap_SrcColorKey;
  r.key = p.clrSrcKey;
  r.setSource = true;
  // The flag for the entire surface wins when both it and a source rectangle are given.
  r.useSource = (p.dwFlags & VMR9AlphaBitmap_SrcRect) && !(p.dwFlags & VMR9AlphaBitmap_EntireDDS);
  r.source = p.rSrc;
  r.setDest = true;
  r.dest = p.rDest;
  r.setAlpha = true;
  r.alpha = p.fAlpha;
  r.setFilterMode = p.dwFlags & filterFlag;
  return r;
}

TRequest fromVMR7(const VMRALPHABITMAP& p) {
  // A filter flag of 0 matches nothing, so a VMR-7 request leaves the stored filter mode alone.
  TRequest r = fromVMR(p, 0);
  r.dd = p.pDDS;
  return r;
}

TRequest fromVMR9(const VMR9AlphaBitmap& p) {
  TRequest r = fromVMR(p, VMR9AlphaBitmap_FilterMode);
  r.d3d = p.pDDS;
  r.filterMode = p.dwFilterMode;
  return r;
}

// Only what the flags name; a full set fills in the defaults for the rest.
TRequest fromMF(const MFVideoAlphaBitmapParams& p, bool full) {
  TRequest r;
  r.setKey = full || (p.dwFlags & MFVideoAlphaBitmap_SrcColorKey);
  r.useKey = p.dwFlags & MFVideoAlphaBitmap_SrcColorKey;
  r.key = p.clrSrcKey;
  const bool entire = p.dwFlags & MFVideoAlphaBitmap_EntireDDS;
  const bool sourceRect = p.dwFlags & MFVideoAlphaBitmap_SrcRect;
  // Either source flag changes the setting: the rectangle flag turns the rectangle on, and the
  // entire flag turns it off again. With neither, an update keeps what was stored.
  r.setSource = full || entire || sourceRect;
  r.useSource = sourceRect && !entire;
  r.source = p.rcSrc;
  r.setDest = full || (p.dwFlags & MFVideoAlphaBitmap_DestRect);
  if (p.dwFlags & MFVideoAlphaBitmap_DestRect) r.dest = p.nrcDest;
  r.setAlpha = full || (p.dwFlags & MFVideoAlphaBitmap_Alpha);
  if (p.dwFlags & MFVideoAlphaBitmap_Alpha) r.alpha = p.fAlpha;
  r.setFilterMode = p.dwFlags & MFVideoAlphaBitmap_FilterMode;
  r.filterMode = p.dwFilterMode;
  return r;
}

// Turns a normalised coordinate into a pixel edge: 0.25 of a 320 pixel width gives 80. Values
// outside 0..1 are allowed and give edges outside the frame, which Compose clips.
int toPixel(float normalised, int size) {
  const double v = std::clamp(double(normalised), -kMaxNormalised, kMaxNormalised);
  return int(std::lround(v * size));
}

// Weighs picture against frame, w running from 0 (frame only) to 255 (picture only); the 127
// rounds the division. For s = 200, d = 100 and w = 128 it is (25600 + 12700 + 127) / 255 = 150.
std::uint32_t blendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t w) {
  return (s * w + d * (255 - w) + 127) / 255;
}

}  // namespace

HRESULT TAlphaBitmapMixer::Set(const VMRALPHABITMAP* p) { return p ? SetPicture(fromVMR7(*p)) : E_POINTER; }
HRESULT TAlphaBitmapMixer::Set(const VMR9AlphaBitmap* p) { return p ? SetPicture(fromVMR9(*p)) : E_POINTER; }

HRESULT TAlphaBitmapMixer::Set(const MFVideoAlphaBitmap* p) {
  if (!p) return E_POINTER;
  TRequest r = fromMF(p->params, true);
  r.fromDC = p->GetBitmapFromDC;
  // The handle and the surface pointer share a union, so only the member that GetBitmapFromDC
  // selects may be read.
  if (r.fromDC) r.hdc = p->bitmap.hdc;
  else r.d3d = p->bitmap.pDDS;
  return SetPicture(r);
}

HRESULT TAlphaBitmapMixer::Update(const VMRALPHABITMAP* p) { return p ? UpdateParams(fromVMR7(*p)) : E_POINTER; }
HRESULT TAlphaBitmapMixer::Update(const VMR9AlphaBitmap* p) { return p ? UpdateParams(fromVMR9(*p)) : E_POINTER; }

HRESULT TAlphaBitmapMixer::Update(const MFVideoAlphaBitmapParams* p) {
  if (!p) return E_POINTER;
  {
    // The lock ends with this block because UpdateParams takes it again, and QMutex is not
    // recursive: holding it across the call would deadlock.
    QMutexLocker l(&FLock);
    if (FPicture.isNull()) return MF_E_NOT_INITIALIZED;
  }
  return UpdateParams(fromMF(*p, false));
}

HRESULT TAlphaBitmapMixer::CheckParams(const TRequest& r) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (r.setAlpha && !(r.alpha >= 0.0f && r.alpha <= 1.0f)) return E_INVALIDARG;
  if (r.setDest && !(std::isfinite(r.dest.left) && std::isfinite(r.dest.top) && std::isfinite(r.dest.right) &&
                     std::isfinite(r.dest.bottom)))
    return E_INVALIDARG;
  return S_OK;
}

void TAlphaBitmapMixer::ApplyParams(const TRequest& r) {
  if (r.setKey) {
    FUseKey = r.useKey;
    // Only the three colour bytes are kept, since Compose compares the key with 24-bit pixel
    // values.
    FKey = r.key & 0xFFFFFF;
  }
  if (r.setSource) {
    FUseSource = r.useSource;
    FSource = r.source;
  }
  if (r.setDest) FDest = r.dest;
  if (r.setAlpha) FAlpha = r.alpha;
  if (r.setFilterMode) FFilterMode = r.filterMode;
}

HRESULT TAlphaBitmapMixer::SetPicture(const TRequest& r) {
  // Disabling only hides: the pixels and settings stay, nothing else in the request is looked at,
  // and a later update without the flag shows the picture again.
  if (r.disable) {
    QMutexLocker l(&FLock);
    FHidden = true;
    return S_OK;
  }
  if (HRESULT hr = CheckParams(r); FAILED(hr)) return hr;
  IUnknown* surface = r.d3d ? static_cast<IUnknown*>(r.d3d) : static_cast<IUnknown*>(r.dd);
  // Equal values mean that either both sources were given or neither was.
  if (r.fromDC == (surface != nullptr)) return E_INVALIDARG;  // exactly one source of pixels
  QImage picture;
  bool hasAlpha = false;
  // The pixels are read before FLock is taken, so a slow surface does not hold up Compose, and a
  // failed read leaves the old picture in place.
  HRESULT hr = r.fromDC ? readDC(r.hdc, &picture)
               : r.d3d  ? readSurface(r.d3d, &picture, &hasAlpha)
                        : readSurface(r.dd, &picture, &hasAlpha);
  if (FAILED(hr)) return hr;
  QMutexLocker l(&FLock);
  FPicture = std::move(picture);
  FHasAlpha = hasAlpha;
  FHidden = false;
  ApplyParams(r);
  return S_OK;
}

HRESULT TAlphaBitmapMixer::UpdateParams(const TRequest& r) {
  QMutexLocker l(&FLock);
  if (r.disable) {
    FHidden = true;
    return S_OK;
  }
  // Tested after the disable case, so a VMR update may hide even when no picture is set.
  if (FPicture.isNull()) return E_UNEXPECTED;
  if (HRESULT hr = CheckParams(r); FAILED(hr)) return hr;
  ApplyParams(r);
  FHidden = false;
  return S_OK;
}

HRESULT TAlphaBitmapMixer::Get(VMRALPHABITMAP* p) const {
  if (!p) return E_POINTER;
  VMR9AlphaBitmap r9{};
  // The VMR-9 overload takes FLock, so this one must not. Its filter flag is removed below because
  // the VMR-7 record has no filter field.
  Get(&r9);
  *p = {r9.dwFlags & ~DWORD(VMR9AlphaBitmap_FilterMode), nullptr, nullptr, r9.rSrc, r9.rDest, r9.fAlpha,
        r9.clrSrcKey};
  return S_OK;
}

HRESULT TAlphaBitmapMixer::Get(VMR9AlphaBitmap* p) const {
  if (!p) return E_POINTER;
  QMutexLocker l(&FLock);
  *p = {};
  // A hidden picture and a missing one are reported alike, as disabled.
  if (FHidden || FPicture.isNull()) p->dwFlags |= VMR9AlphaBitmap_Disable;
  p->dwFlags |= FUseSource ? VMR9AlphaBitmap_SrcRect : VMR9AlphaBitmap_EntireDDS;
  if (FUseKey) p->dwFlags |= VMR9AlphaBitmap_SrcColorKey;
  if (FFilterMode) p->dwFlags |= VMR9AlphaBitmap_FilterMode;
  p->rSrc = FSource;
  p->rDest = FDest;
  p->fAlpha = FAlpha;
  p->clrSrcKey = FKey;
  p->dwFilterMode = FFilterMode;
  return S_OK;
}

HRESULT TAlphaBitmapMixer::Get(MFVideoAlphaBitmapParams* p) const {
  if (!p) return E_POINTER;
  QMutexLocker l(&FLock);
  if (FPicture.isNull()) return MF_E_NOT_INITIALIZED;
  *p = {};
  p->dwFlags = (FUseSource ? MFVideoAlphaBitmap_SrcRect : MFVideoAlphaBitmap_EntireDDS) | MFVideoAlphaBitmap_DestRect |
               MFVideoAlphaBitmap_Alpha | MFVideoAlphaBitmap_FilterMode;
  if (FUseKey) p->dwFlags |= MFVideoAlphaBitmap_SrcColorKey;
  p->clrSrcKey = FKey;
  p->rcSrc = FSource;
  p->nrcDest = FDest;
  p->fAlpha = FAlpha;
  p->dwFilterMode = FFilterMode;
  return S_OK;
}

void TAlphaBitmapMixer::Clear() {
  QMutexLocker l(&FLock);
  FPicture = QImage();
  FHidden = false;
  FUseKey = false;
  FUseSource = false;
  FDest = {0, 0, 1, 1};
  FAlpha = 1.0f;
  FFilterMode = 0;
}

// Scales the source rectangle to the destination by nearest sample and blends it into a copy of
// the frame. An empty or reversed destination, or one wholly outside the frame, returns the frame
// unchanged.
QImage TAlphaBitmapMixer::Compose(const QImage& frame) const {
  QMutexLocker l(&FLock);
  if (FPicture.isNull() || FHidden || frame.isNull()) return frame;
  const int W = frame.width(), H = frame.height();
  const int x0 = toPixel(FDest.left, W), x1 = toPixel(FDest.right, W);
  const int y0 = toPixel(FDest.top, H), y1 = toPixel(FDest.bottom, H);
  QRect src = FPicture.rect();
  // A RECT excludes its right and bottom edges while a QRect built from two points includes them,
  // hence the - 1: left 10 and right 20 give columns 10 to 19. The intersection with the picture
  // keeps the reads below within its rows.
  if (FUseSource) src &= QRect(QPoint(FSource.left, FSource.top), QPoint(FSource.right - 1, FSource.bottom - 1));
  const int cx0 = std::max(x0, 0), cx1 = std::min(x1, W), cy0 = std::max(y0, 0), cy1 = std::min(y1, H);
  if (src.isEmpty() || cx0 >= cx1 || cy0 >= cy1) return frame;

  // The result may still share its pixels with the frame; the non-const scanLine below detaches
  // it, so the caller's frame is not written to.
  QImage out = frame.convertToFormat(QImage::Format_RGB32);
  // A COLORREF has red in its lowest byte and a QRgb has blue there, so the key is reordered once
  // before the loop.
  const std::uint32_t keyRgb = SwapRedBlue(FKey);
  for (int y = cy0; y < cy1; ++y) {
    const int sy = src.top() + int(std::int64_t(y - y0) * src.height() / (y1 - y0));
    const auto* srow = reinterpret_cast<const QRgb*>(FPicture.constScanLine(sy));
    auto* drow = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = cx0; x < cx1; ++x) {
      // Measured from the unclipped edge x0, so clipping does not shift the picture. With x0 =
      // -10, x1 = 10 and a source 40 wide, frame column 0 reads source column 10 * 40 / 20 = 20.
      const QRgb s = srow[src.left() + int(std::int64_t(x - x0) * src.width() / (x1 - x0))];
      std::uint32_t a = FHasAlpha ? qAlpha(s) : 255;
      if (FUseKey && (s & 0xFFFFFF) == keyRgb) a = 0;
      // Combines the pixel's alpha with the overall one: 255 at 0.5 gives int(127.5 + 0.5) = 128.
      // CheckParams keeps FAlpha within 0..1, so w cannot exceed 255 and 255 - w cannot wrap.
      const auto w = std::uint32_t(float(a) * FAlpha + 0.5f);
      if (w == 0) continue;
      const QRgb d = drow[x];
      drow[x] = qRgb(int(blendChannel(qRed(s), qRed(d), w)), int(blendChannel(qGreen(s), qGreen(d), w)),
                     int(blendChannel(qBlue(s), qBlue(d), w)));
    }
  }
  return out;
}
