/*
 * Composes video and overlay pictures on a Direct3D 9 back buffer and presents the window's part
 * of it. Frames come from the renderer, through InitializeDevice, GetSurface and PresentImage, or
 * from the video transform, through InitExternDevice, LockVideoMemory, UnlockVideoMemory and
 * UpdateScreen. Both routes end in PresentSurface, which draws the video, then the pictures, and
 * handles a change of monitor or a lost device through RecreateDevice. The caption thread fills
 * picture slots while the streaming thread draws, so both work under FObjectLock. Calls that
 * advise the renderer at construction and destruction are made outside that lock.
 */
#include "video/presenters/Allocator9.h"

#include <cstring>
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/gfx/AdapterOfWindow.h"
#include "video/presenters/PictureRows.h"

namespace {

// The field order must match D3DFVF_XYZRHW | D3DFVF_TEX1 in DrawTexture: a position with rhw, then
// one pair of texture coordinates.
struct TQuadVertex {
  float x, y, z, rhw, u, v;
};

// Tells PresentSurface whether source coordinates must be even. If the description cannot be read
// the answer is false, and the coordinates are left as they are.
bool isYuvSurface(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC d{};
  if (FAILED(surface->GetDesc(&d))) return false;
  for (const char* f : {"YV12", "NV12", "IYUV", "YUY2", "UYVY", "YVYU"})
    if (d.Format == D3DFourCC(f[0], f[1], f[2], f[3])) return true;
  return false;
}

}  // namespace

TAllocator9::TAllocator9(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs) : TBaseAllocator(hr, wnd, vsync, bs) {
  {
    TBCAutoLock l(&FObjectLock);
    // The result for the early return below, until CreateDevice supplies the real one.
    hr = E_FAIL;
    if (!IsWindow(wnd)) {
      hr = E_INVALIDARG;
      return;
    }
    FD3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    if (!FD3D) return;
    if (const auto t = PresentTargetOf(wnd)) {
      const QRect r = t->WindowRect();
      // QRect's right() and bottom() are inclusive while RECT's edges are exclusive: a window 800
      // wide starting at 0 has right() 799, and 799 + 1 gives 800.
      FWindowRect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    hr = CreateDevice();
  }
  // The renderer is told outside the object lock: its streaming thread calls in holding its own.
  if (bs) {
    IVMRSurfaceAllocatorNotify9* notify = nullptr;
    if (SUCCEEDED(bs->QueryInterface(IVMRSurfaceAllocatorNotify9::iid, reinterpret_cast<void**>(&notify))) && notify) {
      notify->AdviseSurfaceAllocator(PresenterUserID, static_cast<IVMRSurfaceAllocator9*>(this));
      AdviseNotify(notify);
      // Drops the reference from QueryInterface; AdviseNotify has taken its own.
      notify->Release();
    }
  }
}

TAllocator9::~TAllocator9() {
  IVMRSurfaceAllocatorNotify9* notify;
  {
    TBCAutoLock l(&FObjectLock);
    notify = FlpIVMRSurfAllocNotify;
    // The pointer is taken out under the lock and used after it is released, so the renderer is
    // not called with the lock held.
    FlpIVMRSurfAllocNotify = nullptr;
  }
  if (notify) {
    try {
      // The renderer must not call a freed presenter.
      notify->AdviseSurfaceAllocator(PresenterUserID, nullptr);
      notify->Release();
    } catch (...) {
    }
  }
  TBCAutoLock l(&FObjectLock);
  ReleaseSurfaces();
  FD3DDev.Reset();
  FD3D.Reset();
}

// Each cast selects the base part whose method table belongs to the requested interface; returning
// plain this would hand out the wrong table. Other interfaces are left to the base class.
HRESULT TAllocator9::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IVMRWindowlessControl9::iid) *ppv = static_cast<IVMRWindowlessControl9*>(this);
  else if (riid == IVMRImagePresenter9::iid) *ppv = static_cast<IVMRImagePresenter9*>(this);
  else if (riid == IVMRSurfaceAllocator9::iid) *ppv = static_cast<IVMRSurfaceAllocator9*>(this);
  else return TBaseAllocator::QueryInterface(riid, ppv);
  AddRef();
  return S_OK;
}

int TAllocator9::MonitorIndexOfWindow() { return AdapterOfWindow(FD3D.Get(), Fwindow); }

