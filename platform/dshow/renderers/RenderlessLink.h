#pragma once
// The VMR-9 in renderless mode: frames go to the advised allocator-presenter instead of the
// renderer's window. The renderer fills a surface the presenter allocated (through the helper
// here, on the presenter's device) and hands it over at the sample's time.
#include <QImage>
#include <mutex>
#include "platform/com/ComPtr.h"
#include "platform/dshow/VMR9Interfaces.h"
#include "platform/dshow/renderers/VideoFrameFormat.h"

class TRenderlessLink final : public IVMRSurfaceAllocatorNotify9 {
 public:
  explicit TRenderlessLink(IUnknown* owner) : FOwner(owner) {}
  ~TRenderlessLink();

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return FOwner->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return FOwner->AddRef(); }
  ULONG Release() override { return FOwner->Release(); }

  HRESULT AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator9* allocator) override;
  HRESULT SetD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override;
  HRESULT ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override;
  HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* count, IDirect3DSurface9** surfaces) override;
  HRESULT NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

  bool HasPresenter();
  // The presenter's windowless control, which answers for the renderer in this mode.
  HRESULT QueryPresenter(REFIID riid, void** ppv);
  // One frame to the presenter: surfaces (re)made for its format first.
  HRESULT Render(const TVideoFrameFormat& fmt, const std::uint8_t* data, std::size_t length, REFERENCE_TIME start,
                 REFERENCE_TIME stop);
  // What the presenter's device last showed.
  QImage PresentedPicture();
  void StartPresenting();
  void StopPresenting();
  // The presenter's surfaces given back (the input disconnected).
  void Terminate();
  // RGB surfaces only (the mixer's RGB target); the next frame makes the surfaces again.
  void SetRGBTarget(bool rgb);

 private:
  HRESULT Allocate(IVMRSurfaceAllocator9* allocator, DWORD_PTR user, const TVideoFrameFormat& fmt);

  IUnknown* FOwner;
  std::mutex FLock;  // the fields only: the presenter is never called with it held
  DWORD_PTR FUserID = 0;
  ComPtr<IVMRSurfaceAllocator9> FAllocator;
  ComPtr<IVMRImagePresenter9> FPresenter;
  ComPtr<IDirect3DDevice9> FDevice;
  bool FAllocated = false;
  TVideoFrameFormat FAllocatedFor;
  D3DFORMAT FSurfaceFormat = D3DFMT_UNKNOWN;
  bool FRGBTarget = false, FAllocatedRGB = false;
};
