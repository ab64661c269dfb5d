/*
 * Hands one Direct3D 9 device to several users through numbered handles, and publishes the DXVA2
 * and EVR creation functions as virtual modules. Each handle stores the generation in which it was
 * opened, and ResetDevice raises the current generation, so older handles are recognised as stale.
 * The handle table, device and generation share one mutex.
 */
#include "platform/dshow/mf/DeviceManager.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include "platform/com/ComObject.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/dshow/mf/MFSample.h"
#include "platform/win32/Library.h"

namespace {

class TDeviceManager final : public TComObject<TBCUnknown, IDirect3DDeviceManager9> {
 public:
  explicit TDeviceManager(UINT token) : FToken(token) {}

  // Even resetting with the same device makes open handles stale. A handle opened at generation 1
  // gets DXVA2_E_NEW_VIDEO_DEVICE after the next reset, until its owner closes it and opens
  // another.
  HRESULT ResetDevice(IDirect3DDevice9* device, UINT token) override {
    if (!device) return E_POINTER;
    if (token != FToken) return E_INVALIDARG;
    std::lock_guard<std::mutex> g(FLock);
    FDevice = ComPtr<IDirect3DDevice9>(device);
    ++FGeneration;
    return S_OK;
  }
  HRESULT OpenDeviceHandle(HANDLE* handle) override {
    if (!handle) return E_POINTER;
    std::lock_guard<std::mutex> g(FLock);
    if (!FDevice) return DXVA2_E_NOT_INITIALIZED;
    // Counting up before use makes the first handle 1, so a null handle is not issued.
    const auto h = reinterpret_cast<HANDLE>(++FLastHandle);
    FHandles[h] = FGeneration;
    *handle = h;
    return S_OK;
  }
  HRESULT CloseDeviceHandle(HANDLE handle) override {
    std::lock_guard<std::mutex> g(FLock);
    // Needs only a known handle, not a current one, so stale handles can still be closed.
    return FHandles.erase(handle) ? S_OK : E_HANDLE;
  }
  HRESULT TestDevice(HANDLE handle) override {
    std::lock_guard<std::mutex> g(FLock);
    return check(handle);
  }
  HRESULT LockDevice(HANDLE handle, IDirect3DDevice9** device, BOOL) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    std::lock_guard<std::mutex> g(FLock);
    // On success the caller receives its own reference to the device and must release it.
    if (HRESULT hr = check(handle); FAILED(hr)) return hr;
    *device = ComPtr<IDirect3DDevice9>(FDevice).Detach();
    return S_OK;
  }
  HRESULT UnlockDevice(HANDLE handle, BOOL) override {
    std::lock_guard<std::mutex> g(FLock);
    return FHandles.count(handle) ? S_OK : E_HANDLE;
  }
  HRESULT GetVideoService(HANDLE handle, REFIID riid, void** service) override {
    if (!service) return E_POINTER;
    *service = nullptr;
    {
      // The lock covers only the handle check and is released before calling into the accelerator.
      std::lock_guard<std::mutex> g(FLock);
      if (HRESULT hr = check(handle); FAILED(hr)) return hr;
    }
    // Decoding services exist only where an accelerator was installed.
    ComPtr<IDirect3DDeviceManager9> accelerator;
    accelerator.Attach(VideoAccelerator());
    if (!accelerator) return E_NOINTERFACE;
    // This handle belongs to the accelerator's own manager; the caller's handle means nothing
    // there. It is closed whether or not the service was obtained.
    HANDLE h = nullptr;
    HRESULT hr = accelerator->OpenDeviceHandle(&h);
    if (SUCCEEDED(hr)) {
      hr = accelerator->GetVideoService(h, riid, service);
      accelerator->CloseDeviceHandle(h);
    }
    return hr;
  }

 private:
  // Callers must hold FLock. An unknown handle and a stale one give different errors.
  HRESULT check(HANDLE handle) const {
    const auto it = FHandles.find(handle);
    if (it == FHandles.end()) return E_HANDLE;
    return it->second == FGeneration ? S_OK : DXVA2_E_NEW_VIDEO_DEVICE;
  }

  const UINT FToken;
  std::mutex FLock;
  ComPtr<IDirect3DDevice9> FDevice;
  unsigned FGeneration = 0;
  std::uintptr_t FLastHandle = 0;
  std::map<HANDLE, unsigned> FHandles;
};

std::atomic<UINT> gNextToken{0x5EED};

}  // namespace

HRESULT DXVA2CreateDirect3DDeviceManager9(UINT* resetToken, IDirect3DDeviceManager9** manager) {
  // Each manager gets its own token, which ResetDevice later demands back.
  if (!resetToken || !manager) return E_POINTER;
  *resetToken = ++gNextToken;
  *manager = MakeComObject<IDirect3DDeviceManager9, TDeviceManager>(*resetToken).Detach();
  return *manager ? S_OK : E_OUTOFMEMORY;
}

void RegisterMediaFoundationModules() {
  RegisterVirtualModule(QStringLiteral("dxva2.dll"),
                        {{"DXVA2CreateDirect3DDeviceManager9", ExportAddress(&DXVA2CreateDirect3DDeviceManager9)}});
  RegisterVirtualModule(QStringLiteral("evr.dll"),
                        {{"MFCreateDXSurfaceBuffer", ExportAddress(&MFCreateDXSurfaceBuffer)},
                         {"MFCreateVideoSampleFromSurface", ExportAddress(&MFCreateVideoSampleFromSurface)},
                         {"MFCreateVideoMediaType", ExportAddress(&MFCreateVideoMediaType)}});
}
