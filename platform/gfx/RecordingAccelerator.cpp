/*
 * Plays the part of a DXVA2 device manager, decoder service and decoder that records what a client
 * submits and decodes nothing. A client opens a handle, gets the service, picks a mode and
 * configuration and creates a decoder. For each picture it then calls BeginFrame, GetBuffer,
 * Execute and EndFrame. The decoder copies the submitted buffers and passes them to its owning
 * accelerator, which keeps them by frame under its lock for later inspection.
 */
#include "platform/gfx/RecordingAccelerator.h"

#include <cstring>
#include "platform/com/ComApi.h"
#include "platform/gfx/Direct3D9Impl.h"

namespace {

const D3DFORMAT kNV12 = D3DFourCC('N', 'V', '1', '2');
const GUID kSomeEncryption = "{1B81BED1-A0C7-11D3-B984-00C04F2E73C5}"_guid;

// The caller frees the array with CoTaskMemFree, hence this allocator. Room for at least one
// element is requested, so an empty list still gives a pointer and null means only that memory ran
// out. T must be trivially copyable.
template <class T>
T* TaskCopy(const std::vector<T>& v) {
  auto* p = static_cast<T*>(CoTaskMemAlloc(sizeof(T) * (v.empty() ? 1 : v.size())));
  if (p && !v.empty()) std::memcpy(p, v.data(), sizeof(T) * v.size());
  return p;
}

}  // namespace

// One decoder over the surfaces it was made with; its buffers live as long as it does.
class TRecordingDecoder final : public TComObject<TBCUnknown, IDirectXVideoDecoder> {
 public:
  TRecordingDecoder(TRecordingAccelerator* owner, IDirect3DSurface9** surfaces, UINT count) : FOwner(owner) {
    // The decoder holds a reference for its whole life, because its calls reach into the owner's
    // lock and records.
    FOwner->AddRef();
    for (UINT i = 0; i < count; ++i) FSurfaces.emplace_back(surfaces[i]);
  }
  ~TRecordingDecoder() override { FOwner->Release(); }

  HRESULT GetBuffer(UINT BufferType, void** ppBuffer, UINT* pBufferSize) override {
    if (!ppBuffer || !pBufferSize || BufferType > DXVA2_BitStreamDateBufferType) return E_INVALIDARG;
    // Buffers are handed out only between BeginFrame and EndFrame.
    if (FCurrent < 0) return E_FAIL;
    UINT size;
    {
      // SetBufferSize may run on another thread, so the size is read once under the owner's lock
      // and the copy used from there on.
      std::lock_guard l(FOwner->FLock);
      size = FOwner->FBufferSize;
    }
    auto& b = FBuffers[BufferType];
    // At an unchanged size the same memory comes back with its earlier bytes. A new size refills
    // it with zeros and may move it, which ends the use of pointers handed out before.
    if (b.size() != size) b.assign(size, 0);
    *ppBuffer = b.data();
    *pBufferSize = size;
    return S_OK;
  }
  // Nothing is dropped here: Execute reads the bytes after the client has released the buffer.
  HRESULT ReleaseBuffer(UINT BufferType) override { return BufferType <= DXVA2_BitStreamDateBufferType ? S_OK : E_INVALIDARG; }
  HRESULT BeginFrame(IDirect3DSurface9* pRenderTarget, void*) override {
    if (FCurrent >= 0) return E_FAIL;  // the last frame was not ended
    // Surfaces are matched by pointer, so only those given at creation are accepted; the position
    // in that list is what the frame records.
    for (std::size_t i = 0; i < FSurfaces.size(); ++i)
      if (FSurfaces[i].Get() == pRenderTarget) {
        FCurrent = int(i);
        FOwner->FrameBegun(FCurrent);
        return S_OK;
      }
    return E_INVALIDARG;
  }
  HRESULT EndFrame(HANDLE*) override {
    if (FCurrent < 0) return E_FAIL;
    FCurrent = -1;
    return S_OK;
  }
  HRESULT Execute(const DXVA2_DecodeExecuteParams* p) override {
    if (!p || FCurrent < 0 || (p->NumCompBuffers && !p->pCompressedBuffers)) return E_INVALIDARG;
    // Copies are gathered first and passed on only when every descriptor has been accepted, so a
    // bad one leaves no partial record.
    std::vector<TAcceleratorBuffer> kept;
    for (UINT i = 0; i < p->NumCompBuffers; ++i) {
      const DXVA2_DecodeBufferDesc& d = p->pCompressedBuffers[i];
      if (d.CompressedBufferType > DXVA2_BitStreamDateBufferType) return E_INVALIDARG;
      const auto& b = FBuffers[d.CompressedBufferType];
      // A buffer type never fetched is still empty, so any DataSize above 0 is refused for it.
      if (d.DataSize > b.size()) return E_INVALIDARG;
      kept.push_back({d.CompressedBufferType, QByteArray(reinterpret_cast<const char*>(b.data()), int(d.DataSize))});
    }
    FOwner->Executed(std::move(kept));
    return S_OK;
  }

