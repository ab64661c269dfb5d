/*
 * Shows the frames that the video transform writes into a lockable image surface, using a windowed
 * Direct3D 8 device. InitExternDevice comes first: it loads the library and makes the device and
 * video surfaces. Each frame then passes through LockVideoMemory, UnlockVideoMemory, which copies
 * it into a texture, and UpdateScreen, which runs PaintVideo. Sub, message and alternate pictures
 * are written into system-memory textures and uploaded to default-pool ones, and PaintVideo reads
 * their rectangles under FObjectLock. When the window changes adapter, PaintVideo rebuilds the
 * device and skips that frame.
 */
#include "video/presenters/Allocator8.h"

#include <cstring>
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Library.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/gfx/AdapterOfWindow.h"
#include "video/presenters/PictureRows.h"

TAllocator8::TAllocator8(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs) : TBaseAllocator(hr, wnd, vsync, bs) {
  // PaintVideo tests these rectangles with IsPictureRectSet, so a slot counts as empty until a
  // picture is loaded into it.
  for (auto* set : {&FSubSrc, &FSubDst, &FMsgSrc, &FMsgDst})
    for (RECT& r : *set) r = kNoPicture;
  FAltSrc = FAltDst = kNoPicture;
  FAltAlphaValue = 255;
  FMonitorIdx = 0;
  FInitExtDevice = false;
  FVideoLocking = false;
  hr = S_OK;
}

TAllocator8::~TAllocator8() {
  {
    TBCAutoLock l(&FObjectLock);
    FreeVideoSurfaces();
    FD3DDev.Reset();
    FD3D.Reset();
  }
  // Comes after the resets above because releasing the device and FD3D runs code inside this
  // library.
  if (FD3D8Module) FreeLibrary(FD3D8Module);
}

int TAllocator8::FindAdapterOfWindow() { return AdapterOfWindow(FD3D.Get(), Fwindow); }

// The back buffer gets the size of the display mode, not of the window, so resizing the window
// needs no new device. On a 1920x1080 screen an 800x600 client area uses just the top left 800x600
// pixels, which PaintVideo presents unscaled.
HRESULT TAllocator8::SetupDevice() {
  FD3DDev.Reset();
  FMonitorIdx = FindAdapterOfWindow();
  if (FAILED(FD3D->GetAdapterDisplayMode(UINT(FMonitorIdx), &Fdm))) Fdm = {};
  D3DPRESENT_PARAMETERS8 pp{};
  pp.BackBufferWidth = Fdm.Width;
  pp.BackBufferHeight = Fdm.Height;
  pp.BackBufferFormat = Fdm.Format;
  // Present accepts a source and a destination rectangle only with a copying swap effect, and
  // PaintVideo passes both.
  pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  pp.hDeviceWindow = Fwindow;
  pp.Windowed = TRUE;
  // Without this flag the back buffer cannot be locked, and PaintVideo locks it when FVMRSyncFix
  // is on.
  pp.Flags = FVMRSyncFix ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  const HRESULT hr = FD3D->CreateDevice(UINT(FMonitorIdx), D3DDEVTYPE_HAL, Fwindow,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                                        FD3DDev.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) FD3DDev->GetDeviceCaps(&Fdevcaps);
  return hr;
}

// The destructor and PaintVideo's caller already hold FObjectLock when they get here, so the lock
// must allow the same thread to enter again.
void TAllocator8::FreeVideoSurfaces() {
  TBCAutoLock l(&FObjectLock);
  FVideoSurface.Reset();
  FVideoTexture.Reset();
  FAltVideoSurface.Reset();
  // A picture locked for the caption thread stays alive until it is unlocked: that thread
  // writes into its memory.
  for (auto* set : {&FSubVidTexture, &FSubOffTexture, &FMsgVidTexture, &FMsgOffTexture})
    for (auto& t : *set) t.Reset();
  FAltVidTexture.Reset();
  FAltOffTexture.Reset();
}

// Pictures.

void TAllocator8::CreateTextures(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off) {
  if (vid) return;
  TBCAutoLock l(&FObjectLock);
  if (!FD3DDev) return;
  // Failures are not reported: IsSubAble and IsMsgAble tell.
  FD3DDev->CreateTexture(Fdm.Width, Fdm.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, vid.ReleaseAndGetAddressOf());
  FD3DDev->CreateTexture(Fdm.Width, Fdm.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, off.ReleaseAndGetAddressOf());
}

