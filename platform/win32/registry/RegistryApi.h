#pragma once
// The registry functions, shaped like the Win32 wide-character ones. Input names are QString
// (null or empty means the key itself or the default value); name outputs are WCHAR buffers with
// counts in characters, data buffers are bytes with counts in bytes, as the callers expect.
//
// Paths use "\"; a leading "\" and empty components are ignored, so "\A\B" is A\B below hKey.
// Rights are checked on the handle passed: reading values needs KEY_QUERY_VALUE, writing or deleting
// values KEY_SET_VALUE, making a new subkey KEY_CREATE_SUB_KEY, enumerating subkeys
// KEY_ENUMERATE_SUB_KEYS, deleting a subkey any write right. Predefined keys have every right.
// A key with subkeys cannot be deleted; handles of a deleted key give ERROR_KEY_DELETED.
//
// Every call goes through a table of function pointers: the calling thread's table when one is
// set with SetThreadRegistryFunctions, otherwise RegistryStoreFunctions(). A diverting table
// reaches the real store through RegistryStoreFunctions().
#include "platform/win32/WinTypes.h"

#include <QString>

#include <cstdint>

using REGSAM = DWORD;

// Predefined root keys (sign-extended, so their top bit is set as callers test).
// A constant, so the handles are initialised statically, before any other global uses them.
template <std::uint32_t V>
constexpr ULONG_PTR PredefinedKeyValue = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(V)));
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000000u>);
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000001u>);
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000002u>);
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000003u>);
inline const HKEY HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000004u>);
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000005u>);
inline const HKEY HKEY_DYN_DATA = reinterpret_cast<HKEY>(PredefinedKeyValue<0x80000006u>);

// Access rights of keys (the standard rights are in WinTypes.h).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = (STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE;
constexpr REGSAM KEY_WRITE = (STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = (STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                   KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK) & ~SYNCHRONIZE;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// RegCreateKeyEx options and dispositions. Volatile keys are kept like the others.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_OPTION_CREATE_LINK = 2;
constexpr DWORD REG_OPTION_BACKUP_RESTORE = 4;
constexpr DWORD REG_OPTION_OPEN_LINK = 8;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);
LONG RegCreateKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult);
LONG RegCreateKeyEx(HKEY hKey, const QString& lpSubKey, DWORD Reserved, const QString& lpClass, DWORD dwOptions,
                    REGSAM samDesired, const void* lpSecurityAttributes, HKEY* phkResult, DWORD* lpdwDisposition);
LONG RegDeleteKey(HKEY hKey, const QString& lpSubKey);
LONG RegDeleteValue(HKEY hKey, const QString& lpValueName);
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, WCHAR* lpName, DWORD* lpcchName, DWORD* lpReserved, WCHAR* lpClass,
                  DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                  DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
LONG RegOpenKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult);
LONG RegOpenKeyEx(HKEY hKey, const QString& lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegQueryInfoKey(HKEY hKey, WCHAR* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                     DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen,
                     DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);
// The key's default value as text; lpcbData in bytes, the terminating NUL included.
LONG RegQueryValue(HKEY hKey, const QString& lpSubKey, WCHAR* lpData, LONG* lpcbData);
LONG RegQueryValueEx(HKEY hKey, const QString& lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData);
// Sets the default value of lpSubKey (created when missing) to lpData as REG_SZ; cbData is ignored.
LONG RegSetValue(HKEY hKey, const QString& lpSubKey, DWORD dwType, const QString& lpData, DWORD cbData);
LONG RegSetValueEx(HKEY hKey, const QString& lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);

// The one place every registry call passes through.
struct TRegistryFunctions {
  decltype(&::RegCloseKey) RegCloseKey;
  decltype(&::RegFlushKey) RegFlushKey;
  decltype(&::RegCreateKey) RegCreateKey;
  decltype(&::RegCreateKeyEx) RegCreateKeyEx;
  decltype(&::RegDeleteKey) RegDeleteKey;
  decltype(&::RegDeleteValue) RegDeleteValue;
  decltype(&::RegEnumKeyEx) RegEnumKeyEx;
  decltype(&::RegEnumValue) RegEnumValue;
  decltype(&::RegOpenKey) RegOpenKey;
  decltype(&::RegOpenKeyEx) RegOpenKeyEx;
  decltype(&::RegQueryInfoKey) RegQueryInfoKey;
  decltype(&::RegQueryValue) RegQueryValue;
  decltype(&::RegQueryValueEx) RegQueryValueEx;
  decltype(&::RegSetValue) RegSetValue;
  decltype(&::RegSetValueEx) RegSetValueEx;
};

// The functions backed by the persistent store.
const TRegistryFunctions& RegistryStoreFunctions();
// The calling thread's table (nullptr: the store's). Returns the previous one. The table must
// outlive its use; other threads are never affected.
const TRegistryFunctions* SetThreadRegistryFunctions(const TRegistryFunctions* table);
const TRegistryFunctions* ThreadRegistryFunctions();

// Sets a thread's table for one scope and restores the previous one.
class TRegistryDiversion {
 public:
  explicit TRegistryDiversion(const TRegistryFunctions* table) : FPrevious(SetThreadRegistryFunctions(table)) {}
  ~TRegistryDiversion() { SetThreadRegistryFunctions(FPrevious); }
  TRegistryDiversion(const TRegistryDiversion&) = delete;
  TRegistryDiversion& operator=(const TRegistryDiversion&) = delete;

 private:
  const TRegistryFunctions* FPrevious;
};

// Where the calling thread's registry stood at one moment, for callers that keep what they read:
// two equal stamps, taken on any threads of this process, mean no write was committed to that
// registry in between, neither by this process nor by another one.
struct TRegistryStamp {
  QString path;
  std::uint64_t generation = 0;
  friend bool operator==(const TRegistryStamp&, const TRegistryStamp&) = default;
};
// False when no stamp can be given and nothing read may be kept: the thread has a table of its
// own set (it may answer differently from the store), or the store cannot be read.
bool RegistryChangeStamp(TRegistryStamp* stamp);

// The calling thread's writes to this user's registry for one scope go in one commit, as the
// system registry keeps writes in memory and flushes them later: a list of many keys is saved
// at the cost of one. Each write still succeeds or fails alone; nested scopes join the outer
// one. Nothing changes while the thread has a table of its own set.
class TRegistryWriteBatch {
 public:
  TRegistryWriteBatch();
  ~TRegistryWriteBatch();
  TRegistryWriteBatch(const TRegistryWriteBatch&) = delete;
  TRegistryWriteBatch& operator=(const TRegistryWriteBatch&) = delete;

 private:
  void* FStore = nullptr;
};

// Where this user's registry lives: $ZUV_CONFIG_HOME, else $XDG_CONFIG_HOME, else ~/.config,
// followed by "/rerudoza/registry.db".
QString RegistryDatabasePath();