// Makes a windowed device on the adapter that shows the window, with a back buffer of the display
// size, so that resizing the window needs no new device. The back buffer format stays zero, which
// is D3DFMT_UNKNOWN and means the current display format.
HRESULT TAllocator9::CreateDevice() {
  FD3DDev.Reset();
  FMonitorIdx = MonitorIndexOfWindow();
  if (FAILED(FD3D->GetAdapterDisplayMode(UINT(FMonitorIdx), &Fdm))) Fdm = {};
  FRefreshRate = int(Fdm.RefreshRate);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = Fdm.Width;
  pp.BackBufferHeight = Fdm.Height;
  // PresentSurface passes rectangles to Present, which is allowed only with the copying swap
  // effect.
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = Fwindow;
  pp.Windowed = TRUE;
  // The back buffer can be locked only with the first flag, and PresentSurface does so when
  // FVMRSyncFix is on.
  pp.Flags = FVMRSyncFix ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : D3DPRESENTFLAG_VIDEO;
  pp.PresentationInterval = 1;
  const HRESULT hr = FD3D->CreateDevice(UINT(FMonitorIdx), D3DDEVTYPE_HAL, Fwindow,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                                        FD3DDev.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) {
    Fdevcaps = {};
    FD3DDev->GetDeviceCaps(&Fdevcaps);
    const DWORD linear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // Linear is chosen only if the device can both shrink and enlarge with it in StretchRect. One
    // of the two bits alone gives D3DTEXF_NONE.
    FFilter = (Fdevcaps.StretchRectFilterCaps & linear) == linear ? D3DTEXF_LINEAR : D3DTEXF_NONE;
  }
  return hr;
}

// Switches to a device lent by someone else. CreateDevice runs first for its side effects on the
// adapter, mode and filter fields, and the device it makes is then replaced by the lent one.
// Fdevcaps is read again from the lent device, while FFilter keeps the value found by
// CreateDevice.
void TAllocator9::AdoptDevice(IDirect3DDevice9* dev) {
  IDirect3D9* d3d = nullptr;
  // GetDirect3D returns a counted reference, and Attach takes it over without adding another.
  if (SUCCEEDED(dev->GetDirect3D(&d3d)) && d3d) FD3D.Attach(d3d);
  CreateDevice();  // adapter, display mode, refresh rate and filter caps of this window
  FD3DDev = ComPtr<IDirect3DDevice9>(dev);
  Fdevcaps = {};
  dev->GetDeviceCaps(&Fdevcaps);
}

// Surfaces and pictures.

void TAllocator9::DropPictureTextures() {
  // A picture locked for the caption thread stays alive until it is unlocked: that thread writes
  // into its memory, and its unlock then finds no video texture to update.
  for (auto* set : {&FSubVidTexture, &FSubOffTexture, &FMsgVidTexture, &FMsgOffTexture})
    for (auto& t : *set) t.Reset();
  FAltVidTexture.Reset();
  FAltOffTexture.Reset();
  FRestoreSubTexture = FRestoreMsgTexture = FRestoreAltTexture = true;
}

// Frees what belongs to the current device except pictures still locked. The restore flags need
// not be raised here, since EnsureTextures also rebuilds a slot whose textures are null.
void TAllocator9::ReleaseSurfaces() {
  Fsurfaces.clear();
  for (auto& s : FVideoSurface) s.Reset();
  for (auto& t : FVideoTexture) t.Reset();
  ReleaseShaders();
  // Locked pictures stay until their unlock, as in DropPictureTextures.
  for (auto* set : {&FSubVidTexture, &FSubOffTexture, &FMsgVidTexture, &FMsgOffTexture})
    for (auto& t : *set) t.Reset();
  FAltVidTexture.Reset();
  FAltOffTexture.Reset();
}

// Leaves a slot with both textures or with neither, so callers need to test just the result. The
// restore flag is shared by three slots and cleared by the first one rebuilt; the others are still
// rebuilt because DropPictureTextures has emptied them. LoadDIB calls this with the lock held, so
// the lock must be re-entrant.
bool TAllocator9::EnsureTextures(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off, bool& restore) {
  TBCAutoLock l(&FObjectLock);
  if (vid && off && !restore) return true;
  restore = false;
  vid.Reset();
  off.Reset();
  if (!FD3DDev) return false;
  if (FAILED(FD3DDev->CreateTexture(Fdm.Width, Fdm.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    vid.ReleaseAndGetAddressOf(), nullptr)) ||
      FAILED(FD3DDev->CreateTexture(Fdm.Width, Fdm.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                    off.ReleaseAndGetAddressOf(), nullptr))) {
    vid.Reset();
    off.Reset();
    return false;
  }
  return true;
}

void TAllocator9::LoadDIB(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off, bool& restore, RECT& src,
                          RECT& dst, const TFastDIB* dib, const RECT& where) {
  // The caption thread loads pictures while the streaming thread draws them.
  TBCAutoLock l(&FObjectLock);
  // Lets UpdateScreen redraw at once instead of waiting out its interval. It is set for hiding a
  // picture too, since that also changes the frame.
  FPicturesChanged = true;
  if (!dib) {
    src = dst = kNoPicture;  // hides the slot
    return;
  }
  // On failure the rectangles keep their old values.
  if (!EnsureTextures(vid, off, restore)) return;
  D3DLOCKED_RECT r{};
  if (FAILED(off->LockRect(0, &r, nullptr, 0))) return;
  WritePictureRows(r.pBits, r.Pitch, Fdm.Height, dib);
  off->UnlockRect(0);
  FD3DDev->UpdateTexture(off.Get(), vid.Get());
  src = PictureSourceOf(dib);
  dst = where;
}