 private:
  TRecordingAccelerator* FOwner;
  std::vector<ComPtr<IDirect3DSurface9>> FSurfaces;
  std::vector<std::uint8_t> FBuffers[DXVA2_BitStreamDateBufferType + 1];
  // Index of the open frame's surface, or -1 between frames.
  int FCurrent = -1;
};

std::vector<TAcceleratorMode> TRecordingAccelerator::DefaultModes() {
  return {{DXVA2_ModeH264_E, {1, 2}}, {DXVA2_ModeH264_F, {1, 2}}, {DXVA2_ModeVC1_D, {1}}};
}

TRecordingAccelerator::TRecordingAccelerator(std::vector<TAcceleratorMode> modes) : FModes(std::move(modes)) {}

HRESULT TRecordingAccelerator::OpenDeviceHandle(HANDLE* phDevice) {
  if (!phDevice) return E_POINTER;
  // The handle's value is the new open count, 1 for the first, so it is never null.
  std::lock_guard l(FLock);
  *phDevice = reinterpret_cast<HANDLE>(std::intptr_t(++FHandles));
  return S_OK;
}

HRESULT TRecordingAccelerator::CloseDeviceHandle(HANDLE hDevice) {
  std::lock_guard l(FLock);
  // Refusing at a count of 0 keeps the count from going negative. Which handle is being closed is
  // not looked up.
  if (!hDevice || hDevice == reinterpret_cast<HANDLE>(std::intptr_t(-1)) || FHandles == 0) return E_HANDLE;
  --FHandles;
  return S_OK;
}

HRESULT TRecordingAccelerator::GetVideoService(HANDLE hDevice, REFIID riid, void** ppService) {
  if (!ppService) return E_POINTER;
  *ppService = nullptr;
  if (!hDevice) return E_HANDLE;
  // This same object also serves as the video service; QueryInterface takes the caller's
  // reference.
  return QueryInterface(riid, ppService);
}

HRESULT TRecordingAccelerator::CreateSurface(UINT Width, UINT Height, UINT BackBuffers, D3DFORMAT Format, D3DPOOL Pool,
                                             DWORD Usage, DWORD, IDirect3DSurface9** ppSurface, HANDLE*) {
  if (!ppSurface) return E_POINTER;
  // BackBuffers counts the surfaces beyond the first, so 3 makes four and ppSurface needs room for
  // all of them.
  for (UINT i = 0; i <= BackBuffers; ++i) {
    auto* s = new d3d9impl::TSurface;
    s->NonDelegatingAddRef();
    // Sizes are rounded up to even numbers, as NV12's halved chroma needs: 1919 becomes 1920 and
    // 1080 stays.
    const HRESULT hr = s->Allocate((Width + 1) & ~1u, (Height + 1) & ~1u, Format, Pool, Usage);
    if (FAILED(hr)) {
      s->NonDelegatingRelease();
      // The caller gets all surfaces or none: those already made are released and their slots
      // cleared.
      for (UINT j = 0; j < i; ++j) ppSurface[j]->Release(), ppSurface[j] = nullptr;
      return hr;
    }
    ppSurface[i] = s;
  }
  return S_OK;
}

HRESULT TRecordingAccelerator::GetDecoderDeviceGuids(UINT* pCount, GUID** pGuids) {
  if (!pCount || !pGuids) return E_POINTER;
  std::vector<GUID> ids;
  for (const auto& m : FModes) ids.push_back(m.device);
  *pCount = UINT(ids.size());
  *pGuids = TaskCopy(ids);
  return *pGuids ? S_OK : E_OUTOFMEMORY;
}

HRESULT TRecordingAccelerator::GetDecoderRenderTargets(REFGUID, UINT* pCount, D3DFORMAT** pFormats) {
  if (!pCount || !pFormats) return E_POINTER;
  *pCount = 1;
  *pFormats = TaskCopy(std::vector<D3DFORMAT>{kNV12});
  return *pFormats ? S_OK : E_OUTOFMEMORY;
}

