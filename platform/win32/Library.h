#pragma once
// Loading modules by their Windows file names.
//
// A name resolves first to a virtual module (one compiled into the program and registered by its
// Windows file name), else to a shared object found by our file rules: the file name in lower case
// as "lib<base>.so" or "<base>.so", looked up only in the program folder and its "Core" and
// "PlugIns" folders (a name with a folder part: relative to the program folder). An absolute path
// is tried as given first. The current directory, LD_LIBRARY_PATH and the system search path are
// never used.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <map>
#include <string>
#include "platform/win32/LastError.h"
#include "platform/win32/Program.h"
#include "platform/win32/WinTypes.h"

using FARPROC = void*;

// Accepted and ignored: every load is already restricted to the program's folders.
constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

// Export name -> address of a virtual module.
using VirtualModuleExports = std::map<std::string, void*>;

template <class F>
void* ExportAddress(F* function) { return reinterpret_cast<void*>(function); }

// Registers (or replaces) a module compiled into the program under a Windows file name. Matching
// uses the file-name part only, case-insensitively ("\Core\LAVSplitter.ax" = "lavsplitter.ax").
void RegisterVirtualModule(const QString& windowsName, const VirtualModuleExports& exports);
void UnregisterVirtualModule(const QString& windowsName);
// Registers installed system libraries (by soname, opened once and kept) as one virtual module
// with the exports named, each from the first library that has it. False, and nothing
// registered, when a library is not installed or an export is missing.
bool RegisterSystemLibraryModule(const QString& windowsName, std::initializer_list<const char*> sonames,
                                 std::initializer_list<const char*> exportNames);

// Loads a module; repeated loads of one module return the same handle and count references.
// nullptr with GetLastError() = ERROR_MOD_NOT_FOUND (or ERROR_INVALID_PARAMETER) on failure.
HMODULE LoadLibraryW(const QString& fileName);
HMODULE LoadLibraryExW(const QString& fileName, HANDLE reserved, DWORD flags);
// The loader that never shows an error box; the error mode is recorded only.
HMODULE SafeLoadLibrary(const QString& fileName, UINT errorMode = SEM_NOOPENFILEERRORBOX);
// An already loaded or virtual module by name, without loading or counting a reference; an
// empty name gives the program itself (its exported symbols). nullptr with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(const QString& moduleName);
// nullptr with ERROR_PROC_NOT_FOUND for a missing export, ERROR_INVALID_HANDLE for a bad handle.
FARPROC GetProcAddress(HMODULE module, const char* procName);
// Binds a function pointer to an export by name; false (and nullptr) when it is missing.
// A call into a module's code: whatever it throws ends that call and nothing else.
template <class F>
void GuardedOutsideCall(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

template <class F>
bool BindProc(HMODULE module, F& entry, const char* name) {
  entry = reinterpret_cast<F>(GetProcAddress(module, name));
  return entry != nullptr;
}
BOOL FreeLibrary(HMODULE module);
// nullptr = the program's executable; else the native path of the loaded file (a virtual module
// answers with its Windows name). Empty with ERROR_INVALID_HANDLE for an unknown handle.
QString GetModuleFileName(HMODULE module);

// Recorded only (the search order never includes the current directory anyway).
BOOL SetDllDirectoryW(const QString& path);
QString GetDllDirectory();
UINT SetErrorMode(UINT mode);

// The absolute paths of a folder's files that match the pattern ("in_*.so"), in name order:
// what plug-in hosts load, never looking elsewhere.
QStringList LibraryFilesIn(const QString& folder, const QString& pattern);

// The native files a Windows module name would be loaded from, in search order (exposed for
// diagnostics and tests).
QStringList ModuleCandidatePaths(const QString& fileName);
