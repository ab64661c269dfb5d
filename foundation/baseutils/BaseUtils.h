#pragma once
// Loading filter and codec modules that ship beside the program, and creating COM objects
// straight from their class factories, with the registered class as the fallback.
#include <QString>
#include "platform/com/Unknown.h"

struct TDllModuleRecord {
  HMODULE Handle = nullptr;
  bool FullPath = false;
};
using PDllModuleRecord = TDllModuleRecord*;

// The program folder first (a name may carry a sub-folder, "Core\name.ax"), then the loader
// that never shows an error box; never the current directory.
HMODULE LoadAppLibrary(const QString& fileName);
// The same, for a library loaded again and again (a codec library per decoder): the first load
// is kept for the whole run, so later loads and frees only count references.
HMODULE LoadAppLibraryKept(const QString& fileName);
HMODULE LoadDllModule(bool fullPath, const QString& fileName);
void* GetDllProc(PDllModuleRecord module, const char* exportName);
void FreeDllModule(PDllModuleRecord module);
HRESULT CreateFromDllModule(PDllModuleRecord module, REFCLSID clsid, REFIID iid, void** object);
// The record owning the loaded module when the module made the object; nullptr when it failed
// or when the registered class made it (then *object may still be set).
PDllModuleRecord CreateObjectFromDll(bool fullPath, const QString& fileName, REFCLSID clsid, REFIID iid, void** object);
void FreeDllObjectModule(PDllModuleRecord module);

// Clears the variable before freeing what it held; a throwing destructor is swallowed.
template <class T>
void SafeFreeAndNil(T*& variable) {
  T* object = variable;
  variable = nullptr;
  try {
    delete object;
  } catch (...) {
  }
}