// A null dib hides the slot but keeps its textures for the next picture. If the texture cannot be
// made or locked, the old rectangles stay, and with them the earlier picture.
void TAllocator8::LoadDIB(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off, RECT& src, RECT& dst,
                          const TFastDIB* dib, const RECT& where) {
  if (!dib) {
    src = dst = kNoPicture;
    return;
  }
  CreateTextures(vid, off);
  D3DLOCKED_RECT r{};
  if (!off || FAILED(off->LockRect(0, &r, nullptr, 0))) return;
  WritePictureRows(r.pBits, r.Pitch, Fdm.Height, dib);
  off->UnlockRect(0);
  TBCAutoLock l(&FObjectLock);
  src = PictureSourceOf(dib);
  dst = where;
  if (vid) FD3DDev->UpdateTexture(off.Get(), vid.Get());
}

void* TAllocator8::LockPicture(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off,
                               ComPtr<IDirect3DTexture8>& locked, int& pitch) {
  pitch = 0;
  CreateTextures(vid, off);
  D3DLOCKED_RECT r{};
  if (!off || FAILED(off->LockRect(0, &r, nullptr, 0))) return nullptr;
  // This second reference keeps the memory valid if FreeVideoSurfaces drops the slot before
  // UnlockPicture. The pitch returned below is in bytes, unlike the one from AltLockBuffer.
  locked = off;
  WritePictureRows(r.pBits, r.Pitch, Fdm.Height, nullptr);
  pitch = r.Pitch;
  return r.pBits;
}

void TAllocator8::UnlockPicture(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& locked, RECT& src,
                                RECT& dst, const TFastDIB* dib, const RECT& where) {
  if (!locked) return;
  locked->UnlockRect(0);
  TBCAutoLock l(&FObjectLock);
  src = dib ? PictureSourceOf(dib) : kNoPicture;
  dst = dib ? where : kNoPicture;
  // The video texture may have been freed while the picture was locked. The upload is then
  // skipped, and the lock is still closed properly.
  if (vid && FD3DDev) FD3DDev->UpdateTexture(locked.Get(), vid.Get());
  locked.Reset();
}

void TAllocator8::LoadSubDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i >= 0 && i <= 2) LoadDIB(FSubVidTexture[i], FSubOffTexture[i], FSubSrc[i], FSubDst[i], dib, dst);
}
void TAllocator8::LoadMsgDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i >= 0 && i <= 2) LoadDIB(FMsgVidTexture[i], FMsgOffTexture[i], FMsgSrc[i], FMsgDst[i], dib, dst);
}
void* TAllocator8::LockSubMemory(int i, int& pitch) {
  pitch = 0;
  return i >= 0 && i <= 2 ? LockPicture(FSubVidTexture[i], FSubOffTexture[i], FSubLockTexture[i], pitch) : nullptr;
}
void* TAllocator8::LockMsgMemory(int i, int& pitch) {
  pitch = 0;
  return i >= 0 && i <= 2 ? LockPicture(FMsgVidTexture[i], FMsgOffTexture[i], FMsgLockTexture[i], pitch) : nullptr;
}
void TAllocator8::UnlockSubMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  UnlockPicture(FSubVidTexture[i], FSubLockTexture[i], FSubSrc[i], FSubDst[i], dib, dst);
  FGotImage = true;
}
void TAllocator8::UnlockMsgMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i >= 0 && i <= 2) UnlockPicture(FMsgVidTexture[i], FMsgLockTexture[i], FMsgSrc[i], FMsgDst[i], dib, dst);
}
// Textures are made on the first load or lock, so the answer is false before that and again after
// FreeVideoSurfaces.
bool TAllocator8::IsSubAble(int i) { return i >= 0 && i <= 2 && FSubVidTexture[i] && FSubOffTexture[i]; }
bool TAllocator8::IsMsgAble(int i) { return i >= 0 && i <= 2 && FMsgVidTexture[i] && FMsgOffTexture[i]; }

// The alternate image.

HRESULT TAllocator8::AltNeedFullUpdate() { return FAltVidTexture ? E_FAIL : S_OK; }

HRESULT TAllocator8::AltGetScreenSize(LONG* width, LONG* height) {
  if (width) *width = LONG(Fdm.Width);
  if (height) *height = LONG(Fdm.Height);
  return S_OK;
}

HRESULT TAllocator8::AltLockBuffer(RECT*, void** buffer, LONG* pitch) {
  CreateTextures(FAltVidTexture, FAltOffTexture);
  D3DLOCKED_RECT r{};
  // The whole level, whatever rectangle is asked for.
  if (!FAltVidTexture || !FAltOffTexture || FAILED(FAltOffTexture->LockRect(0, &r, nullptr, 0))) return E_FAIL;
  if (buffer) *buffer = r.pBits;
  // The caller gets the pitch in 4-byte pixels: 7680 bytes become 1920.
  if (pitch) *pitch = r.Pitch / 4;
  return S_OK;
}

