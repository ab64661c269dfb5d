#pragma once
// The decoder output pin's allocator in hardware mode: one decoder surface per buffer, each
// sample carrying its surface and the index the accelerator knows it by.
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/MixerBitmapInterfaces.h"
#include "platform/gfx/Dxva2.h"

class TLibAVCodecDXVA;
class TDXVA2Allocator;

struct IFFDSDXVA2Sample : IUnknown {
  static constexpr GUID iid = "{AE7EC2A2-1913-4A80-8DD6-DF1497ABA494}"_guid;
  virtual UINT GetDXSerfaceID() = 0;
};

class TDXVA2Sample final : public TBCMediaSample, public IMFGetService, public IFFDSDXVA2Sample {
 public:
  TDXVA2Sample(TDXVA2Allocator* pAlloc, HRESULT* phr);
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return TBCMediaSample::AddRef(); }
  ULONG Release() override { return TBCMediaSample::Release(); }
  // The sample has no memory of its own to read.
  HRESULT GetPointer(BYTE** ppBuffer) override;
  // The surface under MR_BUFFER_SERVICE.
  HRESULT GetService(REFGUID guidService, REFIID riid, void** ppvObject) override;
  UINT GetDXSerfaceID() override { return FSurfaceId; }

  void SetSurface(IDirect3DSurface9* surface, UINT id);

 private:
  ComPtr<IDirect3DSurface9> FSurface;
  UINT FSurfaceId = 0;
};

class TDXVA2Allocator final : public TBCBaseAllocator {
 public:
  TDXVA2Allocator(TLibAVCodecDXVA* pCodec, HRESULT* phr);
  ~TDXVA2Allocator() override;

 protected:
  HRESULT Alloc() override;
  // Samples and surfaces stay from one commit to the next.
  void Free() override {}

 private:
  void FreeSurfaces();

  TLibAVCodecDXVA* FCodec;
  std::vector<IDirect3DSurface9*> FRTSurfaceArray;  // each holds a reference
};
