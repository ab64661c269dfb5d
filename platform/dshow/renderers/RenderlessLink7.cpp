/*
 * Carries frames to an advised allocator-presenter and answers the calls it makes back.
 * AdviseSurfaceAllocator stores the presenter's interfaces; Render has Allocate obtain a surface
 * when the size or subtype changes, fills it and passes it to PresentImage. Calls coming back in
 * replace the DirectDraw object or drop the surface, and a dropped surface makes the next Render
 * allocate again. FLock guards this shared state, so methods copy the pointers they need under it
 * and release it before calling the presenter.
 */
#include "platform/dshow/renderers/RenderlessLink7.h"

#include "platform/dshow/MediaGuids.h"

TRenderlessLink7::~TRenderlessLink7() { Terminate(); }

// The presenter interface is queried before FLock is taken, because the query runs the allocator's
// code. A null allocator clears both pointers, and Render then returns E_FAIL. Dropping the
// surface makes the next frame allocate from the new allocator.
HRESULT TRenderlessLink7::AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator* allocator) {
  ComPtr<IVMRImagePresenter> presenter;
  if (allocator)
    allocator->QueryInterface(IVMRImagePresenter::iid, reinterpret_cast<void**>(presenter.ReleaseAndGetAddressOf()));
  std::lock_guard<std::mutex> g(FLock);
  FUserID = dwUserID;
  FAllocator = ComPtr<IVMRSurfaceAllocator>(allocator);
  FPresenter = presenter;
  FSurface.Reset();
  return S_OK;
}

HRESULT TRenderlessLink7::SetDDrawDevice(IDirectDraw7* directDraw, HMONITOR) {
  if (!directDraw) return E_POINTER;
  std::lock_guard<std::mutex> g(FLock);
  FDirectDraw = ComPtr<IDirectDraw7>(directDraw);
  return S_OK;
}

HRESULT TRenderlessLink7::ChangeDDrawDevice(IDirectDraw7* directDraw, HMONITOR monitor) {
  // SetDDrawDevice takes FLock itself and the mutex is not recursive, so it has to return before
  // the guard below is made.
  const HRESULT hr = SetDDrawDevice(directDraw, monitor);
  std::lock_guard<std::mutex> g(FLock);
  FSurface.Reset();  // made on the old object: allocate again
  return hr;
}

HRESULT TRenderlessLink7::RestoreDDrawSurfaces() {
  std::lock_guard<std::mutex> g(FLock);
  FSurface.Reset();
  return S_OK;
}

bool TRenderlessLink7::HasPresenter() {
  std::lock_guard<std::mutex> g(FLock);
  return bool(FAllocator);
}

HRESULT TRenderlessLink7::QueryPresenter(REFIID riid, void** ppv) {
  ComPtr<IVMRSurfaceAllocator> allocator;
  {
    std::lock_guard<std::mutex> g(FLock);
    allocator = FAllocator;
  }
  if (!allocator) return E_NOINTERFACE;
  return allocator->QueryInterface(riid, ppv);
}

HRESULT TRenderlessLink7::Allocate(IVMRSurfaceAllocator* allocator, DWORD_PTR user, const TVideoFrameFormat& fmt) {
  // The frame's own layout first; an RGB surface (the renderer converts) when that is refused.
  const DWORD native = NativeSurfaceFourCC(fmt.subtype);
  // A YUV frame gets two tries, its FourCC and then 0 for 32-bit RGB; an RGB frame has native 0
  // and stops after one. For 640x480 YV12 the first header says 12 bits and 460800 bytes, the
  // second 32 bits and 1228800 bytes.
  for (const DWORD fourCC : {native, DWORD(0)}) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = fmt.width;
    header.biHeight = fmt.height;
    header.biPlanes = 1;
    header.biBitCount = WORD(fourCC == 0 ? 32 : fmt.subtype == MEDIASUBTYPE_YUY2 ? 16 : 12);
    header.biCompression = fourCC;
    header.biSizeImage = DWORD(fmt.width) * DWORD(fmt.height) * header.biBitCount / 8;
    VMRALLOCATIONINFO info{};
    info.dwFlags = AMAP_ALLOW_SYSMEM;
    info.lpHdr = &header;
    info.szAspectRatio = SIZE{fmt.aspectX ? fmt.aspectX : fmt.width, fmt.aspectY ? fmt.aspectY : fmt.height};
    info.dwMinBuffers = info.dwMaxBuffers = 1;
    info.szNativeSize = SIZE{fmt.width, fmt.height};
    DWORD count = 1;
    ComPtr<IDirectDrawSurface7> surface;
    if (SUCCEEDED(allocator->AllocateSurface(user, &info, &count, surface.ReleaseAndGetAddressOf())) && surface) {
      // Surface, layout flag and format change together under the lock, so Render does not pair a
      // surface with the wrong layout.
      std::lock_guard<std::mutex> g(FLock);
      FSurface = surface;
      FNative = fourCC != 0;
      FAllocatedFor = fmt;
      return S_OK;
    }
    if (native == 0) break;
  }
  return E_FAIL;
}