HRESULT TAllocator8::AltUnlockBuffer(LONG alpha, RECT* src, RECT* dst) {
  if (!FAltVidTexture || !FAltOffTexture) return E_FAIL;
  // The level must be unlocked before UpdateTexture can read from it.
  FAltOffTexture->UnlockRect(0);
  TBCAutoLock l(&FObjectLock);
  FD3DDev->UpdateTexture(FAltOffTexture.Get(), FAltVidTexture.Get());
  FAltAlphaValue = alpha;
  FAltSrc = src ? *src : kNoPicture;
  FAltDst = dst ? *dst : kNoPicture;
  return S_OK;
}

// The external device.

bool TAllocator8::InitExternDevice(int width, int height, bool yv12, bool nv12, bool iyuv, bool yuy2, bool uyvy,
                                   bool yvyu) {
  FRenderType = 3;
  {
    TBCAutoLock l(&FObjectLock);
    if (!IsWindow(Fwindow)) return false;
    if (!FD3D) {
      // The library is loaded at run time, so the program starts without it, and the handle is
      // kept so that a later call does not load it again.
      if (!FD3D8Module) FD3D8Module = LoadLibraryW(QStringLiteral("d3d8.dll"));
      PDirect3DCreate8 create = nullptr;
      if (!FD3D8Module || !BindProc(FD3D8Module, create, "Direct3DCreate8")) return false;
      FD3D.Attach(create(D3D8_SDK_VERSION));
      if (!FD3D) return false;
    }
    FWindowRect = ClientRect();
    if (!FD3DDev && FAILED(SetupDevice())) return false;
  }
  // Kept so that PaintVideo can repeat this call with the same arguments after a change of
  // adapter.
  FYV12 = yv12, FNV12 = nv12, FIYUV = iyuv, FYUY2 = yuy2, FUYVY = uyvy, FYVYU = yvyu;
  FInitExtDevice = true;
  FVideoWidth = width;
  FVideoHeight = height;
  FVideoSurface.Reset();
  FVideoTexture.Reset();
  FAltVideoSurface.Reset();
  int bpp = 1;
  // The YUV flags change nothing: this presenter always takes 32-bit RGB.
  for (D3DFORMAT format : {FTextureType ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8}) {
    if (format == D3DFMT_UNKNOWN || FVideoSurface) continue;
    if (SUCCEEDED(FD3DDev->CreateImageSurface(UINT(width), UINT(height), format, FVideoSurface.ReleaseAndGetAddressOf()))) {
      FD3DDev->CreateTexture(UINT(width), UINT(height), 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                             FVideoTexture.ReleaseAndGetAddressOf());
      FPixelformat = d3pfRGB32;
      bpp = 4;
    }
  }
  if (FVideoTexture) FVideoTexture->GetSurfaceLevel(0, FAltVideoSurface.ReleaseAndGetAddressOf());
  FExternBPP = bpp;
  void* memory = nullptr;
  std::int32_t stride = 0;
  LockVideoMemory(memory, stride);
  // The stride is in pixels, so it is multiplied by bpp to get bytes: a 1280x720 surface with a
  // pitch of 5120 has stride 1280, and 720 * 1280 * 4 = 3686400 bytes are cleared.
  if (memory) std::memset(memory, 0, std::size_t(height) * std::size_t(stride) * std::size_t(bpp));
  UnlockVideoMemory();
  return FVideoSurface && FVideoTexture;
}

void TAllocator8::LockVideoMemory(void*& memory, std::int32_t& stride) {
  // Set even when the lock below fails, so UnlockVideoMemory has to follow in that case too, or
  // UpdateScreen stays blocked.
  FVideoLocking = true;
  memory = nullptr;
  stride = 0;
  D3DLOCKED_RECT r{};
  if (!FVideoSurface || FAILED(FVideoSurface->LockRect(&r, nullptr, 0))) return;
  memory = r.pBits;
  stride = r.Pitch / std::max(1, FExternBPP);
}

void TAllocator8::UnlockVideoMemory() {
  if (FVideoSurface) FVideoSurface->UnlockRect();
  if (FAltVideoSurface && FVideoSurface) {
    const RECT all{0, 0, FVideoWidth, FVideoHeight};
    FD3DDev->CopyRects(FVideoSurface.Get(), &all, 1, FAltVideoSurface.Get(), nullptr);
  }
  FIsVideoReceive = true;
  // Cleared after the copy, so an UpdateScreen that starts while the texture is being filled
  // returns at once.
  FVideoLocking = false;
}

