#pragma once
// The VMR-7 in renderless mode: frames go to the advised allocator-presenter instead of the
// renderer's window. The presenter allocates a DirectDraw 7 surface for each format, the renderer
// fills it and hands it over at the sample's time.
#include <QImage>
#include <mutex>
#include "platform/com/ComPtr.h"
#include "platform/dshow/VMR7Interfaces.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"

class TRenderlessLink7 final : public IVMRSurfaceAllocatorNotify {
 public:
  explicit TRenderlessLink7(IUnknown* owner) : FOwner(owner) {}
  ~TRenderlessLink7();

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return FOwner->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return FOwner->AddRef(); }
  ULONG Release() override { return FOwner->Release(); }

  HRESULT AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator* allocator) override;
  HRESULT SetDDrawDevice(IDirectDraw7* directDraw, HMONITOR monitor) override;
  HRESULT ChangeDDrawDevice(IDirectDraw7* directDraw, HMONITOR monitor) override;
  HRESULT RestoreDDrawSurfaces() override;
  HRESULT NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT SetBorderColor(COLORREF) override { return S_OK; }

  bool HasPresenter();
  // The presenter's windowless control, which answers for the renderer in this mode.
  HRESULT QueryPresenter(REFIID riid, void** ppv);
  // One frame to the presenter: a surface (re)allocated for its format first.
  HRESULT Render(const TVideoFrameFormat& fmt, const std::uint8_t* data, std::size_t length, REFERENCE_TIME start,
                 REFERENCE_TIME stop);
  // What the presenter's DirectDraw object last showed.
  QImage PresentedPicture();
  void StartPresenting();
  void StopPresenting();
  // The presenter's surface given back (the input disconnected).
  void Terminate();

 private:
  HRESULT Allocate(IVMRSurfaceAllocator* allocator, DWORD_PTR user, const TVideoFrameFormat& fmt);

  IUnknown* FOwner;
  std::mutex FLock;  // the fields only: the presenter is never called with it held
  DWORD_PTR FUserID = 0;
  ComPtr<IVMRSurfaceAllocator> FAllocator;
  ComPtr<IVMRImagePresenter> FPresenter;
  ComPtr<IDirectDraw7> FDirectDraw;
  ComPtr<IDirectDrawSurface7> FSurface;
  bool FNative = false;  // the surface keeps the frame's own layout
  TVideoFrameFormat FAllocatedFor;
};