void* TAllocator9::LockPicture(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off,
                               ComPtr<IDirect3DTexture9>& locked, bool& restore, int& pitch) {
  pitch = 0;
  if (!EnsureTextures(vid, off, restore)) return nullptr;
  TBCAutoLock l(&FObjectLock);
  // The lock was free for a moment after EnsureTextures, and another thread may have dropped the
  // textures in between.
  if (!off) return nullptr;
  // An extra reference, so the memory stays valid for the writing thread even if the slot is
  // emptied before UnlockPicture.
  locked = off;
  D3DLOCKED_RECT r{};
  if (FAILED(locked->LockRect(0, &r, nullptr, 0))) {
    locked.Reset();
    return nullptr;
  }
  WritePictureRows(r.pBits, r.Pitch, Fdm.Height, nullptr);
  pitch = r.Pitch;
  return r.pBits;
}

void TAllocator9::UnlockPicture(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& locked, RECT& src,
                                RECT& dst, const TFastDIB* dib, const RECT& where) {
  TBCAutoLock l(&FObjectLock);
  // Covers an unlock after a failed lock and a second unlock in a row; neither changes the slot.
  if (!locked) return;
  FPicturesChanged = true;
  locked->UnlockRect(0);
  // The video texture may have been dropped since the lock. Uploading comes after UnlockRect
  // because a locked source cannot be copied.
  if (vid && FD3DDev) FD3DDev->UpdateTexture(locked.Get(), vid.Get());
  src = dib ? PictureSourceOf(dib) : kNoPicture;
  dst = dib ? where : kNoPicture;
  locked.Reset();
}

void TAllocator9::LoadSubDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  LoadDIB(FSubVidTexture[i], FSubOffTexture[i], FRestoreSubTexture, FSubSrc[i], FSubDst[i], dib, dst);
}
void TAllocator9::LoadMsgDIB(int i, const TFastDIB* dib, const RECT& dst) {
  if (i < 0 || i > 2) return;
  LoadDIB(FMsgVidTexture[i], FMsgOffTexture[i], FRestoreMsgTexture, FMsgSrc[i], FMsgDst[i], dib, dst);
}
void* TAllocator9::LockSubMemory(int i, int& pitch) {
  pitch = 0;
  if (i < 0 || i > 2) return nullptr;
  return LockPicture(FSubVidTexture[i], FSubOffTexture[i], FSubLockTexture[i], FRestoreSubTexture, pitch);
}
void* TAllocator9::LockMsgMemory(int i, int& pitch) {
  pitch = 0;
  if (i < 0 || i > 2) return nullptr;
  return LockPicture(FMsgVidTexture[i], FMsgOffTexture[i], FMsgLockTexture[i], FRestoreMsgTexture, pitch);
}
void TAllocator9::UnlockSubMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i >= 0 && i <= 2) UnlockPicture(FSubVidTexture[i], FSubLockTexture[i], FSubSrc[i], FSubDst[i], dib, dst);
}
void TAllocator9::UnlockMsgMemory(int i, const TFastDIB* dib, const RECT& dst) {
  if (i >= 0 && i <= 2) UnlockPicture(FMsgVidTexture[i], FMsgLockTexture[i], FMsgSrc[i], FMsgDst[i], dib, dst);
}
// False until the first load or lock has made both textures, and again after they are dropped.
bool TAllocator9::IsSubAble(int i) { return i >= 0 && i <= 2 && FSubVidTexture[i] && FSubOffTexture[i]; }
bool TAllocator9::IsMsgAble(int i) { return i >= 0 && i <= 2 && FMsgVidTexture[i] && FMsgOffTexture[i]; }

// The alternative image of IVMRImageProcessor.

HRESULT TAllocator9::AltNeedFullUpdate() { return !FAltVidTexture || FRestoreAltTexture ? S_OK : E_FAIL; }

HRESULT TAllocator9::AltGetScreenSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  *width = LONG(Fdm.Width);
  *height = LONG(Fdm.Height);
  return S_OK;
}

// The rectangle is ignored and the whole level is locked. It stays locked until AltUnlockBuffer,
// which also uploads it.
HRESULT TAllocator9::AltLockBuffer(RECT*, void** buffer, LONG* pitch) {
  if (!buffer || !pitch) return E_POINTER;
  if (!EnsureTextures(FAltVidTexture, FAltOffTexture, FRestoreAltTexture)) return E_FAIL;
  D3DLOCKED_RECT r{};
  if (FAILED(FAltOffTexture->LockRect(0, &r, nullptr, 0))) return E_FAIL;
  *buffer = r.pBits;
  *pitch = r.Pitch / 4;
  return S_OK;
}

HRESULT TAllocator9::AltUnlockBuffer(LONG alpha, RECT* src, RECT* dst) {
  TBCAutoLock l(&FObjectLock);
  // Textures dropped since AltLockBuffer leave nothing to unlock, and the former alpha and
  // rectangles stay.
  if (!FAltOffTexture || !FAltVidTexture) return E_FAIL;
  FAltOffTexture->UnlockRect(0);
  FD3DDev->UpdateTexture(FAltOffTexture.Get(), FAltVidTexture.Get());
  FPicturesChanged = true;
  FAltAlphaValue = alpha;
  // A missing rectangle is stored as kNoPicture instead of standing for the whole image.
  FAltSrc = src ? *src : kNoPicture;
  FAltDst = dst ? *dst : kNoPicture;
  return S_OK;
}

