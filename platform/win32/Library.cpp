#include "platform/win32/Library.h"
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>
#include "platform/win32/Path.h"

namespace {
struct ModuleRecord {
  QString key;   // canonical path, or "virtual:<lower-case file name>"
  QString path;  // what GetModuleFileName answers
  void* dl = nullptr;
  std::shared_ptr<const VirtualModuleExports> exports;  // virtual modules only
  int refs = 0;
  bool permanent = false;  // virtual modules and the program itself are never unloaded
};

struct State {
  std::recursive_mutex lock;  // a module's constructors may load further modules
  std::unordered_map<QString, std::shared_ptr<const VirtualModuleExports>> virtuals;
  std::unordered_map<QString, ModuleRecord*> byKey;
  std::set<ModuleRecord*> live;
  QString dllDirectory;
  UINT errorMode = 0;
};

State& state() {
  static State* s = new State;  // lives until exit: modules may be freed from static destructors
  return *s;
}

QString virtualKey(const QString& windowsName) {
  return ExtractFileName(windowsName).toLower();
}

bool isSharedObjectName(const QString& name) {
  return name.endsWith(u".so") || name.contains(u".so.");
}

// File names a Windows module name may have on disk, in order.
QStringList fileNamesFor(const QString& windowsFileName) {
  if (isSharedObjectName(windowsFileName)) return {windowsFileName};
  QString base = windowsFileName.toLower();
  const qsizetype dot = base.lastIndexOf(u'.');
  if (dot > 0) base.truncate(dot);
  return {QStringLiteral("lib") + base + QStringLiteral(".so"), base + QStringLiteral(".so")};
}

void addIn(QStringList& out, const QString& folder, const QStringList& names) {
  for (const QString& n : names) out << IncludeTrailingPathDelimiter(folder) + n;
}

ModuleRecord* validRecord(HMODULE module) {
  auto* rec = static_cast<ModuleRecord*>(module);
  return state().live.count(rec) ? rec : nullptr;
}

ModuleRecord* addRecord(ModuleRecord* rec) {
  State& s = state();
  s.byKey[rec->key] = rec;
  s.live.insert(rec);
  return rec;
}

ModuleRecord* virtualRecord(const QString& name) {
  State& s = state();
  const QString vkey = virtualKey(name);
  auto v = s.virtuals.find(vkey);
  if (vkey.isEmpty() || v == s.virtuals.end()) return nullptr;
  const QString key = QStringLiteral("virtual:") + vkey;
  if (auto it = s.byKey.find(key); it != s.byKey.end()) {
    it->second->exports = v->second;
    return it->second;
  }
  auto* rec = new ModuleRecord;
  rec->key = key;
  rec->path = name;
  rec->exports = v->second;
  rec->permanent = true;
  return addRecord(rec);
}

ModuleRecord* programRecord() {
  State& s = state();
  if (auto it = s.byKey.find(QStringLiteral("program:")); it != s.byKey.end()) return it->second;
  auto* rec = new ModuleRecord;
  rec->key = QStringLiteral("program:");
  rec->dl = dlopen(nullptr, RTLD_NOW);
  rec->permanent = true;
  return addRecord(rec);
}

// Finds (and with `load`, loads) the first existing candidate.
ModuleRecord* realRecord(const QString& name, bool load, DWORD& error) {
  State& s = state();
  error = ERROR_MOD_NOT_FOUND;
  for (const QString& candidate : ModuleCandidatePaths(name)) {
    const QString found = ResolvePathNoCase(candidate);
    if (found.isEmpty() || !QFileInfo(found).isFile()) continue;
    const QString key = QFileInfo(found).canonicalFilePath();
    if (auto it = s.byKey.find(key); it != s.byKey.end()) return it->second;
    if (!load) continue;
    void* dl = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
      error = ERROR_BAD_EXE_FORMAT;
      continue;
    }
    auto* rec = new ModuleRecord;
    rec->key = key;
    rec->path = key;
    rec->dl = dl;
    return addRecord(rec);
  }
  return nullptr;
}
}  // namespace

void RegisterVirtualModule(const QString& windowsName, const VirtualModuleExports& exports) {
  State& s = state();
  std::lock_guard g(s.lock);
  s.virtuals[virtualKey(windowsName)] = std::make_shared<const VirtualModuleExports>(exports);
}

void UnregisterVirtualModule(const QString& windowsName) {
  State& s = state();
  std::lock_guard g(s.lock);
  s.virtuals.erase(virtualKey(windowsName));
}

