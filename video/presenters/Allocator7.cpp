/*
 * Shows video in a window through DirectDraw 7 and Direct3D 7, with pictures laid over it. Frames
 * come either from the video mixing renderer, through AllocateSurface and PresentImage, or from a
 * caller that fills the surface made by InitExternDevice between LockVideoMemory and
 * UnlockVideoMemory. Both ways end in PaintVideo, which composes bars, video and pictures on a
 * back buffer and blits that to the primary surface. Pictures are written into system-memory
 * textures and loaded into the drawn ones. SetupDevice has to succeed before any of this, and
 * RestoreDevice repeats it after a surface is lost.
 */
#include "video/presenters/Allocator7.h"

#include <algorithm>
#include <cstring>
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "platform/com/ClassTable.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/presenters/PictureRows.h"

namespace {

DDPIXELFORMAT rgbFormat(DWORD bits, DWORD r, DWORD g, DWORD b) {
  DDPIXELFORMAT pf;
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = bits;
  pf.dwRBitMask = r, pf.dwGBitMask = g, pf.dwBBitMask = b;
  return pf;
}

// bits is the average per pixel: 12 for 4:2:0 formats, which is 8 of luma and 4 of shared chroma,
// and 16 for packed 4:2:2.
DDPIXELFORMAT fourCCFormat(DWORD fourCC, DWORD bits) {
  DDPIXELFORMAT pf;
  pf.dwFlags = DDPF_FOURCC;
  pf.dwFourCC = fourCC;
  pf.dwRGBBitCount = bits;
  return pf;
}

// Without a format the pixel format flag stays off, and DirectDraw then gives the surface the
// format of the display mode.
DDSURFACEDESC2 surfaceOf(DWORD width, DWORD height, DWORD caps, const DDPIXELFORMAT* format) {
  DDSURFACEDESC2 d{};
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
  d.dwWidth = width, d.dwHeight = height;
  d.ddsCaps.dwCaps = caps;
  if (format) d.ddpfPixelFormat = *format;
  return d;
}

}  // namespace

TAllocator7::TAllocator7(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs) : TBaseAllocator(hr, wnd, vsync, bs) {
  for (auto* set : {&FSubSrc, &FSubDst, &FMsgSrc, &FMsgDst})
    for (RECT& r : *set) r = kNoPicture;
  FAltSrc = FAltDst = kNoPicture;
  {
    TBCAutoLock l(&FObjectLock);
    hr = E_FAIL;
    if (!IsWindow(wnd)) {
      hr = E_INVALIDARG;
      return;
    }
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(FDirectDraw.ReleaseAndGetAddressOf()),
                                  IDirectDraw7::iid, nullptr)))
      return;
    FDirectDraw->SetCooperativeLevel(wnd, DDSCL_NORMAL);
    if (FAILED(FDirectDraw->QueryInterface(IDirect3D7::iid, reinterpret_cast<void**>(FD3D.ReleaseAndGetAddressOf())))) {
      hr = E_NOINTERFACE;
      return;
    }
    if (const auto t = PresentTargetOf(wnd)) {
      const QRect r = t->WindowRect();
      // QRect's right and bottom name the last pixel inside, RECT's the first one outside: a
      // window 640 wide at 0 has right() 639 and needs 640 here.
      FWindowRect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    // A failure here does not end the constructor. Its code stays in hr for the caller, unless
    // creating the allocator below fails too and replaces it.
    hr = SetupDevice();
    if (FAILED(CoCreateInstance(CLSID_AllocPresenter, nullptr, CLSCTX_INPROC_SERVER, IVMRSurfaceAllocator::iid,
                                reinterpret_cast<void**>(FSA.ReleaseAndGetAddressOf()))))
      hr = E_NOINTERFACE;
  }
  // The renderer is told outside the object lock: its streaming thread calls in holding its own.
  if (bs) {
    IVMRSurfaceAllocatorNotify* notify = nullptr;
    if (SUCCEEDED(bs->QueryInterface(IVMRSurfaceAllocatorNotify::iid, reinterpret_cast<void**>(&notify))) && notify) {
      notify->AdviseSurfaceAllocator(PresenterUserID, static_cast<IVMRSurfaceAllocator*>(this));
      // AdviseNotify takes a reference of its own, so the one from QueryInterface is given back
      // right after.
      AdviseNotify(notify);
      notify->Release();
    }
  }
}