// The external device.

void TAllocator9::ClearExternSurface() {
  IDirect3DSurface9* s = FVideoSurface[std::size_t(FCurPicture)].Get();
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT r{};
  if (!s || FAILED(s->GetDesc(&desc)) || FAILED(s->LockRect(&r, nullptr, 0))) return;
  auto* p = static_cast<std::uint8_t*>(r.pBits);
  // The pitch can exceed the width, so sizes are counted from it. In the planar formats the chroma
  // follows with half as many bytes: a pitch of 768 and 480 rows give 368640 bytes of luma and
  // 184320 of chroma. Chroma is set to 128, its neutral value, since zero would show as green.
  const std::size_t luma = std::size_t(r.Pitch) * desc.Height;
  switch (FPixelformat) {
    case d3pfYV12: case d3pfNV12: case d3pfIYUV:
      std::memset(p, 0, luma);
      std::memset(p + luma, 128, luma / 2);
      break;
    case d3pfYUY2: case d3pfUYVY: case d3pfYVYU: {
      // Black as packed pairs; the byte order of each layout comes from the same word.
      const std::uint32_t black = FPixelformat == d3pfUYVY ? 0x10801080u : 0x80108010u;
      auto* w = reinterpret_cast<std::uint32_t*>(p);
      std::fill(w, w + luma / 4, black);
      break;
    }
    default: std::memset(p, 0, luma); break;
  }
  s->UnlockRect();
  // From here UpdateScreen may present the black surface before the first real frame arrives.
  FIsVideoReceive = true;
}

bool TAllocator9::InitExternDevice(int width, int height, bool yv12, bool nv12, bool iyuv, bool yuy2, bool uyvy,
                                   bool yvyu) {
  TBCAutoLock l(&FObjectLock);
  // Remembered so that the same request can be repeated after the device is made anew.
  FYV12 = yv12, FNV12 = nv12, FIYUV = iyuv, FYUY2 = yuy2, FUYVY = uyvy, FYVYU = yvyu;
  FInitExtDevice = true;
  FVideoWidth = width;
  FVideoHeight = height;
  FVideoSurface[std::size_t(FCurPicture)].Reset();
  FExternBPP = 1;
  if (!FD3DDev) return false;
  // Formats in order of preference. A YUV format is tried only if the caller's flag allows it; the
  // RGB ones are always tried. The first one the device can create wins and sets FPixelformat and
  // FExternBPP. For the planar formats bpp is 1, the bytes of one luma sample.
  const struct {
    bool tried;
    D3DFORMAT format;
    int bpp;
    TD3PixelFormat pf;
  } order[] = {{yv12, D3DFourCC('Y', 'V', '1', '2'), 1, d3pfYV12}, {nv12, D3DFourCC('N', 'V', '1', '2'), 1, d3pfNV12},
               {iyuv, D3DFourCC('I', 'Y', 'U', 'V'), 1, d3pfIYUV}, {yuy2, D3DFourCC('Y', 'U', 'Y', '2'), 2, d3pfYUY2},
               {uyvy, D3DFourCC('U', 'Y', 'V', 'Y'), 2, d3pfUYVY}, {yvyu, D3DFourCC('Y', 'V', 'Y', 'U'), 2, d3pfYVYU},
               {true, D3DFMT_X8R8G8B8, 4, d3pfRGB32},              {true, D3DFMT_A8R8G8B8, 4, d3pfRGB32},
               {true, D3DFMT_R8G8B8, 3, d3pfRGB24},                {true, D3DFMT_R5G6B5, 2, d3pfRGB565},
               {true, D3DFMT_X1R5G5B5, 2, d3pfRGB555}};
  for (const auto& o : order) {
    if (!o.tried) continue;
    if (SUCCEEDED(FD3DDev->CreateOffscreenPlainSurface(UINT(width), UINT(height), o.format, D3DPOOL_DEFAULT,
                                                      FVideoSurface[std::size_t(FCurPicture)].ReleaseAndGetAddressOf(),
                                                      nullptr))) {
      FExternBPP = o.bpp;
      FPixelformat = o.pf;
      ClearExternSurface();
      return true;
    }
  }
  return false;
}

void TAllocator9::LockVideoMemory(void*& memory, std::int32_t& stride) {
  memory = nullptr;
  stride = 0;
  // Raised before the lock is attempted and left raised if it fails, so UnlockVideoMemory must be
  // called in either case.
  FVideoLocking = true;
  IDirect3DSurface9* s = FVideoSurface[std::size_t(FCurPicture)].Get();
  D3DLOCKED_RECT r{};
  if (!s || FAILED(s->LockRect(&r, nullptr, 0))) return;
  memory = r.pBits;
  // The stride is in pixels: a YUY2 surface with a pitch of 1440 bytes gives 1440 / 2 = 720. The
  // lower bound of 1 rules out a division by zero.
  stride = r.Pitch / std::max(1, FExternBPP);
}

