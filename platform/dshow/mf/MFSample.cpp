/*
 * Builds the samples and media buffers that carry pictures to the mixer.
 * MFCreateVideoSampleFromSurface wraps a surface in a buffer and adds that buffer to a new sample;
 * SurfaceOfSample goes the other way, through buffer 0 and its IMFGetService, so it finds nothing
 * behind a memory buffer, which lacks that interface. A sample guards its time, duration and
 * buffer list with one mutex. The buffers have no lock of their own, so threads sharing one must
 * agree on who uses it when.
 */
#include "platform/dshow/mf/MFSample.h"

#include <mutex>
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/mf/MFAttributes.h"

namespace {

// Keeps its own reference to the surface, so the surface lives at least as long as the buffer.
class TSurfaceBuffer final : public TComObject<TBCUnknown, IMFMediaBuffer, IMFGetService> {
 public:
  explicit TSurfaceBuffer(IDirect3DSurface9* surface) : FSurface(surface) {}

  HRESULT Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) override {
    if (!buffer) return E_POINTER;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT r{};
    // The description is read before LockRect, so a failure here leaves the surface unlocked.
    // After a successful Lock it stays locked until Unlock.
    if (FAILED(FSurface->GetDesc(&desc))) return E_FAIL;
    HRESULT hr = FSurface->LockRect(&r, nullptr, 0);
    if (FAILED(hr)) return hr;
    *buffer = static_cast<BYTE*>(r.pBits);
    // The pitch may be wider than the visible row, so the length counts the row padding too: a
    // pitch of 256 bytes over 8 rows gives 2048.
    const DWORD length = DWORD(r.Pitch) * desc.Height;
    if (maxLength) *maxLength = length;
    if (currentLength) *currentLength = length;
    return S_OK;
  }
  HRESULT Unlock() override { return FSurface->UnlockRect(); }
  HRESULT GetCurrentLength(DWORD* length) override { return GetMaxLength(length); }
  HRESULT SetCurrentLength(DWORD) override { return S_OK; }
  HRESULT GetMaxLength(DWORD* maxLength) override {
    if (!maxLength) return E_POINTER;
    D3DSURFACE_DESC desc{};
    if (FAILED(FSurface->GetDesc(&desc))) return E_FAIL;
    *maxLength = desc.Width * desc.Height * 4;
    return S_OK;
  }
  HRESULT GetService(REFGUID service, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (service != MR_BUFFER_SERVICE) return MF_E_UNSUPPORTED_SERVICE;
    // QueryInterface adds the reference that the caller has to release.
    return FSurface->QueryInterface(riid, ppv);
  }

 private:
  ComPtr<IDirect3DSurface9> FSurface;
};

// The bytes are allocated once and never resized, so the pointer from Lock stays valid for the
// buffer's whole life. The current length starts at 0 whatever the capacity; a writer has to call
// SetCurrentLength after filling the bytes.
class TMemoryBuffer final : public TComObject<TBCUnknown, IMFMediaBuffer> {
 public:
  explicit TMemoryBuffer(DWORD size) : FBytes(size) {}
  HRESULT Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) override {
    if (!buffer) return E_POINTER;
    *buffer = FBytes.data();
    if (maxLength) *maxLength = DWORD(FBytes.size());
    if (currentLength) *currentLength = FLength;
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }
  HRESULT GetCurrentLength(DWORD* length) override {
    if (!length) return E_POINTER;
    *length = FLength;
    return S_OK;
  }
  HRESULT SetCurrentLength(DWORD length) override {
    // A length equal to the capacity is allowed; a longer one is refused and the old length stays.
    if (length > FBytes.size()) return E_INVALIDARG;
    FLength = length;
    return S_OK;
  }
  HRESULT GetMaxLength(DWORD* maxLength) override {
    if (!maxLength) return E_POINTER;
    *maxLength = DWORD(FBytes.size());
    return S_OK;
  }

 private:
  std::vector<BYTE> FBytes;
  DWORD FLength = 0;
};