TAllocator7::~TAllocator7() {
  IVMRSurfaceAllocatorNotify* notify;
  {
    // The pointer is taken and cleared under the lock, but the renderer is called after leaving
    // it, because its streaming thread may be waiting for this lock while holding its own.
    TBCAutoLock l(&FObjectLock);
    notify = FlpIVMRSurfAllocNotify;
    FlpIVMRSurfAllocNotify = nullptr;
  }
  if (notify) {
    // The renderer must not call a freed presenter.
    notify->AdviseSurfaceAllocator(PresenterUserID, nullptr);
    notify->Release();
  }
  TBCAutoLock l(&FObjectLock);
  // This still calls into FSA, so it comes before FSA is released; the surfaces and the device
  // then go before the DirectDraw object that made them.
  FreeVideoSurfaces();
  FSA.Reset();
  FBackBuffer.Reset();
  FPrimary.Reset();
  FD3DDev.Reset();
  FD3D.Reset();
  FDirectDraw.Reset();
}

HRESULT TAllocator7::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IVMRWindowlessControl::iid) *ppv = static_cast<IVMRWindowlessControl*>(this);
  else if (riid == IVMRImagePresenter::iid) *ppv = static_cast<IVMRImagePresenter*>(this);
  else if (riid == IVMRSurfaceAllocator::iid) *ppv = static_cast<IVMRSurfaceAllocator*>(this);
  else return TBaseAllocator::QueryInterface(riid, ppv);
  AddRef();
  return S_OK;
}

// The device.