void TAllocator9::UnlockVideoMemory() {
  if (IDirect3DSurface9* s = FVideoSurface[std::size_t(FCurPicture)].Get()) {
    FIsVideoReceive = true;
    s->UnlockRect();
  }
  // Lowered after UnlockRect, so an UpdateScreen arriving while the surface is locked returns
  // without drawing.
  FVideoLocking = false;
}

void TAllocator9::UpdateScreen() {
  if (!FIsVideoReceive || FVideoLocking) return;
  // An external device has no renderer to supply a new surface, so a change of monitor is handled
  // here: new device, new surface, and no drawing in this call. With a renderer, repaints are
  // limited instead: with no picture changed, a call 40 ticks after the last frame does nothing,
  // and one after 61 presents again.
  if (FInitExtDevice) {
    if (MonitorIndexOfWindow() != FMonitorIdx) {
      {
        TBCAutoLock l(&FObjectLock);
        RecreateDevice();
      }
      InitExternDevice(FVideoWidth, FVideoHeight, FYV12, FNV12, FIYUV, FYUY2, FUYVY, FYVYU);
      return;
    }
  } else if (!FPicturesChanged && PresenterTickCount() - FVideoDrawTick <= 60) {
    // Nothing changed since the frame just presented.
    return;
  }
  TBCAutoLock l(&FObjectLock);
  PresentSurface(FVideoSurface[std::size_t(FCurPicture)].Get());
}

// Surfaces of the renderer uses and the device.

HRESULT TAllocator9::CreateVideoSurfaces() {
  // Type 0 shows the renderer's own surfaces, so it needs none here.
  if (FRenderType < 1) return S_OK;
  for (auto& s : FVideoSurface) s.Reset();
  for (auto& t : FVideoTexture) t.Reset();
  const std::size_t slot = std::size_t(FCurPicture);
  HRESULT hr;
  if (FRenderType == 1) {
    hr = FD3DDev->CreateOffscreenPlainSurface(UINT(FVideoWidth), UINT(FVideoHeight),
                                              FTextureType ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              FVideoSurface[slot].ReleaseAndGetAddressOf(), nullptr);
  } else {
    hr = FD3DDev->CreateTexture(UINT(FVideoWidth), UINT(FVideoHeight), 1, D3DUSAGE_RENDERTARGET,
                                FTextureType ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                FVideoTexture[slot].ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = FVideoTexture[slot]->GetSurfaceLevel(0, FVideoSurface[slot].ReleaseAndGetAddressOf());
    // Type 2 keeps just the surface. With no texture in the slot, PresentSurface copies it by
    // StretchRect instead of drawing it through the shaders.
    if (FRenderType == 2) FVideoTexture[slot].Reset();
  }
  if (FAILED(hr)) return hr;
  BuildStereoShader();
  ComPtr<IDirect3DSurface9> bb;
  FD3DDev->SetRenderTarget(0, FVideoSurface[slot].Get());
  // A new render target has undefined contents, so it is cleared to opaque black. The back buffer
  // is then made the target again.
  FD3DDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  if (SUCCEEDED(FD3DDev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.ReleaseAndGetAddressOf())))
    FD3DDev->SetRenderTarget(0, bb.Get());
  return S_OK;
}

// Callers hold FObjectLock. Pictures and surfaces go before the device because default-pool
// resources belong to it. The renderer is told of the new device only when both the device and its
// surfaces were made. An external device's surface is not remade here; callers follow up with
// InitExternDevice.
void TAllocator9::RecreateDevice() {
  for (auto& r : FSubSrc) r = kNoPicture;
  for (auto& r : FSubDst) r = kNoPicture;
  DropPictureTextures();
  ReleaseSurfaces();
  if (SUCCEEDED(CreateDevice()) && SUCCEEDED(CreateVideoSurfaces()) && FlpIVMRSurfAllocNotify)
    FlpIVMRSurfAllocNotify->ChangeD3DDevice(FD3DDev.Get(), FD3D->GetAdapterMonitor(UINT(FMonitorIdx)));
}

// IVMRSurfaceAllocator9.

