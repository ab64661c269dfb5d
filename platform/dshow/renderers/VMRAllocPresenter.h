#pragma once
// The VMR-7's stock allocator-presenter (CLSID_AllocPresenter), as far as other presenters use
// it: it allocates the surface the renderer fills, in the layout the allocation asks for, on a
// DirectDraw 7 object of its own.
#include <map>
#include <mutex>
#include "platform/com/ComObject.h"
#include "platform/dshow/VMR7Interfaces.h"

class TVMRAllocPresenter final : public TComObject<TBCUnknown, IVMRSurfaceAllocator> {
 public:
  HRESULT AllocateSurface(DWORD_PTR dwUserID, VMRALLOCATIONINFO* lpAllocInfo, DWORD* lpdwActualBuffers,
                          IDirectDrawSurface7** lplpSurface) override;
  HRESULT FreeSurface(DWORD_PTR dwID) override;
  HRESULT PrepareSurface(DWORD_PTR, IDirectDrawSurface7*, DWORD) override { return S_OK; }
  HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify*) override { return S_OK; }

 private:
  std::mutex FLock;
  ComPtr<IDirectDraw7> FDirectDraw;
  std::map<DWORD_PTR, ComPtr<IDirectDrawSurface7>> FSurfaces;
};

// The pixel format of an allocation's bitmap header (RGB 16, 24, 32 or a FourCC); false for others.
bool PixelFormatOfHeader(const BITMAPINFOHEADER& header, DDPIXELFORMAT* format);