HRESULT TAllocator7::SetupDevice() {
  FD3DDev.Reset();
  FPrimary.Reset();
  FBackBuffer.Reset();
  for (auto* set : {&FSubVidTexture, &FSubOffTexture, &FMsgVidTexture, &FMsgOffTexture})
    for (auto& t : *set) t.Reset();
  Fdm = DDSURFACEDESC2{};
  // Palette modes of 8 bits or fewer are refused, since the formats used here are true-colour
  // ones.
  if (FAILED(FDirectDraw->GetDisplayMode(&Fdm)) || Fdm.ddpfPixelFormat.dwRGBBitCount <= 8) return DDERR_INVALIDMODE;
  DDSURFACEDESC2 primary = surfaceOf(0, 0, DDSCAPS_PRIMARYSURFACE, nullptr);
  // A primary surface takes its size from the display mode, so the width and height flags set by
  // surfaceOf must be dropped again.
  primary.dwFlags = DDSD_CAPS;
  HRESULT hr = FDirectDraw->CreateSurface(&primary, FPrimary.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  ComPtr<IDirectDrawClipper> clipper;
  if (FAILED(hr = FDirectDraw->CreateClipper(0, clipper.ReleaseAndGetAddressOf(), nullptr))) return hr;
  if (FAILED(hr = clipper->SetHWnd(0, Fwindow))) return hr;
  if (FAILED(hr = FPrimary->SetClipper(clipper.Get()))) return hr;
  // The back buffer is as large as the screen, so a window can be resized without making it anew;
  // PaintVideo uses only the top left part that the client area needs.
  DDSURFACEDESC2 back = surfaceOf(Fdm.dwWidth, Fdm.dwHeight, DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, nullptr);
  if (FAILED(hr = FDirectDraw->CreateSurface(&back, FBackBuffer.ReleaseAndGetAddressOf(), nullptr))) return hr;
  // Nothing is ever drawn outside the back buffer.
  ComPtr<IDirectDrawClipper> backClipper;
  if (FAILED(hr = FDirectDraw->CreateClipper(0, backClipper.ReleaseAndGetAddressOf(), nullptr))) return hr;
  // Laid out as RGNDATA expects it: the header directly followed by its rectangles, here a single
  // one.
  struct {
    RGNDATAHEADER header;
    RECT rect;
  } region{};
  region.header.nCount = 1;
  region.header.nRgnSize = sizeof(RECT);
  region.rect = RECT{0, 0, LONG(Fdm.dwWidth), LONG(Fdm.dwHeight)};
  region.header.rcBound = region.rect;
  if (FAILED(hr = backClipper->SetClipList(reinterpret_cast<RGNDATA*>(&region), 0))) return hr;
  if (FAILED(hr = FBackBuffer->SetClipper(backClipper.Get()))) return hr;
  // Only the hardware device is tried; without one the setup fails.
  if (FAILED(hr = FD3D->CreateDevice(IID_IDirect3DHALDevice, FBackBuffer.Get(), FD3DDev.ReleaseAndGetAddressOf())))
    return hr;
  FD3DDev->GetCaps(&Fdevcaps);
  return S_OK;
}

// Keeps the device, the primary and the back buffer. The rectangles of the pictures also stay set,
// so until a picture is loaded again PaintVideo asks for a null texture, which DrawTexture passes
// over.
void TAllocator7::FreeVideoSurfaces() {
  FVideoSurface.Reset();
  FVideoTexture.Reset();
  if (FSA) FSA->FreeSurface(PresenterUserID);
  for (auto* set : {&FSubVidTexture, &FSubOffTexture, &FMsgVidTexture, &FMsgOffTexture})
    for (auto& t : *set) t.Reset();
  FAltVidTexture.Reset();
  FAltOffTexture.Reset();
}

// Rebuilds the device and the video surface, while picture textures are only marked and come back
// with their next load. The renderer is told of the DirectDraw object even when the rebuild
// failed, and the result is true only if both steps worked.
bool TAllocator7::RestoreDevice() {
  FRestoreSubTexture = FRestoreMsgTexture = FRestoreAltTexture = true;
  FreeVideoSurfaces();
  const bool ok = SUCCEEDED(SetupDevice()) && SUCCEEDED(CreateVideoSurface());
  const HRESULT told = FlpIVMRSurfAllocNotify
                           ? FlpIVMRSurfAllocNotify->ChangeDDrawDevice(FDirectDraw.Get(), MonitorFromWindow(Fwindow))
                           : S_OK;
  return ok && SUCCEEDED(told);
}

HRESULT TAllocator7::ColourFill(IDirectDrawSurface7* surface, RECT* area, DWORD colour) {
  DDBLTFX fx{};
  fx.dwFillColor = colour;
  return surface->Blt(area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// FRenderType picks the path: 0 or less makes no surface, and the renderer's own is painted
// directly; 1 makes a plain surface; 2 and up make one that is also a texture; 3 has PaintVideo
// draw it with the 3D device instead of a blit.
HRESULT TAllocator7::CreateVideoSurface() {
  if (FRenderType <= 0) return S_OK;
  const DWORD caps = DDSCAPS_VIDEOMEMORY | (FRenderType >= 2 ? DDSCAPS_TEXTURE : 0);
  DDPIXELFORMAT pf = rgbFormat(32, 0xFF0000, 0xFF00, 0xFF);
  DDSURFACEDESC2 d = surfaceOf(DWORD(FVideoWidth), DWORD(FVideoHeight), caps, &pf);
  HRESULT hr = FDirectDraw->CreateSurface(&d, FVideoSurface.ReleaseAndGetAddressOf(), nullptr);
  // Only the plain surface may fall back to 5-6-5, and only when the screen itself is 16 bits
  // deep.
  if (FAILED(hr) && FRenderType == 1 && Fdm.ddpfPixelFormat.dwRGBBitCount == 16) {
    d.ddpfPixelFormat = rgbFormat(16, 0xF800, 0x07E0, 0x001F);
    hr = FDirectDraw->CreateSurface(&d, FVideoSurface.ReleaseAndGetAddressOf(), nullptr);
  }
  if (FAILED(hr)) return hr;
  if (FRenderType == 3) FVideoTexture = FVideoSurface;
  return ColourFill(FVideoSurface.Get(), nullptr, 0);
}

// IVMRSurfaceAllocator.

HRESULT TAllocator7::AllocateSurface(DWORD_PTR id, VMRALLOCATIONINFO* info, DWORD* buffers,
                                     IDirectDrawSurface7** surface) {
  if (surface) *surface = nullptr;
  if (!info || !buffers || !surface) return E_POINTER;
  // The compression test below tells RGB from FourCC formats: BI_RGB is 0 and BI_BITFIELDS is 3,
  // while a FourCC is four characters packed into a far larger number.
  if (!FlpIVMRSurfAllocNotify || !info->lpHdr) return E_FAIL;
  // The caller then offers RGB.
  if (FForceUseRGB && info->lpHdr->biCompression > 10) return E_FAIL;
  TBCAutoLock l(&FObjectLock);
  FreeVideoSurfaces();
  HRESULT hr = FSA->AllocateSurface(id, info, buffers, surface);
  if (FAILED(hr)) return hr;
  // A format the back buffer cannot take is refused here rather than at the first frame.
  if (FAILED(hr = FBackBuffer->Blt(nullptr, *surface, nullptr, DDBLT_WAIT, nullptr))) return hr;
  ColourFill(FBackBuffer.Get(), nullptr, 0);
  // The height of a bitmap header is negative for top-down rows, hence the absolute values.
  FVideoWidth = std::abs(info->lpHdr->biWidth);
  FVideoHeight = std::abs(info->lpHdr->biHeight);
  FAspectRatio = info->szAspectRatio;
  if (FAILED(hr = CreateVideoSurface())) return hr;
  if (!FVideoSurface) return S_OK;
  // A second trial blit, now into the presenter's own surface. If the conversion is not possible,
  // everything allocated so far is given up and the error returned, so PresentImage does not meet
  // it later.
  hr = FVideoSurface->Blt(nullptr, *surface, nullptr, DDBLT_WAIT, nullptr);
  if (FAILED(hr)) FreeVideoSurfaces();
  else ColourFill(FVideoSurface.Get(), nullptr, 0);
  return hr;
}

HRESULT TAllocator7::FreeSurface(DWORD_PTR) {
  TBCAutoLock l(&FObjectLock);
  FreeVideoSurfaces();
  return S_OK;
}

// The new pointer gains its reference before the old one loses its own, so passing the same object
// twice cannot free it in between. Null just drops the old one. Otherwise the renderer is given
// the DirectDraw object and the monitor, and FSA is told as well.
HRESULT TAllocator7::AdviseNotify(IVMRSurfaceAllocatorNotify* notify) {
  TBCAutoLock l(&FObjectLock);
  if (notify) notify->AddRef();
  if (FlpIVMRSurfAllocNotify) FlpIVMRSurfAllocNotify->Release();
  FlpIVMRSurfAllocNotify = notify;
  if (!notify) return S_OK;
  if (FAILED(notify->SetDDrawDevice(FDirectDraw.Get(), MonitorFromWindow(Fwindow)))) return E_FAIL;
  return FSA ? FSA->AdviseNotify(notify) : E_FAIL;
}

// IVMRImagePresenter.

HRESULT TAllocator7::StartPresenting(DWORD_PTR) {
  TBCAutoLock l(&FObjectLock);
  return FD3DDev ? S_OK : E_FAIL;
}

HRESULT TAllocator7::PresentImage(DWORD_PTR, VMRPRESENTATIONINFO* info) {
  if (!FlpIVMRSurfAllocNotify) return E_FAIL;
  if (!info) return E_POINTER;
  if (info->szAspectRatio.cx != FAspectRatio.cx || info->szAspectRatio.cy != FAspectRatio.cy) {
    FAspectRatio = info->szAspectRatio;
    PostToParent(MsgPresenterAspect, WPARAM(FAspectRatio.cx), LPARAM(FAspectRatio.cy));
  }
  TBCAutoLock l(&FObjectLock);
  // Without a surface of its own the presenter paints straight from the renderer's; otherwise the
  // frame is copied, so that it is still there for UpdateScreen to repaint.
  if (FRenderType <= 0) FVideoSurface = ComPtr<IDirectDrawSurface7>(info->lpSurf);
  else if (FVideoSurface && info->lpSurf) FVideoSurface->Blt(nullptr, info->lpSurf, nullptr, DDBLT_WAIT, nullptr);
  FVideoDrawTick = PresenterTickCount();
  const HRESULT hr = PaintVideo(FVideoSurface.Get());
  // A lost surface, for example after a change of display mode, costs this one frame: all is
  // rebuilt and S_OK returned, so that the renderer goes on with the next.
  if (hr == DDERR_SURFACELOST) {
    RestoreDevice();
    return S_OK;
  }
  return hr;
}

// IVMRWindowlessControl.

HRESULT TAllocator7::GetNativeVideoSize(LONG* w, LONG* h, LONG* arw, LONG* arh) {
  if (w) *w = FVideoWidth;
  if (h) *h = FVideoHeight;
  if (arw) *arw = FAspectRatio.cx;
  if (arh) *arh = FAspectRatio.cy;
  return S_OK;
}

HRESULT TAllocator7::GetVideoPosition(RECT* src, RECT* dst) {
  if (src) *src = RECT{0, 0, FVideoWidth, FVideoHeight};
  // Until a target is set, the answer is the window rectangle, which PaintVideo refreshes with
  // each frame.
  if (dst) *dst = FDstRect.right != 0 && FDstRect.bottom != 0 ? FDstRect : FWindowRect;
  return S_OK;
}

HRESULT TAllocator7::GetAspectRatioMode(DWORD* mode) {
  if (mode) *mode = 0;
  return S_OK;
}

HRESULT TAllocator7::GetBorderColor(COLORREF* colour) {
  if (colour) *colour = 0;
  return S_OK;
}

// Pictures: written into system-memory staging textures and uploaded with one Load.

void TAllocator7::CreateTextures(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& off, bool& restore) {
  // Existing textures are reused unless a restore was asked for; a drawn texture dropped by
  // FreeVideoSurfaces is made again in either case.
  if (vid && !restore) return;
  TBCAutoLock l(&FObjectLock);
  restore = false;
  if (!FDirectDraw) return;
  DDPIXELFORMAT pf = rgbFormat(32, 0xFF0000, 0xFF00, 0xFF);
  pf.dwFlags |= DDPF_ALPHAPIXELS;
  pf.dwRGBAlphaBitMask = 0xFF000000;
  // Failures are not reported: IsSubAble and IsMsgAble tell.
  DDSURFACEDESC2 drawn = surfaceOf(Fdm.dwWidth, Fdm.dwHeight, DDSCAPS_TEXTURE, &pf);
  // Direct3D manages where the drawn texture lives. Its system-memory twin below has the same size
  // and format, as Load needs, and is the one that is locked and written.
  drawn.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_HINTSTATIC;
  if (FAILED(FDirectDraw->CreateSurface(&drawn, vid.ReleaseAndGetAddressOf(), nullptr))) vid.Reset();
  DDSURFACEDESC2 staging = surfaceOf(Fdm.dwWidth, Fdm.dwHeight, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &pf);
  if (FAILED(FDirectDraw->CreateSurface(&staging, off.ReleaseAndGetAddressOf(), nullptr))) off.Reset();
}

void TAllocator7::CreateSubTextures(int i) {
  CreateTextures(FSubVidTexture[std::size_t(i)], FSubOffTexture[std::size_t(i)], FRestoreSubTexture);
}
void TAllocator7::CreateMsgTextures(int i) {
  CreateTextures(FMsgVidTexture[std::size_t(i)], FMsgOffTexture[std::size_t(i)], FRestoreMsgTexture);
}
void TAllocator7::CreateAltTextures() { CreateTextures(FAltVidTexture, FAltOffTexture, FRestoreAltTexture); }

// The rows are written before the object lock is taken, so painting is not held up by the copy.
// Rectangles and upload then change under the lock, and a paint sees both old or both new. If the
// staging texture cannot be locked, the previous picture stays.
void TAllocator7::LoadDIB(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& off, RECT& src, RECT& dst,
                          const TFastDIB* dib, const RECT& where) {
  DDSURFACEDESC2 d{};
  if (!off || FAILED(off->Lock(nullptr, &d, 0, 0))) return;
  WritePictureRows(d.lpSurface, int(d.lPitch), Fdm.dwHeight, dib);
  off->Unlock(nullptr);
  TBCAutoLock l(&FObjectLock);
  src = PictureSourceOf(dib);
  dst = where;
  if (vid && FD3DDev) FD3DDev->Load(vid.Get(), nullptr, off.Get(), nullptr, 0);
}

// A null dib hides the picture by clearing its rectangles and keeps the textures for the next one.
// Valid indices are 0 to 2.
void TAllocator7::LoadSubDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  const std::size_t k = std::size_t(i);
  if (!dib) {
    FSubSrc[k] = FSubDst[k] = kNoPicture;
    return;
  }
  CreateSubTextures(i);
  LoadDIB(FSubVidTexture[k], FSubOffTexture[k], FSubSrc[k], FSubDst[k], dib, dst);
}

void TAllocator7::LoadMsgDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  const std::size_t k = std::size_t(i);
  if (!dib) {
    FMsgSrc[k] = FMsgDst[k] = kNoPicture;
    return;
  }
  CreateMsgTextures(i);
  LoadDIB(FMsgVidTexture[k], FMsgOffTexture[k], FMsgSrc[k], FMsgDst[k], dib, dst);
}

// On success the texture stays locked and is remembered in locked, so the matching unlock reaches
// this same texture even if off has been replaced meanwhile. The pitch is in bytes; on failure it
// is 0 and the result null.
void* TAllocator7::LockPicture(ComPtr<IDirectDrawSurface7>& off, ComPtr<IDirectDrawSurface7>& locked, int& pitch) {
  pitch = 0;
  DDSURFACEDESC2 d{};
  if (!off || FAILED(off->Lock(nullptr, &d, 0, 0))) return nullptr;
  locked = off;
  WritePictureRows(d.lpSurface, int(d.lPitch), Fdm.dwHeight, nullptr);
  pitch = int(d.lPitch);
  return d.lpSurface;
}

// Does nothing without a successful LockPicture before it. A null dib ends the lock and hides the
// picture, though the texture is still uploaded.
void TAllocator7::UnlockPicture(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& locked, RECT& src,
                                RECT& dst, const TFastDIB* dib, const RECT& where) {
  if (!locked) return;
  locked->Unlock(nullptr);
  TBCAutoLock l(&FObjectLock);
  src = dib ? PictureSourceOf(dib) : kNoPicture;
  dst = dib ? where : kNoPicture;
  if (vid && FD3DDev) FD3DDev->Load(vid.Get(), nullptr, locked.Get(), nullptr, 0);
  locked.Reset();
}

void* TAllocator7::LockSubMemory(int i, int& pitch) {
  pitch = 0;
  if (i < 0 || i > 2) return nullptr;
  CreateSubTextures(i);
  return LockPicture(FSubOffTexture[std::size_t(i)], FSubLockTexture[std::size_t(i)], pitch);
}
void* TAllocator7::LockMsgMemory(int i, int& pitch) {
  pitch = 0;
  if (i < 0 || i > 2) return nullptr;
  CreateMsgTextures(i);
  return LockPicture(FMsgOffTexture[std::size_t(i)], FMsgLockTexture[std::size_t(i)], pitch);
}
void TAllocator7::UnlockSubMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  const std::size_t k = std::size_t(i);
  UnlockPicture(FSubVidTexture[k], FSubLockTexture[k], FSubSrc[k], FSubDst[k], dib, dst);
}
void TAllocator7::UnlockMsgMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  const std::size_t k = std::size_t(i);
  UnlockPicture(FMsgVidTexture[k], FMsgLockTexture[k], FMsgSrc[k], FMsgDst[k], dib, dst);
}
// True only once both textures exist, which is after the first load or lock of this index has
// succeeded in making them.
bool TAllocator7::IsSubAble(int i) {
  return i >= 0 && i <= 2 && FSubVidTexture[std::size_t(i)] && FSubOffTexture[std::size_t(i)];
}
bool TAllocator7::IsMsgAble(int i) {
  return i >= 0 && i <= 2 && FMsgVidTexture[std::size_t(i)] && FMsgOffTexture[std::size_t(i)];
}

