/*
 * Loads a module, fetches its class-object export and asks the factory behind it for an object,
 * with a heap record carrying the module handle alongside. CreateObjectFromDll drives that chain,
 * undoes it when a step fails and then turns to CoCreateInstance. The record must outlive the
 * object: release the object first, then pass the record to FreeDllObjectModule.
 */
#include "foundation/baseutils/BaseUtils.h"

#include <mutex>
#include <set>
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComModule.h"
#include "platform/com/ComPtr.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

HMODULE LoadAppLibrary(const QString& fileName) {
  // A name with a colon, such as a drive path, skips the program folder and goes straight to the
  // fallback loader.
  if (!fileName.contains(u':')) {
    SetDllDirectoryW(QString());
    if (HMODULE h = LoadLibraryW(GetProgramFolder() + fileName)) return h;
  }
  SetDllDirectoryW(QString());
  return SafeLoadLibrary(fileName, SEM_NOOPENFILEERRORBOX);
}

HMODULE LoadDllModule(bool fullPath, const QString& fileName) {
  return fullPath ? LoadLibraryW(fileName) : LoadAppLibrary(fileName);
}

void* GetDllProc(PDllModuleRecord module, const char* exportName) {
  return module && module->Handle ? GetProcAddress(module->Handle, exportName) : nullptr;
}

void FreeDllModule(PDllModuleRecord module) {
  if (module && module->Handle) FreeLibrary(module->Handle);
}

HRESULT CreateFromDllModule(PDllModuleRecord module, REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto getClassObject = reinterpret_cast<TDllGetClassObject>(GetDllProc(module, kDllGetClassObject));
  if (!getClassObject) return E_FAIL;
  ComPtr<IClassFactory> factory;
  // The returned code is dropped; success is judged by whether the factory pointer was filled.
  getClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
  return factory ? factory->CreateInstance(nullptr, iid, object) : E_FAIL;
}

PDllModuleRecord CreateObjectFromDll(bool fullPath, const QString& fileName, REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return nullptr;
  *object = nullptr;
  auto* record = new TDllModuleRecord{nullptr, fullPath};
  bool made = false;
  try {
    record->Handle = LoadDllModule(fullPath, fileName);
    // Anything but exactly S_OK with a non-null object counts as failure, even another success
    // code.
    made = record->Handle && CreateFromDllModule(record, clsid, iid, object) == S_OK && *object;
  } catch (...) {
  }
  if (!made) {
    // An object handed out with another code is released before FreeDllModule, because its code
    // lives in that module.
    if (*object) {
      static_cast<IUnknown*>(*object)->Release();
      *object = nullptr;
    }
    FreeDllModule(record);
    delete record;
    record = nullptr;
  }
  // *object is null here exactly when the module route failed, so a module's object is never
  // overwritten.
  if (!*object) {
    try {
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
    } catch (...) {
    }
  }
  return record;
}

void FreeDllObjectModule(PDllModuleRecord module) {
  if (!module) return;
  try {
    FreeDllModule(module);
  } catch (...) {
  }
  delete module;
}

HMODULE LoadAppLibraryKept(const QString& fileName) {
  static std::mutex lock;
  static std::set<QString> kept;
  HMODULE h = LoadAppLibrary(fileName);
  if (!h) return h;
  std::lock_guard<std::mutex> guard(lock);
  // The second load takes one extra reference per lower-cased name, so callers' FreeLibrary calls
  // cannot bring the count to zero.
  if (kept.insert(fileName.toLower()).second) LoadAppLibrary(fileName);  // never freed
  return h;
}