HRESULT TAllocator9::InitializeDevice(DWORD_PTR, VMR9AllocationInfo* info, DWORD* count) {
  TBCAutoLock l(&FObjectLock);
  if (!count || !info || *count == 0) return E_POINTER;
  if (!FlpIVMRSurfAllocNotify) return E_FAIL;
  if (FForceUseRGB && info->Format != D3DFMT_A8R8G8B8 && info->Format != D3DFMT_X8R8G8B8) return E_FAIL;
  ReleaseSurfaces();
  Fsurfaces.resize(*count);
  // A texture surface lets PresentImage obtain the texture through GetContainer and draw it
  // without a copy.
  if (info->dwFlags & VMR9AllocFlag_3DRenderTarget) info->dwFlags |= VMR9AllocFlag_TextureSurface;
  std::vector<IDirect3DSurface9*> raw(*count, nullptr);
  HRESULT hr = FlpIVMRSurfAllocNotify->AllocateSurfaceHelper(info, count, raw.data());
  Fsurfaces.assign(raw.size(), {});
  // Done before the result is checked, so that surfaces handed out by a call that then failed are
  // released as well. Attach takes over the references the helper returned.
  for (std::size_t i = 0; i < raw.size(); ++i) Fsurfaces[i].Attach(raw[i]);
  if (FAILED(hr)) {
    ReleaseSurfaces();
    return hr;
  }
  FVideoWidth = LONG(info->dwWidth);
  FVideoHeight = LONG(info->dwHeight);
  FAspectRatio = info->szAspectRatio;
  hr = CreateVideoSurfaces();
  if (FAILED(hr)) return hr;
  IDirect3DSurface9* own = FVideoSurface[std::size_t(FCurPicture)].Get();
  if (own && !(info->dwFlags & VMR9AllocFlag_TextureSurface) && !Fsurfaces.empty()) {
    // A trial copy: PresentImage will need the same conversion for each such frame, so a device
    // that cannot do it is found out here, while the format can still be refused.
    if (FAILED(FD3DDev->StretchRect(Fsurfaces[0].Get(), nullptr, own, nullptr, D3DTEXF_NONE))) {
      ReleaseSurfaces();
      return E_FAIL;
    }
  }
  return S_OK;
}

HRESULT TAllocator9::TerminateDevice(DWORD_PTR) {
  TBCAutoLock l(&FObjectLock);
  ReleaseSurfaces();
  return S_OK;
}

HRESULT TAllocator9::GetSurface(DWORD_PTR, DWORD index, DWORD, IDirect3DSurface9** out) {
  if (!out) return E_POINTER;
  TBCAutoLock l(&FObjectLock);
  // An index past the allocated surfaces is refused. The surface handed out below carries a
  // reference that the caller must release.
  if (index >= Fsurfaces.size()) return E_FAIL;
  *out = Fsurfaces[index].Get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT TAllocator9::AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) {
  HMONITOR monitor;
  {
    TBCAutoLock l(&FObjectLock);
    // The new pointer gains its reference before the old one loses its own, so advising the same
    // object twice cannot destroy it in between.
    if (notify) notify->AddRef();
    if (FlpIVMRSurfAllocNotify) FlpIVMRSurfAllocNotify->Release();
    FlpIVMRSurfAllocNotify = notify;
    monitor = FD3D ? FD3D->GetAdapterMonitor(UINT(FMonitorIdx)) : nullptr;
  }
  // Called after the lock is released, because the renderer may hold its own lock while calling in
  // here. A null notify just ends the connection.
  return notify ? notify->SetD3DDevice(FD3DDev.Get(), monitor) : S_OK;
}

// IVMRImagePresenter9.

HRESULT TAllocator9::StartPresenting(DWORD_PTR) { return FD3DDev ? S_OK : E_FAIL; }
HRESULT TAllocator9::StopPresenting(DWORD_PTR) { return S_OK; }

HRESULT TAllocator9::PresentImage(DWORD_PTR, VMR9PresentationInfo* info) {
  if (!FlpIVMRSurfAllocNotify) return E_FAIL;
  if (!info || !info->lpSurf) return E_POINTER;
  // The parent is told only when the ratio changes, not on each frame.
  if (info->szAspectRatio.cx != FAspectRatio.cx || info->szAspectRatio.cy != FAspectRatio.cy) {
    FAspectRatio = info->szAspectRatio;
    PostToParent(MsgPresenterAspect, WPARAM(FAspectRatio.cx), LPARAM(FAspectRatio.cy));
  }
  TBCAutoLock l(&FObjectLock);
  const std::size_t slot = std::size_t(FCurPicture);
  if (FRenderType == 0) {
    FVideoSurface[slot] = ComPtr<IDirect3DSurface9>(info->lpSurf);
  } else {
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(info->lpSurf->GetContainer(IDirect3DTexture9::iid, reinterpret_cast<void**>(&texture))) && texture) {
      FVideoSurface[slot] = ComPtr<IDirect3DSurface9>(info->lpSurf);
      // GetContainer returned a counted reference, which the slot now owns. A surface that is not
      // part of a texture is copied into the presenter's own one below; without one,
      // PresentSurface gets null and returns E_POINTER.
      FVideoTexture[slot].Attach(texture);
    } else if (FVideoSurface[slot]) {
      FD3DDev->StretchRect(info->lpSurf, nullptr, FVideoSurface[slot].Get(), nullptr, D3DTEXF_NONE);
    }
  }
  return PresentSurface(FVideoSurface[slot].Get());
}

// IVMRWindowlessControl9.

HRESULT TAllocator9::GetNativeVideoSize(LONG* w, LONG* h, LONG* arw, LONG* arh) {
  if (w) *w = FVideoWidth;
  if (h) *h = FVideoHeight;
  if (arw) *arw = FAspectRatio.cx;
  if (arh) *arh = FAspectRatio.cy;
  return S_OK;
}

HRESULT TAllocator9::GetVideoPosition(RECT* src, RECT* dst) {
  if (src) *src = RECT{0, 0, FVideoWidth, FVideoHeight};
  // Until a destination is set, the last known window rectangle is reported.
  if (dst) *dst = FDstRect.right != 0 && FDstRect.bottom != 0 ? FDstRect : FWindowRect;
  return S_OK;
}