// The alternate image.

HRESULT TAllocator7::AltNeedFullUpdate() { return !FAltVidTexture || FRestoreAltTexture ? S_OK : E_FAIL; }

HRESULT TAllocator7::AltGetScreenSize(LONG* width, LONG* height) {
  if (width) *width = LONG(Fdm.dwWidth);
  if (height) *height = LONG(Fdm.dwHeight);
  return S_OK;
}

// AltNeedFullUpdate has to be asked before this call, because making the textures here clears the
// state it reports. The pitch is handed out in pixels of four bytes: 7680 bytes become 1920.
HRESULT TAllocator7::AltLockBuffer(RECT* rect, void** buffer, LONG* pitch) {
  CreateAltTextures();
  DDSURFACEDESC2 d{};
  if (!FAltVidTexture || !FAltOffTexture || FAILED(FAltOffTexture->Lock(rect, &d, 0, 0))) return E_FAIL;
  // DirectDraw wants the same rectangle at the unlock as at the lock, so it is kept for
  // AltUnlockBuffer.
  FHasOldLockRect = rect != nullptr;
  FOldLockRect = rect ? *rect : kNoPicture;
  if (buffer) *buffer = d.lpSurface;
  if (pitch) *pitch = d.lPitch / 4;
  return S_OK;
}

