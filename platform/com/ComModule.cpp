#include "platform/com/ComModule.h"

#include <map>
#include <mutex>
#include "platform/win32/Library.h"

namespace {
struct LoadedServers {
  std::mutex lock;
  std::map<QString, HMODULE> byPath;  // case-folded path -> module
};
LoadedServers& servers() {
  static LoadedServers s;
  return s;
}
}  // namespace

HRESULT GetClassObjectFromModule(HMODULE module, REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!module) return E_FAIL;
  auto get = reinterpret_cast<TDllGetClassObject>(GetProcAddress(module, kDllGetClassObject));
  if (!get) return E_FAIL;
  return get(clsid, riid, ppv);
}

HRESULT GetClassObjectFromServerFile(const QString& path, REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (path.isEmpty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = nullptr;
  {
    auto& s = servers();
    std::lock_guard g(s.lock);
    const QString key = path.toCaseFolded();
    auto it = s.byPath.find(key);
    if (it != s.byPath.end()) {
      module = it->second;
    } else {
      module = LoadLibraryW(path);
      if (!module) return REGDB_E_CLASSNOTREG;
      s.byPath.emplace(key, module);
    }
  }
  HRESULT hr = GetClassObjectFromModule(module, clsid, riid, ppv);
  return hr == E_FAIL ? REGDB_E_CLASSNOTREG : hr;
}

void CoFreeUnusedLibraries() {
  auto& s = servers();
  std::lock_guard g(s.lock);
  for (auto it = s.byPath.begin(); it != s.byPath.end();) {
    auto canUnload = reinterpret_cast<TDllCanUnloadNow>(GetProcAddress(it->second, kDllCanUnloadNow));
    if (canUnload && canUnload() == S_OK) {
      FreeLibrary(it->second);
      it = s.byPath.erase(it);
    } else {
      ++it;
    }
  }
}
