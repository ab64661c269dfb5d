/*
 * Backs each buffer of the output pin with one Direct3D surface and gives the same surfaces to the
 * accelerated decoder. Alloc creates the surfaces, wraps each in a sample that knows its index,
 * queues the samples as free buffers and then has the codec create its decoder over that array.
 * The decoder later gets the surface from a sample through GetService and the index through
 * IFFDSDXVA2Sample. Without a device manager in the codec, Alloc fails before it touches anything.
 */
#include "codecs/dxva2/DXVA2Allocator.h"

#include "codecs/dxva2/LibAVCodecDXVA.h"

TDXVA2Sample::TDXVA2Sample(TDXVA2Allocator* pAlloc, HRESULT* phr) : TBCMediaSample("DXVA2Sample", pAlloc, phr) {}

HRESULT TDXVA2Sample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMFGetService::iid) return GetInterface(static_cast<IMFGetService*>(this), ppv);
  if (riid == IFFDSDXVA2Sample::iid) return GetInterface(static_cast<IFFDSDXVA2Sample*>(this), ppv);
  return TBCMediaSample::QueryInterface(riid, ppv);
}

HRESULT TDXVA2Sample::GetPointer(BYTE** ppBuffer) {
  if (ppBuffer) *ppBuffer = nullptr;
  return E_NOTIMPL;
}

HRESULT TDXVA2Sample::GetService(REFGUID guidService, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (guidService != MR_BUFFER_SERVICE) return MF_E_UNSUPPORTED_SERVICE;
  if (!FSurface) return E_NOINTERFACE;
  return FSurface->QueryInterface(riid, ppvObject);
}

void TDXVA2Sample::SetSurface(IDirect3DSurface9* surface, UINT id) {
  FSurface = surface;
  FSurfaceId = id;
  // Never null, never read: the pointer stands for the surface.
  SetPointer(reinterpret_cast<BYTE*>(surface), 0);
}

TDXVA2Allocator::TDXVA2Allocator(TLibAVCodecDXVA* pCodec, HRESULT* phr)
    : TBCBaseAllocator("DXVA2Allocator", nullptr, phr), FCodec(pCodec) {}

TDXVA2Allocator::~TDXVA2Allocator() {
  Decommit();
  std::lock_guard<std::mutex> g(FMutex);
  FreeSurfaces();
}

void TDXVA2Allocator::FreeSurfaces() {
  // The samples go first because each holds its own reference to a surface; the array's references
  // are dropped after them.
  for (TBCMediaSample* s : FFree) delete s;
  FFree.clear();
  FAllocated = 0;
  for (IDirect3DSurface9* s : FRTSurfaceArray)
    if (s) s->Release();
  FRTSurfaceArray.clear();
}

HRESULT TDXVA2Allocator::Alloc() {
  ComPtr<IDirectXVideoAccelerationService> service;
  if (!FCodec->FDeviceManager) return E_UNEXPECTED;
  HRESULT hr = FCodec->FDeviceManager->GetVideoService(FCodec->FRenderDevice, IDirectXVideoAccelerationService::iid,
                                                       reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  // Read before the base call, so that the decision below rests on the flag as this commit found
  // it.
  const bool changed = FChanged;
  hr = TBCBaseAllocator::Alloc();
  if (FAILED(hr)) return hr;
  if (!changed && !FRTSurfaceArray.empty()) return S_OK;
  if (!FRTSurfaceArray.empty()) FreeSurfaces();
  FRTSurfaceArray.assign(std::size_t(FCount), nullptr);
  const DXVA2_VideoDesc& desc = FCodec->FVideoDesc;
  // The third argument counts the surfaces beyond the first: with FCount 10 it is 9, and ten
  // surfaces fill the array.
  hr = service->CreateSurface(desc.SampleWidth, desc.SampleHeight, UINT(FCount - 1), desc.Format, D3DPOOL_DEFAULT, 0,
                              DXVA2_VideoDecoderRenderTarget, FRTSurfaceArray.data(), nullptr);
  if (SUCCEEDED(hr)) {
    while (FAllocated < FCount) {
      HRESULT shr = S_OK;
      auto* sample = new (std::nothrow) TDXVA2Sample(this, &shr);
      if (!sample) {
        hr = E_OUTOFMEMORY;
        break;
      }
      if (FAILED(shr)) {
        delete sample;
        hr = shr;
        break;
      }
      // The id is the surface's place in the array the decoder is created with, so an index means
      // the same surface to both.
      sample->SetSurface(FRTSurfaceArray[std::size_t(FAllocated)], UINT(FAllocated));
      FFree.push_back(sample);
      ++FAllocated;
    }
    if (SUCCEEDED(hr)) hr = FCodec->CreateDXVA2Decoder(UINT(FCount), FRTSurfaceArray.data());
  }
  FChanged = false;
  return hr;
}