HRESULT TAllocator7::AltUnlockBuffer(LONG alpha, RECT* src, RECT* dst) {
  if (!FAltVidTexture || !FAltOffTexture) return E_FAIL;
  FAltOffTexture->Unlock(FHasOldLockRect ? &FOldLockRect : nullptr);
  TBCAutoLock l(&FObjectLock);
  if (FD3DDev) FD3DDev->Load(FAltVidTexture.Get(), nullptr, FAltOffTexture.Get(), nullptr, 0);
  // PaintVideo draws the alternate image only while this is above 0 and a frame hook is set.
  FAltAlphaValue = alpha;
  FAltSrc = src ? *src : kNoPicture;
  FAltDst = dst ? *dst : kNoPicture;
  return S_OK;
}

// The external device.

bool TAllocator7::InitExternDevice(int width, int height, bool yv12, bool nv12, bool iyuv, bool yuy2, bool uyvy,
                                   bool yvyu) {
  FVideoWidth = width;
  FVideoHeight = height;
  FVideoSurface.Reset();
  if (!FDirectDraw) return false;
  struct TChoice {
    bool allowed;
    DDPIXELFORMAT format;
    TD3PixelFormat tag;
    int bytes;
  };
  // The order is the preference: YUV formats come first, if the caller allows them, and the RGB
  // ones are always tried. The first surface that can be made wins, as the loop passes over the
  // rest once FVideoSurface is set.
  const TChoice choices[] = {
      {yv12, fourCCFormat(D3DFourCC('Y', 'V', '1', '2'), 12), d3pfYV12, 1},
      {nv12, fourCCFormat(D3DFourCC('N', 'V', '1', '2'), 12), d3pfNV12, 1},
      {iyuv, fourCCFormat(D3DFourCC('I', 'Y', 'U', 'V'), 12), d3pfIYUV, 1},
      {yuy2, fourCCFormat(D3DFourCC('Y', 'U', 'Y', '2'), 16), d3pfYUY2, 2},
      {uyvy, fourCCFormat(D3DFourCC('U', 'Y', 'V', 'Y'), 16), d3pfUYVY, 2},
      {yvyu, fourCCFormat(D3DFourCC('Y', 'V', 'Y', 'U'), 16), d3pfYVYU, 2},
      {true, rgbFormat(32, 0xFF0000, 0xFF00, 0xFF), d3pfRGB32, 4},
      {true, rgbFormat(24, 0xFF0000, 0xFF00, 0xFF), d3pfRGB24, 3},
      {true, rgbFormat(16, 0xF800, 0x07E0, 0x001F), d3pfRGB565, 2},
      {true, rgbFormat(16, 0x7C00, 0x03E0, 0x001F), d3pfRGB555, 2},
  };
  int bpp = 1;
  for (const TChoice& c : choices) {
    if (!c.allowed || FVideoSurface) continue;
    DDSURFACEDESC2 d = surfaceOf(DWORD(width), DWORD(height), DDSCAPS_VIDEOMEMORY, &c.format);
    if (SUCCEEDED(FDirectDraw->CreateSurface(&d, FVideoSurface.ReleaseAndGetAddressOf(), nullptr))) {
      FPixelformat = c.tag;
      bpp = c.bytes;
    } else {
      FVideoSurface.Reset();
    }
  }
  // Has to be set before the lock below, which divides the pitch by it.
  FExternBPP = bpp;
  void* memory = nullptr;
  std::int32_t stride = 0;
  LockVideoMemory(memory, stride);
  if (memory) {
    auto* bytes = static_cast<std::uint8_t*>(memory);
    const std::size_t luma = std::size_t(height) * std::size_t(stride);
    switch (FPixelformat) {
      case d3pfYV12:
      case d3pfNV12:
      case d3pfIYUV:
        // Luma is followed by chroma of half its size, where 128 means no colour: 240 rows at a
        // stride of 320 are 76800 bytes of luma and 38400 of chroma.
        std::memset(bytes, 0, luma);
        std::memset(bytes + luma, 128, luma / 2);
        break;
      case d3pfYUY2:
      case d3pfUYVY:
      case d3pfYVYU: {
        // Two black pixels per word: luma 16, chroma 128, in the format's byte order.
        const std::uint32_t pair = FPixelformat == d3pfUYVY ? 0x10801080u : 0x80108010u;
        // luma counts pixels here and each word covers two. In little-endian memory 0x80108010
        // reads 10 80 10 80, luma first, and the UYVY word has chroma first.
        std::fill_n(static_cast<std::uint32_t*>(memory), luma / 2, pair);
        break;
      }
      default: std::memset(bytes, 0, luma * std::size_t(bpp));
    }
  }
  UnlockVideoMemory();
  return bool(FVideoSurface);
}

