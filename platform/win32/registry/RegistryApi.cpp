#include "platform/win32/registry/RegistryApi.h"

#include <QDir>

#include <utility>

namespace {

thread_local const TRegistryFunctions* threadTable = nullptr;

// Entries a diverting table leaves empty fall through to the store.
template <auto Member, typename... Args>
LONG Dispatch(Args&&... args) {
  const TRegistryFunctions* table = threadTable;
  auto fn = (table && table->*Member) ? table->*Member : RegistryStoreFunctions().*Member;
  return fn(std::forward<Args>(args)...);
}

}  // namespace

const TRegistryFunctions* SetThreadRegistryFunctions(const TRegistryFunctions* table) {
  return std::exchange(threadTable, table);
}

const TRegistryFunctions* ThreadRegistryFunctions() { return threadTable; }

QString RegistryDatabasePath() {
  QString base = qEnvironmentVariable("ZUV_CONFIG_HOME");
  if (base.isEmpty()) {
    base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base)) base.clear();  // a relative value is invalid by the XDG rules
  }
  if (base.isEmpty()) base = QDir::homePath() + QLatin1String("/.config");
  return base + QLatin1String("/rerudoza/registry.db");
}

LONG RegCloseKey(HKEY hKey) { return Dispatch<&TRegistryFunctions::RegCloseKey>(hKey); }

LONG RegFlushKey(HKEY hKey) { return Dispatch<&TRegistryFunctions::RegFlushKey>(hKey); }

LONG RegCreateKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  return Dispatch<&TRegistryFunctions::RegCreateKey>(hKey, lpSubKey, phkResult);
}

LONG RegCreateKeyEx(HKEY hKey, const QString& lpSubKey, DWORD Reserved, const QString& lpClass, DWORD dwOptions,
                    REGSAM samDesired, const void* lpSecurityAttributes, HKEY* phkResult, DWORD* lpdwDisposition) {
  return Dispatch<&TRegistryFunctions::RegCreateKeyEx>(hKey, lpSubKey, Reserved, lpClass,
                                                       dwOptions, samDesired, lpSecurityAttributes, phkResult,
                                                       lpdwDisposition);
}

LONG RegDeleteKey(HKEY hKey, const QString& lpSubKey) {
  return Dispatch<&TRegistryFunctions::RegDeleteKey>(hKey, lpSubKey);
}

LONG RegDeleteValue(HKEY hKey, const QString& lpValueName) {
  return Dispatch<&TRegistryFunctions::RegDeleteValue>(hKey, lpValueName);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, WCHAR* lpName, DWORD* lpcchName, DWORD* lpReserved, WCHAR* lpClass,
                  DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  return Dispatch<&TRegistryFunctions::RegEnumKeyEx>(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass,
                                                     lpcchClass, lpftLastWriteTime);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                  DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  return Dispatch<&TRegistryFunctions::RegEnumValue>(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType,
                                                     lpData, lpcbData);
}

LONG RegOpenKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  return Dispatch<&TRegistryFunctions::RegOpenKey>(hKey, lpSubKey, phkResult);
}

LONG RegOpenKeyEx(HKEY hKey, const QString& lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult) {
  return Dispatch<&TRegistryFunctions::RegOpenKeyEx>(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

LONG RegQueryInfoKey(HKEY hKey, WCHAR* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                     DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen,
                     DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
  return Dispatch<&TRegistryFunctions::RegQueryInfoKey>(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys,
                                                        lpcbMaxSubKeyLen, lpcbMaxClassLen, lpcValues,
                                                        lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor,
                                                        lpftLastWriteTime);
}

LONG RegQueryValue(HKEY hKey, const QString& lpSubKey, WCHAR* lpData, LONG* lpcbData) {
  return Dispatch<&TRegistryFunctions::RegQueryValue>(hKey, lpSubKey, lpData, lpcbData);
}

LONG RegQueryValueEx(HKEY hKey, const QString& lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData) {
  return Dispatch<&TRegistryFunctions::RegQueryValueEx>(hKey, lpValueName, lpReserved, lpType, lpData,
                                                        lpcbData);
}

LONG RegSetValue(HKEY hKey, const QString& lpSubKey, DWORD dwType, const QString& lpData, DWORD cbData) {
  return Dispatch<&TRegistryFunctions::RegSetValue>(hKey, lpSubKey, dwType, lpData, cbData);
}

LONG RegSetValueEx(HKEY hKey, const QString& lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
  return Dispatch<&TRegistryFunctions::RegSetValueEx>(hKey, lpValueName, Reserved, dwType, lpData,
                                                      cbData);
}