void TAllocator8::UpdateScreen() {
  if (!FIsVideoReceive || FVideoLocking) return;
  TBCAutoLock l(&FObjectLock);
  PaintVideo();
}

// Drawing.

HRESULT TAllocator8::PaintVideo() {
  FIsVideoReceive = true;
  if (!FD3DDev) return E_FAIL;
  if (FindAdapterOfWindow() != FMonitorIdx) {
    // The window is on another adapter's monitor: a device there, the pictures loaded again.
    FreeVideoSurfaces();
    if (SUCCEEDED(SetupDevice())) {
      for (auto* set : {&FSubSrc, &FSubDst})
        for (RECT& r : *set) r = kNoPicture;
      // The freed textures took these pictures with them. Message rectangles are left alone, and
      // DrawTexture ignores them while their texture is null.
      FAltSrc = FAltDst = kNoPicture;
      InitExternDevice(FVideoWidth, FVideoHeight, FYV12, FNV12, FIYUV, FYUY2, FUYVY, FYVYU);
    }
    return S_OK;
  }
  const RECT src{0, 0, FVideoWidth, FVideoHeight};
  const RECT client = ClientRect();
  FWindowRect = client;
  // A right edge of 0 stands for no destination set, and the video then fills the client area.
  const RECT dst = FDstRect.right != 0 ? FDstRect : client;
  if (client.bottom < 2 || FDstRect.left <= -10000) return S_OK;
  if (FVideoTexture) {
    FD3DDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | FBoderColor, 1.0f, 0);
    DrawTexture(src, dst, FVideoTexture.Get(), dmVideo, 255);
  }
  // Counting down puts index 0 on top, and within one index the message picture covers the sub
  // picture.
  for (int i = 2; i >= 0; --i) {
    const std::size_t k = std::size_t(i);
    if (IsPictureRectSet(FSubSrc[k]) && IsPictureRectSet(FSubDst[k])) DrawTexture(FSubSrc[k], FSubDst[k], FSubVidTexture[k].Get(), dmOverlay, 255);
    if (IsPictureRectSet(FMsgSrc[k]) && IsPictureRectSet(FMsgDst[k])) DrawTexture(FMsgSrc[k], FMsgDst[k], FMsgVidTexture[k].Get(), dmOverlay, 255);
  }
  if (TPresenterFrameHook hook = PresenterFrameHook.load()) {
    hook(this);
    // Tested after the hook, because the hook may have just created or changed the alternate image
    // through the Alt calls.
    if (FAltVidTexture && FAltAlphaValue > 0) DrawTexture(FAltSrc, FAltDst, FAltVidTexture.Get(), dmConstantAlpha, FAltAlphaValue);
  }
  if (FVMRSyncFix) {
    // Locking the back buffer waits until the drawing is done.
    ComPtr<IDirect3DSurface8> bb;
    HRESULT hr = FD3DDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, bb.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    D3DLOCKED_RECT r{};
    if (SUCCEEDED(bb->LockRect(&r, nullptr, 0))) bb->UnlockRect();
  }
  const RECT area{0, 0, client.right, client.bottom};
  const HRESULT hr = FD3DDev->Present(&area, &client, 0, nullptr);
  if (SUCCEEDED(hr)) {
    ++FFramesDrawn;
    ++FTotalFrameDrawn;
    FGotImage = true;
  }
  return hr;
}

void TAllocator8::DrawTexture(const RECT& src, const RECT& dst, IDirect3DTexture8* texture, TQuadMode mode, LONG alpha) {
  D3DSURFACE_DESC desc{};
  if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || !desc.Width || !desc.Height) return;
  const auto quad = StripQuad(src, dst, float(desc.Width), float(desc.Height));
  IDirect3DDevice8* dev = FD3DDev.Get();
  dev->SetTexture(0, texture);
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  SetQuadBlending(dev, mode, alpha);
  // Video is scaled, so it is filtered linearly. Pictures use point sampling, which keeps their
  // pixels sharp, unless CaptionVMRBiLiner2 is set.
  const DWORD filter = mode == dmVideo || CaptionVMRBiLiner2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (DWORD s : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER}) dev->SetTextureStageState(0, s, filter);
  // Direct3D 8 takes a vertex format code here when no vertex shader is in use.
  dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
  if (SUCCEEDED(dev->BeginScene())) {
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(TQuadVertex));
    dev->EndScene();
  }
  // The device holds a reference to a bound texture, so leaving it bound would keep it alive after
  // the slot is reset.
  dev->SetTexture(0, nullptr);
}