HRESULT TAllocator9::GetAspectRatioMode(DWORD* mode) {
  if (mode) *mode = 0;
  return S_OK;
}

HRESULT TAllocator9::GetBorderColor(COLORREF* c) {
  if (c) *c = 0;
  return S_OK;
}

// Composition.

void TAllocator9::ClipToSurface(UINT W, UINT H, RECT& s, RECT& d) {
  // Cuts the destination to the surface and trims the source in proportion, so the scale stays the
  // same. The sizes are taken once, before any trimming. With a source 0 to 720, a destination
  // -100 to 1100 and W = 1000, each side loses 720 * 100 / 1200 = 60, leaving source 60 to 660 and
  // destination 0 to 1000.
  const LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
  if (!(d.left < LONG(W) && d.right >= 0 && d.top < LONG(H) && d.bottom >= 0 && sw > 0 && sh > 0 && dw > 0 && dh > 0)) {
    s = d = kNoPicture;
    return;
  }
  if (d.right > LONG(W)) {
    // Computed in 64 bits because the product of two large lengths can exceed a LONG.
    s.right -= LONG(std::int64_t(sw) * (d.right - LONG(W)) / dw);
    d.right = LONG(W);
  }
  if (d.bottom > LONG(H)) {
    s.bottom -= LONG(std::int64_t(sh) * (d.bottom - LONG(H)) / dh);
    d.bottom = LONG(H);
  }
  if (d.left < 0) {
    s.left += LONG(std::int64_t(sw) * -d.left / dw);
    d.left = 0;
  }
  if (d.top < 0) {
    s.top += LONG(std::int64_t(sh) * -d.top / dh);
    d.top = 0;
  }
}

// Draws one textured rectangle. Mode 0 puts the texture unscaled at the top left; other modes use
// the destination. Video always shows the whole texture and ignores the source rectangle. A
// picture covers part of a screen-sized texture, so its source is turned into fractions: 960 of
// 1920 gives 0.5.
void TAllocator9::DrawTexture(const RECT& source, const RECT& destination, LONG alpha, int mode,
                              D3DTEXTUREFILTERTYPE filter, bool blend, bool video, IDirect3DTexture9* texture) {
  D3DSURFACE_DESC desc{};
  if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || !desc.Width || !desc.Height) return;
  float x0, y0, x1, y1, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (mode == 0) {
    x0 = 0, y0 = 0, x1 = float(desc.Width), y1 = float(desc.Height);
  } else {
    x0 = float(destination.left), y0 = float(destination.top), x1 = float(destination.right),
    y1 = float(destination.bottom);
    if (!video) {
      u0 = float(source.left) / desc.Width, v0 = float(source.top) / desc.Height;
      u1 = float(source.right) / desc.Width, v1 = float(source.bottom) / desc.Height;
    }
  }
  // Pixel centres of this device are at +0.5 already: no half-texel shift for the video.
  const TQuadVertex quad[4] = {{x0, y0, 0.5f, 2.0f, u0, v0}, {x1, y0, 0.5f, 2.0f, u1, v0},
                               {x1, y1, 0.5f, 2.0f, u1, v1}, {x0, y1, 0.5f, 2.0f, u0, v1}};
  IDirect3DDevice9* dev = FD3DDev.Get();
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  const D3DTEXTUREFILTERTYPE f = video ? filter : CaptionVMRBiLiner2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  // The device keeps states between draws, and the pictures of the last frame left blending on, so
  // each state that could hide or mix the video is set again.
  if (video) {
    dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  } else {
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (!blend) {
      // The result is source + destination * source alpha. The texture's alpha therefore says how
      // much of the background remains: 0 covers it and 255 leaves it whole, with the picture's
      // colour added.
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
      dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      // Copies the alpha into all four bytes: 128 becomes 0x80808080. It multiplies the texture's
      // alpha, so at 128 the image adds about half its colour to what is already there.
      dev->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(alpha & 0xFF) * 0x01010101u);
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
  }
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  for (DWORD s : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) dev->SetSamplerState(0, s, f);
  // Clamping keeps linear filtering at the border from mixing in texels of the opposite edge.
  dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  dev->SetTexture(0, texture);
  dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  if (SUCCEEDED(dev->BeginScene())) {
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TQuadVertex));
    dev->EndScene();
  }
  // A bound texture is referenced by the device and would outlive its slot. Clearing the pixel
  // shader as well returns later draws to the fixed stages.
  dev->SetTexture(0, nullptr);
  dev->SetPixelShader(nullptr);
}

