/*
 * Hands video frames to a surface allocator and presenter supplied from outside, which do the
 * showing. AdviseSurfaceAllocator sets the pair; the presenter gives its Direct3D device and may
 * call back into AllocateSurfaceHelper while InitializeDevice runs. Render allocates when the
 * frame's size or layout changes, writes the frame into the surface and passes that to
 * PresentImage. FLock guards the fields: methods copy what they need and let it go before they
 * call InitializeDevice, TerminateDevice or PresentImage, or a callback taking it again would
 * deadlock.
 */
#include "platform/dshow/renderers/RenderlessLink.h"

#include <cstring>
#include <vector>
#include "platform/dshow/MediaGuids.h"

namespace {

D3DFORMAT surfaceFormatOf(const GUID& subtype) {
  // Direct3D takes a FourCC as a format value; a subtype without one (0) gets an RGB surface.
  const DWORD fourCC = NativeSurfaceFourCC(subtype);
  return fourCC ? D3DFORMAT(fourCC) : D3DFMT_X8R8G8B8;
}

}  // namespace

TRenderlessLink::~TRenderlessLink() { Terminate(); }

// An allocator without IVMRImagePresenter9 is accepted here, but Render then returns E_FAIL. A
// null allocator removes both.
HRESULT TRenderlessLink::AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator9* allocator) {
  ComPtr<IVMRImagePresenter9> presenter;
  if (allocator)
    allocator->QueryInterface(IVMRImagePresenter9::iid, reinterpret_cast<void**>(presenter.ReleaseAndGetAddressOf()));
  std::lock_guard<std::mutex> g(FLock);
  FUserID = dwUserID;
  FAllocator = ComPtr<IVMRSurfaceAllocator9>(allocator);
  FPresenter = presenter;
  FAllocated = false;
  return S_OK;
}

// FAllocated stays as it is, unlike in ChangeD3DDevice, so this call alone does not make Render
// allocate again.
HRESULT TRenderlessLink::SetD3DDevice(IDirect3DDevice9* device, HMONITOR) {
  std::lock_guard<std::mutex> g(FLock);
  FDevice = ComPtr<IDirect3DDevice9>(device);
  return S_OK;
}

// With FAllocated cleared, the next Render calls InitializeDevice without a TerminateDevice before
// it.
HRESULT TRenderlessLink::ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR) {
  std::lock_guard<std::mutex> g(FLock);
  FDevice = ComPtr<IDirect3DDevice9>(device);
  FAllocated = false;  // the surfaces of the old device are gone: allocate again
  return S_OK;
}

HRESULT TRenderlessLink::AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count, IDirect3DSurface9** surfaces) {
  if (!info || !count || !surfaces || *count == 0) return E_POINTER;
  ComPtr<IDirect3DDevice9> device;
  {
    std::lock_guard<std::mutex> g(FLock);
    device = FDevice;
  }
  if (!device) return E_FAIL;
  // The caller gets all the surfaces or an error: if the third fails, the first two are released
  // and set to null.
  for (DWORD i = 0; i < *count; ++i) {
    HRESULT hr;
    if (info->dwFlags & VMR9AllocFlag_TextureSurface) {
      ComPtr<IDirect3DTexture9> t;
      hr = device->CreateTexture(info->dwWidth, info->dwHeight, 1, D3DUSAGE_RENDERTARGET, info->Format, info->Pool,
                                  t.ReleaseAndGetAddressOf(), nullptr);
      // The surface keeps its texture alive, so `t` may go at the end of this block.
      if (SUCCEEDED(hr)) hr = t->GetSurfaceLevel(0, &surfaces[i]);
    } else {
      hr = device->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format, info->Pool, &surfaces[i],
                                                nullptr);
    }
    if (FAILED(hr)) {
      for (DWORD k = 0; k < i; ++k) {
        surfaces[k]->Release();
        surfaces[k] = nullptr;
      }
      return hr;
    }
  }
  return S_OK;
}

HRESULT TRenderlessLink::QueryPresenter(REFIID riid, void** ppv) {
  ComPtr<IVMRSurfaceAllocator9> allocator;
  {
    std::lock_guard<std::mutex> g(FLock);
    allocator = FAllocator;
  }
  if (!allocator) return E_NOINTERFACE;
  return allocator->QueryInterface(riid, ppv);
}

bool TRenderlessLink::HasPresenter() {
  std::lock_guard<std::mutex> g(FLock);
  return bool(FAllocator);
}

// Takes effect at the next Render, which compares it with FAllocatedRGB.
void TRenderlessLink::SetRGBTarget(bool rgb) {
  std::lock_guard<std::mutex> g(FLock);
  FRGBTarget = rgb;
}