class TSample final : public TComObject<TBCUnknown, TMFAttributesOf<IMFSample>> {
 public:
  HRESULT GetSampleTime(LONGLONG* time) override {
    if (!time) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    // Zero is a valid time, so a flag, not the value, tells whether a time was ever set. The
    // duration works the same way.
    if (!FHasTime) return MF_E_NO_SAMPLE_TIMESTAMP;
    *time = FTime;
    return S_OK;
  }
  HRESULT SetSampleTime(LONGLONG time) override {
    std::lock_guard<std::mutex> g(FLock);
    FTime = time;
    FHasTime = true;
    return S_OK;
  }
  HRESULT GetSampleDuration(LONGLONG* duration) override {
    if (!duration) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    if (!FHasDuration) return MF_E_NO_SAMPLE_DURATION;
    *duration = FDuration;
    return S_OK;
  }
  HRESULT SetSampleDuration(LONGLONG duration) override {
    std::lock_guard<std::mutex> g(FLock);
    FDuration = duration;
    FHasDuration = true;
    return S_OK;
  }
  HRESULT GetBufferCount(DWORD* count) override {
    if (!count) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    *count = DWORD(FBuffers.size());
    return S_OK;
  }
  // The stored pointer is copied, which adds a reference, and Detach passes that reference to the
  // caller. The buffer therefore survives a later RemoveAllBuffers.
  HRESULT GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override {
    if (!buffer) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    *buffer = nullptr;
    if (index >= FBuffers.size()) return E_INVALIDARG;
    *buffer = ComPtr<IMFMediaBuffer>(FBuffers[index]).Detach();
    return S_OK;
  }
  HRESULT AddBuffer(IMFMediaBuffer* buffer) override {
    if (!buffer) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    FBuffers.emplace_back(buffer);
    return S_OK;
  }
  HRESULT RemoveAllBuffers() override {
    std::lock_guard<std::mutex> g(FLock);
    FBuffers.clear();
    return S_OK;
  }

 private:
  std::mutex FLock;
  LONGLONG FTime = 0, FDuration = 0;
  bool FHasTime = false, FHasDuration = false;
  std::vector<ComPtr<IMFMediaBuffer>> FBuffers;
};

}  // namespace

HRESULT MFCreateDXSurfaceBuffer(REFIID riid, IUnknown* surface, BOOL bottomUp, IMFMediaBuffer** buffer) {
  if (!buffer || !surface) return E_POINTER;
  *buffer = nullptr;
  // The interface id must be that of the surface itself; the check comes before the surface is
  // queried.
  if (riid != IDirect3DSurface9::iid || bottomUp) return E_INVALIDARG;
  ComPtr<IDirect3DSurface9> s;
  if (FAILED(surface->QueryInterface(IDirect3DSurface9::iid, reinterpret_cast<void**>(s.ReleaseAndGetAddressOf()))))
    return E_NOINTERFACE;
  *buffer = MakeComObject<IMFMediaBuffer, TSurfaceBuffer>(s.Get()).Detach();
  return *buffer ? S_OK : E_OUTOFMEMORY;
}

HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = MakeComObject<IMFMediaBuffer, TMemoryBuffer>(maxLength).Detach();
  return *buffer ? S_OK : E_OUTOFMEMORY;
}

HRESULT MFCreateSample(IMFSample** sample) { return MFCreateVideoSampleFromSurface(nullptr, sample); }

HRESULT MFCreateVideoSampleFromSurface(IUnknown* surface, IMFSample** sample) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  ComPtr<IMFSample> s = MakeComObject<IMFSample, TSample>();
  if (!s) return E_OUTOFMEMORY;
  if (surface) {
    ComPtr<IMFMediaBuffer> b;
    HRESULT hr = MFCreateDXSurfaceBuffer(IDirect3DSurface9::iid, surface, FALSE, b.ReleaseAndGetAddressOf());
    // Leaving here releases the half-made sample, and the caller's pointer is still null.
    if (FAILED(hr)) return hr;
    s->AddBuffer(b.Get());
  }
  *sample = s.Detach();
  return S_OK;
}

// Returns a new reference, or null when the sample is null, has no buffer, or its first buffer has
// no IMFGetService.
ComPtr<IDirect3DSurface9> SurfaceOfSample(IMFSample* sample) {
  ComPtr<IMFMediaBuffer> b;
  ComPtr<IMFGetService> service;
  ComPtr<IDirect3DSurface9> s;
  if (!sample || FAILED(sample->GetBufferByIndex(0, b.ReleaseAndGetAddressOf())) ||
      FAILED(b->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()))))
    return {};
  // The result needs no check: on failure the pointer stays null, and null is the answer for "no
  // surface".
  service->GetService(MR_BUFFER_SERVICE, IDirect3DSurface9::iid, reinterpret_cast<void**>(s.ReleaseAndGetAddressOf()));
  return s;
}