// Each call needs an UnlockVideoMemory after it, even when memory comes back null, since
// FVideoLocking is set at once and keeps UpdateScreen from painting. The stride is in pixels for
// packed formats: a pitch of 1280 bytes in YUY2 gives 640. For planar ones it is the luma pitch.
void TAllocator7::LockVideoMemory(void*& memory, std::int32_t& stride) {
  FVideoLocking = true;
  memory = nullptr;
  stride = 0;
  DDSURFACEDESC2 d{};
  if (!FVideoSurface || FAILED(FVideoSurface->Lock(nullptr, &d, 0, 0))) return;
  memory = d.lpSurface;
  stride = std::int32_t(d.lPitch) / std::max(1, FExternBPP);
}

void TAllocator7::UnlockVideoMemory() {
  if (FVideoSurface) {
    FIsVideoReceive = true;
    FVideoSurface->Unlock(nullptr);
  }
  FVideoLocking = false;
}

// Repaints the last frame when no new one has come for a while. After a frame at tick 1000 a call
// at 1060 does nothing and one at 1061 paints.
void TAllocator7::UpdateScreen() {
  if (!FIsVideoReceive || FVideoLocking || PresenterTickCount() - FVideoDrawTick <= 60) return;
  TBCAutoLock l(&FObjectLock);
  PaintVideo(FVideoSurface.Get());
}

