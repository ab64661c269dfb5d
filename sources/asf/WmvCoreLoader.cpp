/*
 * Loads WMVCORE.DLL from the system folder on first need and forwards reader creation to its
 * WMCreateReader. The module handle and the entry point are shared by all callers and guarded by
 * one mutex; a later load finds the handle set and returns at once.
 */
#include "sources/asf/WmvCoreLoader.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include "platform/shell/KnownFolders.h"
#include "platform/win32/Library.h"

namespace {
std::mutex lock;
HMODULE library = nullptr;
TWMCreateReader createReader = nullptr;

struct TUnloadAtExit {
  // Declared after the mutex and the handle, so it is destroyed first and UnloadWmvCore still
  // finds both alive.
  ~TUnloadAtExit() { UnloadWmvCore(); }
} unloadAtExit;
}  // namespace

bool LoadWmvCore() {
  std::lock_guard<std::mutex> g(lock);
  if (library) return true;
  QString folder;
  if (FAILED(SHGetFolderPath(nullptr, CSIDL_SYSTEMX86 | CSIDL_FLAG_CREATE, nullptr, 0, &folder))) return false;
  const QString path = folder + QStringLiteral("/WMVCORE.DLL");
  // The file as the loader would find it under that name.
  bool present = false;
  for (const QString& candidate : ModuleCandidatePaths(path)) present = present || QFileInfo(candidate).isFile();
  if (!present) return false;
  SetDllDirectoryW(QString());
  library = LoadLibraryW(path);
  if (!library) return false;
  if (!BindProc(library, createReader, "WMCreateReader")) {
    FreeLibrary(library);
    library = nullptr;
    return false;
  }
  return true;
}

bool UnloadWmvCore() {
  std::lock_guard<std::mutex> g(lock);
  bool freed = true;
  if (library) freed = FreeLibrary(library) != FALSE;
  library = nullptr;
  createReader = nullptr;
  return freed;
}

HRESULT WMCreateReaderProxy(IUnknown* certificate, DWORD rights, IWMReader** reader) {
  if (!reader) return E_POINTER;
  *reader = nullptr;
  // LoadWmvCore takes the mutex itself and std::mutex is not recursive, so this call must stay
  // outside the locked block below.
  LoadWmvCore();
  TWMCreateReader create = nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    create = createReader;
  }
  if (!create) return E_UNEXPECTED;
  return create(certificate, rights, reader);
}