void TAllocator9::DrawPictures(bool topFirst) {
  // The presenter's own frames draw 2, 1, 0 (index 0 on top); a lent device draws 0, 1, 2.
  for (int k = 0; k < 3; ++k) {
    // With topFirst false, k = 0, 1, 2 gives i = 2, 1, 0. Within an index the message picture is
    // drawn over the sub picture.
    const int i = topFirst ? k : 2 - k;
    if (IsPictureRectSet(FSubSrc[i]) && IsPictureRectSet(FSubDst[i]))
      DrawTexture(FSubSrc[i], FSubDst[i], 255, 1, D3DTEXF_LINEAR, false, false, FSubVidTexture[i].Get());
    if (IsPictureRectSet(FMsgSrc[i]) && IsPictureRectSet(FMsgDst[i]))
      DrawTexture(FMsgSrc[i], FMsgDst[i], 255, 1, D3DTEXF_LINEAR, false, false, FMsgVidTexture[i].Get());
  }
  if (TPresenterFrameHook hook = PresenterFrameHook.load()) {
    hook(static_cast<IVMRImageProcessor*>(this));
    // Tested after the hook, which may have just made or changed the image through the Alt calls.
    if (FAltVidTexture && FAltAlphaValue > 0)
      DrawTexture(FAltSrc, FAltDst, FAltAlphaValue, 1, D3DTEXF_LINEAR, true, false, FAltVidTexture.Get());
  }
}

// Draws and presents one frame; the callers hold FObjectLock. A change of monitor, a parked video
// and a lost device all return S_OK without a new frame on screen, so success does not prove that
// something was shown.
HRESULT TAllocator9::PresentSurface(IDirect3DSurface9* surface) {
  if (FReInitPixelShader) {
    PostToParent(MsgPixelShadersLost, 0, 0);
    // Lowered after one message, so the parent is not told again on each frame.
    FReInitPixelShader = false;
  }
  if (MonitorIndexOfWindow() != FMonitorIdx) {
    RecreateDevice();
    return S_OK;
  }
  FIsVideoReceive = true;
  if (!surface || !FD3DDev) return E_POINTER;
  RECT src{0, 0, FVideoWidth, FVideoHeight};
  const RECT client = ClientRect();
  FWindowRect = client;
  RECT dst = FDstRect.right != 0 ? FDstRect : client;
  // A video parked off screen (its destination's left edge at -10000) or a window shrunk to nothing.
  if (client.bottom < 2 || (FDstRect.right != 0 && FDstRect.left < -9999)) return S_OK;
  const D3DTEXTUREFILTERTYPE filter = VMR9ResizerMode != 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  ComPtr<IDirect3DSurface9> bb;
  if (FAILED(FD3DDev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.ReleaseAndGetAddressOf()))) return E_FAIL;
  FD3DDev->SetRenderTarget(0, bb.Get());
  // Only what is presented: a back buffer of the screen's size takes memory where it is written.
  const RECT area{0, 0, client.right, client.bottom};
  FD3DDev->Clear(1, &area, D3DCLEAR_TARGET, 0xFF000000u | FBoderColor, 1, 0);
  IDirect3DTexture9* texture = FVideoTexture[std::size_t(FCurPicture)].Get();
  if (FRenderType == 0 || !texture) {
    D3DSURFACE_DESC bd{};
    bb->GetDesc(&bd);
    // StretchRect rejects rectangles that reach outside a surface, so the clipping comes first. It
    // changes dst, which is used again when the presented area is reported.
    ClipToSurface(bd.Width, bd.Height, src, dst);
    // YUV surfaces want even coordinates; an RGB one (an odd-sized picture's) keeps its last column and row.
    if (isYuvSurface(surface)) src.left &= ~1, src.top &= ~1, src.right &= ~1, src.bottom &= ~1;
    // Nothing is left to copy if the video lies outside the surface; the border colour and the
    // pictures are still presented.
    if (src.right > src.left && src.bottom > src.top) {
      const HRESULT hr = FD3DDev->StretchRect(surface, &src, bb.Get(), &dst, filter);
      if (FAILED(hr) && FRenderType != 0) return hr;
    }
  } else {
    const HRESULT hr = DrawVideoThroughShaders(texture, src, dst, filter);
    if (FAILED(hr)) return hr;
  }
  DrawPictures(false);
  if (FVMRSyncFix) {
    D3DLOCKED_RECT r{};
    // Locking waits until the device has finished drawing, so Present is not queued behind
    // unfinished work.
    if (SUCCEEDED(bb->LockRect(&r, nullptr, 0))) bb->UnlockRect();
  }
  SetPresentedVideoArea(FD3DDev.Get(), dst);
  // Source and destination have the same size, so the window's part of the back buffer is copied
  // without scaling.
  const HRESULT hr = FD3DDev->Present(&area, &client, 0, nullptr);
  if (SUCCEEDED(hr)) ++FFramesDrawn;
  if (hr == D3DERR_DEVICELOST) {
    // A lost device can be replaced only once it reports that it is ready for a reset. Until then
    // the frame is dropped, and a later call checks again.
    if (FD3DDev->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
      RecreateDevice();
      // The external device's surface went with the old device: the next frame needs a new one.
      if (FInitExtDevice) InitExternDevice(FVideoWidth, FVideoHeight, FYV12, FNV12, FIYUV, FYUY2, FUYVY, FYVYU);
    }
    return S_OK;
  }
  FGotImage = true;
  FPicturesChanged = false;
  // UpdateScreen measures its interval from here.
  FVideoDrawTick = PresenterTickCount();
  ++FTotalFrameDrawn;
  return S_OK;
}