// Drawing.

HRESULT TAllocator7::PaintVideo(IDirectDrawSurface7* surface) {
  FIsVideoReceive = true;
  if (!surface) return E_POINTER;
  if (!FBackBuffer || !FPrimary) return E_FAIL;
  RECT src{0, 0, FVideoWidth, FVideoHeight};
  const RECT client = ClientRect();
  FWindowRect = client;
  RECT dst = FDstRect.right != 0 ? FDstRect : client;
  // Nothing is drawn into a client area less than two pixels high or for a target placed far off
  // to the left, and that counts as success.
  if (client.bottom - client.top < 2 || FDstRect.left <= -10000) return S_OK;
  // Each window is its own screen here: the client rectangle is the target on the primary.
  const LONG cw = client.right - client.left, ch = client.bottom - client.top;
  // Left, right, top and bottom of the target. With a client of 800x600 and a target of 0, 75,
  // 800, 525 the side bars are empty and the others cover rows 0 to 74 and 525 to 599.
  RECT bars[4] = {{0, 0, dst.left, ch}, {dst.right, 0, cw, ch}, {0, 0, cw, dst.top}, {0, dst.bottom, cw, ch}};
  for (RECT& bar : bars) ColourFill(FBackBuffer.Get(), &bar, FBoderColor);
  if (FRenderType == 3 && FVideoTexture) DrawTexture(src, dst, FVideoTexture.Get(), dmVideo, 255);
  else FBackBuffer->Blt(&dst, surface, &src, DDBLT_WAIT, nullptr);
  // Counting down leaves index 0 on top, and within an index the FMsg picture covers the FSub one.
  for (int i = 2; i >= 0; --i) {
    const std::size_t k = std::size_t(i);
    if (IsPictureRectSet(FSubSrc[k]) && IsPictureRectSet(FSubDst[k])) DrawTexture(FSubSrc[k], FSubDst[k], FSubVidTexture[k].Get(), dmOverlay, 255);
    if (IsPictureRectSet(FMsgSrc[k]) && IsPictureRectSet(FMsgDst[k])) DrawTexture(FMsgSrc[k], FMsgDst[k], FMsgVidTexture[k].Get(), dmOverlay, 255);
  }
  // The hook is read once, so the pointer tested is the one called. It runs before the alternate
  // image is drawn, so what it puts there shows in this same frame.
  if (TPresenterFrameHook hook = PresenterFrameHook.load()) {
    hook(this);
    if (FAltVidTexture && FAltAlphaValue > 0) DrawTexture(FAltSrc, FAltDst, FAltVidTexture.Get(), dmConstantAlpha, FAltAlphaValue);
  }
  // Waiting until just before the last blit keeps the picture from being changed while the screen
  // is being scanned out.
  if (FVMRSyncFix) FDirectDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, 0);
  RECT area{0, 0, cw, ch}, target = client;
  const HRESULT hr = FPrimary->Blt(&target, FBackBuffer.Get(), &area, DDBLT_WAIT, nullptr);
  // Counters and the shown area change only when the frame has really reached the screen.
  if (SUCCEEDED(hr)) {
    FGotImage = true;
    ++FFramesDrawn;
    ++FTotalFrameDrawn;
    SetShownVideoArea(FDirectDraw.Get(), dst);
  }
  return hr;
}

