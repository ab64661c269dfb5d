/*
 * Holds one process-wide device manager behind a mutex and gives each reader a reference of its
 * own, so that replacing the manager cannot free it under them.
 */
#include <mutex>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Dxva2.h"

namespace {
std::mutex gLock;
ComPtr<IDirect3DDeviceManager9> gManager;
}  // namespace

void SetVideoAccelerator(IDirect3DDeviceManager9* manager) {
  std::lock_guard l(gLock);
  gManager = manager;
}

IDirect3DDeviceManager9* VideoAccelerator() {
  std::lock_guard l(gLock);
  // Counted before the lock is dropped; the caller owns this reference.
  if (gManager) gManager->AddRef();
  return gManager.Get();
}

HRESULT QueryVideoAccelerator(REFIID riid, void** ppv, HRESULT none) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IDirect3DDeviceManager9> manager;
  manager.Attach(VideoAccelerator());
  return manager ? manager->QueryInterface(riid, ppv) : none;
}