bool RegisterSystemLibraryModule(const QString& windowsName, std::initializer_list<const char*> sonames,
                                 std::initializer_list<const char*> exportNames) {
  std::vector<void*> libs;
  for (const char* soname : sonames) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    libs.push_back(lib);
  }
  VirtualModuleExports exports;
  for (const char* n : exportNames) {
    void* sym = nullptr;
    for (size_t i = 0; i < libs.size() && !sym; ++i) sym = dlsym(libs[i], n);
    if (!sym) return false;
    exports[n] = sym;
  }
  RegisterVirtualModule(windowsName, exports);
  return true;
}

QStringList ModuleCandidatePaths(const QString& fileName) {
  QStringList out;
  if (fileName.isEmpty() || IsNetworkPath(fileName)) return out;
  const QString fileNamePart = ExtractFileName(fileName);
  if (fileNamePart.isEmpty()) return out;
  const QStringList names = fileNamesFor(fileNamePart);
  if (IsAbsolutePath(fileName)) {
    const QString native = ToNativePath(fileName);
    out << native;
    addIn(out, ExtractFilePath(native), names);
    out.removeDuplicates();
    return out;
  }
  const QString program = GetProgramFolder();
  const QString folderPart = ExtractFilePath(ToNativePath(fileName));
  QString sub = folderPart;
  while (sub.startsWith(u'/')) sub.remove(0, 1);
  if (sub.startsWith(u"./")) sub.remove(0, 2);
  if (!folderPart.isEmpty()) {
    addIn(out, program + sub, names);
  } else {
    for (const char* folder : {"", "Core", "PlugIns"}) addIn(out, program + QLatin1String(folder), names);
  }
  return out;
}

HMODULE LoadLibraryW(const QString& fileName) {
  State& s = state();
  std::lock_guard g(s.lock);
  if (fileName.trimmed().isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleRecord* rec = virtualRecord(fileName);
  DWORD error = ERROR_SUCCESS;
  if (!rec) rec = realRecord(fileName, true, error);
  if (!rec) {
    SetLastError(error);
    return nullptr;
  }
  ++rec->refs;
  return rec;
}

HMODULE LoadLibraryExW(const QString& fileName, HANDLE, DWORD) { return LoadLibraryW(fileName); }

HMODULE SafeLoadLibrary(const QString& fileName, UINT errorMode) {
  const UINT old = SetErrorMode(errorMode);
  HMODULE h = LoadLibraryW(fileName);
  const DWORD error = GetLastError();
  SetErrorMode(old);
  SetLastError(error);
  return h;
}

HMODULE GetModuleHandleW(const QString& moduleName) {
  State& s = state();
  std::lock_guard g(s.lock);
  if (moduleName.isEmpty()) return programRecord();
  ModuleRecord* rec = virtualRecord(moduleName);
  DWORD error = ERROR_SUCCESS;
  if (!rec) rec = realRecord(moduleName, false, error);
  if (!rec) SetLastError(ERROR_MOD_NOT_FOUND);
  return rec;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  State& s = state();
  std::lock_guard g(s.lock);
  ModuleRecord* rec = validRecord(module);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!procName || !*procName) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* address = nullptr;
  if (rec->exports) {
    if (auto it = rec->exports->find(procName); it != rec->exports->end()) address = it->second;
  } else if (rec->dl) {
    address = dlsym(rec->dl, procName);
  }
  if (!address) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

BOOL FreeLibrary(HMODULE module) {
  State& s = state();
  std::lock_guard g(s.lock);
  ModuleRecord* rec = validRecord(module);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (rec->refs > 0) --rec->refs;
  if (rec->refs == 0 && !rec->permanent) {
    s.live.erase(rec);
    s.byKey.erase(rec->key);
    if (rec->dl) dlclose(rec->dl);
    delete rec;
  }
  return TRUE;
}

QString GetModuleFileName(HMODULE module) {
  if (!module) return GetProgramFileName();
  State& s = state();
  std::lock_guard g(s.lock);
  ModuleRecord* rec = validRecord(module);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  return rec->key == u"program:" ? GetProgramFileName() : rec->path;
}

BOOL SetDllDirectoryW(const QString& path) {
  State& s = state();
  std::lock_guard g(s.lock);
  s.dllDirectory = path;
  return TRUE;
}

QString GetDllDirectory() {
  State& s = state();
  std::lock_guard g(s.lock);
  return s.dllDirectory;
}

UINT SetErrorMode(UINT mode) {
  State& s = state();
  std::lock_guard g(s.lock);
  const UINT old = s.errorMode;
  s.errorMode = mode;
  return old;
}

QStringList LibraryFilesIn(const QString& folder, const QString& pattern) {
  QStringList paths;
  if (folder.isEmpty()) return paths;
  const QDir dir(folder);
  for (const QString& file : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    paths << QFileInfo(dir.absoluteFilePath(file)).absoluteFilePath();
  return paths;
}