// Draws one textured rectangle into the back buffer, which is the render target of the device. A
// missing texture or device is passed over without an error; the texture's full size is needed to
// turn src into texture coordinates.
void TAllocator7::DrawTexture(const RECT& src, const RECT& dst, IDirectDrawSurface7* texture, TQuadMode mode, LONG alpha) {
  DDSURFACEDESC2 desc{};
  if (!texture || !FD3DDev || FAILED(texture->GetSurfaceDesc(&desc)) || !desc.dwWidth || !desc.dwHeight) return;
  // Pixel centres of this device are at +0.5 already: the video needs no half-texel shift, which
  // would blur it by half a pixel and leave its last column and row undrawn.
  auto quad = StripQuad(src, dst, float(desc.dwWidth), float(desc.dwHeight));
  IDirect3DDevice7* dev = FD3DDev.Get();
  dev->SetTexture(0, texture);
  SetQuadBlending(dev, mode, alpha);
  // Pictures over the video follow the caption filter option; the video is always filtered.
  const bool linear = mode == dmVideo || CaptionVMRBiLiner2;
  const DWORD mip = mode == dmVideo ? D3DTFP_LINEAR : CaptionVMRBiLiner2 ? D3DTFP_POINT : D3DTFP_NONE;
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
  dev->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
  dev->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
  if (SUCCEEDED(dev->BeginScene())) {
    // The vertices are already in screen coordinates, so no transform is set up; four of them in a
    // strip make the two triangles of the rectangle.
    dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_TEX1, quad.data(), 4, D3DDP_WAIT);
    dev->EndScene();
  }
  // The device holds a reference to a bound texture, which would keep it alive after
  // FreeVideoSurfaces.
  dev->SetTexture(0, nullptr);
}
