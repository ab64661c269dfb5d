#include "platform/com/ClassTable.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>
#include "platform/com/ComModule.h"
#include "platform/com/DeviceEnum.h"
#include "platform/com/RegisteredServer.h"

namespace {
struct Registration {
  DWORD cookie;
  ComPtr<IClassFactory> factory;
};

class ClassTable {
 public:
  ClassTable() {
    // The classes of this layer itself.
    Add(CLSID_SystemDeviceEnum, MakeClassFactory(&CreateSystemDeviceEnum).Get());
  }

  DWORD Add(REFCLSID clsid, IClassFactory* factory) {
    if (!factory) return 0;
    std::lock_guard g(FLock);
    DWORD cookie = ++FLastCookie;
    FClasses[clsid].push_back({cookie, ComPtr<IClassFactory>(factory)});
    return cookie;
  }

  HRESULT Revoke(DWORD cookie) {
    ComPtr<IClassFactory> released;  // released outside the lock
    std::lock_guard g(FLock);
    for (auto it = FClasses.begin(); it != FClasses.end(); ++it) {
      auto& list = it->second;
      for (auto r = list.begin(); r != list.end(); ++r) {
        if (r->cookie != cookie) continue;
        released = std::move(r->factory);
        list.erase(r);
        if (list.empty()) FClasses.erase(it);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }

  ComPtr<IClassFactory> Find(REFCLSID clsid) {
    std::lock_guard g(FLock);
    auto it = FClasses.find(clsid);
    if (it == FClasses.end() || it->second.empty()) return nullptr;
    return it->second.back().factory;
  }

 private:
  std::mutex FLock;
  DWORD FLastCookie = 0;
  std::unordered_map<GUID, std::vector<Registration>> FClasses;
};

ClassTable& table() {
  static ClassTable t;
  return t;
}

std::atomic<TCoCreateInstanceFunc> createHook{nullptr};
thread_local TCoCreateInstanceFunc threadCreateHook = nullptr;
}  // namespace

DWORD RegisterClassFactory(REFCLSID clsid, IClassFactory* factory) { return table().Add(clsid, factory); }

DWORD RegisterClassFactory(REFCLSID clsid, TComCreateFunction create) {
  if (!create) return 0;
  return table().Add(clsid, MakeClassFactory(create).Get());
}

HRESULT RevokeClassFactory(DWORD cookie) { return table().Revoke(cookie); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsContext == 0) return E_INVALIDARG;
  if ((clsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) == 0) return REGDB_E_CLASSNOTREG;
  if (auto factory = table().Find(clsid)) return factory->QueryInterface(riid, ppv);
  return GetClassObjectFromServerFile(RegisteredServerPath(clsid), clsid, riid, ppv);
}

HRESULT CoCreateInstanceUnhooked(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, ppv);
}

HRESULT CoCreateInstanceBelowThreadHook(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv) {
  if (auto hook = createHook.load()) return hook(clsid, outer, clsContext, riid, ppv);
  return CoCreateInstanceUnhooked(clsid, outer, clsContext, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv) {
  if (auto hook = threadCreateHook) return hook(clsid, outer, clsContext, riid, ppv);
  return CoCreateInstanceBelowThreadHook(clsid, outer, clsContext, riid, ppv);
}

TCoCreateInstanceFunc SetCoCreateInstanceHook(TCoCreateInstanceFunc hook) { return createHook.exchange(hook); }

TCoCreateInstanceFunc SetThreadCoCreateInstanceHook(TCoCreateInstanceFunc hook) {
  return std::exchange(threadCreateHook, hook);
}

TCoCreateInstanceFunc ThreadCoCreateInstanceHook() { return threadCreateHook; }