HRESULT TRenderlessLink::Allocate(IVMRSurfaceAllocator9* allocator, DWORD_PTR user, const TVideoFrameFormat& fmt) {
  bool rgbOnly;
  {
    std::lock_guard<std::mutex> g(FLock);
    rgbOnly = FRGBTarget;
  }
  // The frame's own layout first; an RGB surface (the renderer converts) when that is refused or
  // the mixer mixes into RGB.
  for (D3DFORMAT format : {rgbOnly ? D3DFMT_X8R8G8B8 : surfaceFormatOf(fmt.subtype), D3DFMT_X8R8G8B8}) {
    VMR9AllocationInfo info{};
    info.dwFlags = VMR9AllocFlag_OffscreenSurface;
    info.dwWidth = DWORD(fmt.width);
    info.dwHeight = DWORD(fmt.height);
    info.Format = format;
    info.Pool = D3DPOOL_DEFAULT;
    info.MinBuffers = 1;
    // A zero aspect value falls back to the frame's own size: 720 x 576 without one gives 720:576,
    // that is, square pixels.
    info.szAspectRatio = SIZE{fmt.aspectX ? fmt.aspectX : fmt.width, fmt.aspectY ? fmt.aspectY : fmt.height};
    info.szNativeSize = SIZE{fmt.width, fmt.height};
    DWORD count = 1;
    if (SUCCEEDED(allocator->InitializeDevice(user, &info, &count))) {
      std::lock_guard<std::mutex> g(FLock);
      FSurfaceFormat = format;
      FAllocatedFor = fmt;
      // This is the value read at the start, not FRGBTarget as it is now: if that changed during
      // InitializeDevice, the next Render sees the difference and allocates again.
      FAllocatedRGB = rgbOnly;
      FAllocated = true;
      return S_OK;
    }
  }
  return E_FAIL;
}

// The presenter is called with no lock of the link held: it takes its own lock and calls back in.
QImage TRenderlessLink::PresentedPicture() {
  ComPtr<IDirect3DDevice9> device;
  {
    std::lock_guard<std::mutex> g(FLock);
    device = FDevice;
  }
  return LastPresentedPicture(device.Get());
}

// Returns E_FAIL without an allocator and a presenter. A frame for which the allocation, the
// surface or its lock fails is dropped with S_OK; otherwise the result is that of PresentImage.
HRESULT TRenderlessLink::Render(const TVideoFrameFormat& fmt, const std::uint8_t* data, std::size_t length,
                                REFERENCE_TIME start, REFERENCE_TIME stop) {
  ComPtr<IVMRSurfaceAllocator9> allocator;
  ComPtr<IVMRImagePresenter9> presenter;
  DWORD_PTR user;
  bool fresh, allocated;
  {
    std::lock_guard<std::mutex> g(FLock);
    allocator = FAllocator;
    presenter = FPresenter;
    user = FUserID;
    allocated = FAllocated;
    // A new aspect ratio alone does not allocate again; it reaches the presenter with each frame
    // through `info` below.
    fresh = !FAllocated || FAllocatedFor.width != fmt.width || FAllocatedFor.height != fmt.height ||
            FAllocatedFor.subtype != fmt.subtype || FAllocatedRGB != FRGBTarget;
  }
  if (!allocator || !presenter) return E_FAIL;
  if (length < fmt.FrameBytes()) return S_OK;  // a short frame is skipped
  if (fresh) {
    if (allocated) allocator->TerminateDevice(user);
    if (FAILED(Allocate(allocator.Get(), user, fmt))) return S_OK;
  }
  D3DFORMAT surfaceFormat;
  {
    // Read only now, since Allocate may just have changed it.
    std::lock_guard<std::mutex> g(FLock);
    surfaceFormat = FSurfaceFormat;
  }
  ComPtr<IDirect3DSurface9> surface;
  if (FAILED(allocator->GetSurface(user, 0, 0, surface.ReleaseAndGetAddressOf())) || !surface) return S_OK;
  D3DLOCKED_RECT r{};
  if (FAILED(surface->LockRect(&r, nullptr, 0))) return S_OK;
  const int w = fmt.width, h = fmt.height;
  WriteFrameIntoSurface(fmt, data, length, static_cast<std::uint8_t*>(r.pBits), r.Pitch,
                        surfaceFormat != D3DFMT_X8R8G8B8);
  // The lock has to end before the presenter gets the surface: Direct3D does not draw from one
  // that is still locked.
  surface->UnlockRect();
  VMR9PresentationInfo info{};
  // A plain pointer: `surface` holds the reference until PresentImage returns.
  info.lpSurf = surface.Get();
  info.rtStart = start;
  info.rtEnd = stop;
  info.szAspectRatio = SIZE{fmt.aspectX ? fmt.aspectX : w, fmt.aspectY ? fmt.aspectY : h};
  info.rcSrc = info.rcDst = RECT{0, 0, w, h};
  return presenter->PresentImage(user, &info);
}

void TRenderlessLink::StartPresenting() {
  ComPtr<IVMRImagePresenter9> presenter;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    presenter = FPresenter;
    user = FUserID;
  }
  if (presenter) presenter->StartPresenting(user);
}

void TRenderlessLink::StopPresenting() {
  ComPtr<IVMRImagePresenter9> presenter;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    presenter = FPresenter;
    user = FUserID;
  }
  if (presenter) presenter->StopPresenting(user);
}

void TRenderlessLink::Terminate() {
  ComPtr<IVMRSurfaceAllocator9> allocator;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    // Without a standing allocation the allocator is not called, so a second Terminate, such as
    // the destructor's, does nothing. FAllocator itself stays set, and a later Render allocates
    // again.
    if (FAllocated) allocator = FAllocator;
    user = FUserID;
    FAllocated = false;
  }
  if (allocator) allocator->TerminateDevice(user);
}