QImage TRenderlessLink7::PresentedPicture() {
  ComPtr<IDirectDraw7> directDraw;
  {
    std::lock_guard<std::mutex> g(FLock);
    directDraw = FDirectDraw;
  }
  return LastShownPicture(directDraw.Get());
}

// The presenter is called with no lock of the link held: it takes its own lock and calls back in.
HRESULT TRenderlessLink7::Render(const TVideoFrameFormat& fmt, const std::uint8_t* data, std::size_t length,
                                 REFERENCE_TIME start, REFERENCE_TIME stop) {
  ComPtr<IVMRSurfaceAllocator> allocator;
  ComPtr<IVMRImagePresenter> presenter;
  DWORD_PTR user;
  bool fresh;
  {
    std::lock_guard<std::mutex> g(FLock);
    allocator = FAllocator;
    presenter = FPresenter;
    user = FUserID;
    // The aspect ratio is left out of the comparison, since it goes along with each PresentImage
    // call and needs no new surface.
    fresh = !FSurface || FAllocatedFor.width != fmt.width || FAllocatedFor.height != fmt.height ||
            FAllocatedFor.subtype != fmt.subtype;
  }
  if (!allocator || !presenter) return E_FAIL;
  if (length < fmt.FrameBytes()) return S_OK;  // a short frame is skipped
  if (fresh && FAILED(Allocate(allocator.Get(), user, fmt))) return S_OK;
  ComPtr<IDirectDrawSurface7> surface;
  bool native;
  {
    std::lock_guard<std::mutex> g(FLock);
    // Read again after Allocate, which may have replaced the surface; a call from the presenter
    // may also have dropped it. The local reference keeps it alive for the rest of the frame.
    surface = FSurface;
    native = FNative;
  }
  if (!surface) return S_OK;
  DDSURFACEDESC2 desc{};
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, 0))) return S_OK;
  WriteFrameIntoSurface(fmt, data, length, static_cast<std::uint8_t*>(desc.lpSurface), int(desc.lPitch), native);
  surface->Unlock(nullptr);
  allocator->PrepareSurface(user, surface.Get(), 0);
  VMRPRESENTATIONINFO info{};
  info.lpSurf = surface.Get();
  info.rtStart = start;
  info.rtEnd = stop;
  info.szAspectRatio = SIZE{fmt.aspectX ? fmt.aspectX : fmt.width, fmt.aspectY ? fmt.aspectY : fmt.height};
  info.rcSrc = info.rcDst = RECT{0, 0, fmt.width, fmt.height};
  const HRESULT hr = presenter->PresentImage(user, &info);
  // A presenter that lost its surfaces has the next frame allocated again.
  if (hr == DDERR_SURFACELOST || surface->IsLost() != S_OK) RestoreDDrawSurfaces();
  return hr;
}

void TRenderlessLink7::StartPresenting() {
  ComPtr<IVMRImagePresenter> presenter;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    presenter = FPresenter;
    user = FUserID;
  }
  if (presenter) presenter->StartPresenting(user);
}

void TRenderlessLink7::StopPresenting() {
  ComPtr<IVMRImagePresenter> presenter;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    presenter = FPresenter;
    user = FUserID;
  }
  if (presenter) presenter->StopPresenting(user);
}

void TRenderlessLink7::Terminate() {
  ComPtr<IVMRSurfaceAllocator> allocator;
  DWORD_PTR user;
  {
    std::lock_guard<std::mutex> g(FLock);
    // The allocator is picked up only while a surface is held, so a second Terminate, such as the
    // destructor's after a disconnect, does not call FreeSurface again.
    if (FSurface) allocator = FAllocator;
    user = FUserID;
    FSurface.Reset();
  }
  if (allocator) allocator->FreeSurface(user);
}