HRESULT TRecordingAccelerator::GetDecoderConfigurations(REFGUID Guid, const DXVA2_VideoDesc* pVideoDesc, void*,
                                                        UINT* pCount, DXVA2_ConfigPictureDecode** ppConfigs) {
  if (!pCount || !ppConfigs || !pVideoDesc) return E_POINTER;
  // One configuration is made for each raw value of a matching mode. An unknown device yields a
  // count of 0 and still S_OK.
  std::vector<DXVA2_ConfigPictureDecode> configs;
  for (const auto& m : FModes)
    if (m.device == Guid)
      for (UINT raw : m.raws) {
        DXVA2_ConfigPictureDecode c{};
        c.guidConfigBitstreamEncryption = m.encrypted ? kSomeEncryption : DXVA_NoEncrypt;
        c.guidConfigMBcontrolEncryption = c.guidConfigResidDiffEncryption = DXVA_NoEncrypt;
        c.ConfigBitstreamRaw = raw;
        c.ConfigResidDiffAccelerator = 1;
        configs.push_back(c);
      }
  *pCount = UINT(configs.size());
  *ppConfigs = TaskCopy(configs);
  return *ppConfigs ? S_OK : E_OUTOFMEMORY;
}

HRESULT TRecordingAccelerator::CreateVideoDecoder(REFGUID Guid, const DXVA2_VideoDesc*,
                                                  const DXVA2_ConfigPictureDecode* pConfig,
                                                  IDirect3DSurface9** ppDecoderRenderTargets, UINT NumRenderTargets,
                                                  IDirectXVideoDecoder** ppDecode) {
  if (!ppDecode || !pConfig || (NumRenderTargets && !ppDecoderRenderTargets)) return E_POINTER;
  {
    std::lock_guard l(FLock);
    ++FDecoders;
    FLastDevice = Guid;
    // Copied by value, so it can be read after the caller frees its configuration list.
    FLastConfig = *pConfig;
  }
  return CreateComObject<TRecordingDecoder>(IDirectXVideoDecoder::iid, reinterpret_cast<void**>(ppDecode), this,
                                            ppDecoderRenderTargets, NumRenderTargets);
}

HRESULT TRecordingAccelerator::GetAvailableSurfaceTypeByIndex(DWORD dwTypeIndex, DXVA2_SurfaceType* pdwType) {
  if (!pdwType) return E_POINTER;
  if (dwTypeIndex > 1) return E_INVALIDARG;
  *pdwType = dwTypeIndex == 0 ? DXVA2_SurfaceType_ProcessorRenderTarget : DXVA2_SurfaceType_DecoderRenderTarget;
  return S_OK;
}

HRESULT TRecordingAccelerator::SetSurfaceType(DXVA2_SurfaceType dwType) {
  // Only the decoder type is accepted, so a client trying the enumerated types in order is refused
  // at index 0 and succeeds at index 1.
  return dwType == DXVA2_SurfaceType_DecoderRenderTarget ? S_OK : E_INVALIDARG;
}

void TRecordingAccelerator::FrameBegun(int surface) {
  std::lock_guard l(FLock);
  FFrames.push_back({surface, {}});
}

void TRecordingAccelerator::Executed(std::vector<TAcceleratorBuffer> buffers) {
  std::lock_guard l(FLock);
  // Buffers join the frame begun last, one entry per Execute call, so a frame submitted in two
  // calls holds two entries.
  if (!FFrames.empty()) FFrames.back().executes.push_back(std::move(buffers));
}

std::vector<TAcceleratorFrame> TRecordingAccelerator::Frames() {
  // The result is a copy, so it can be examined while decoding goes on.
  std::lock_guard l(FLock);
  return FFrames;
}

int TRecordingAccelerator::OpenHandles() const {
  std::lock_guard l(FLock);
  return FHandles;
}

int TRecordingAccelerator::DecodersCreated() const {
  std::lock_guard l(FLock);
  return FDecoders;
}

GUID TRecordingAccelerator::LastDevice() const {
  std::lock_guard l(FLock);
  return FLastDevice;
}

DXVA2_ConfigPictureDecode TRecordingAccelerator::LastConfig() const {
  std::lock_guard l(FLock);
  return FLastConfig;
}

void TRecordingAccelerator::SetBufferSize(UINT bytes) {
  // Takes effect at the next GetBuffer; a buffer already handed out keeps its size until then.
  std::lock_guard l(FLock);
  FBufferSize = bytes;
}
