#include "pipeline/mapper/RegistrationHooks.h"

#include <utility>
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

std::atomic<bool> FilterHooksInstalled{false};
thread_local ComPtr<IFilterMapper2> ActiveFakeMapper;

void InstallFilterHooks() {
  if (FilterHooksInstalled) return;
  SetDllDirectoryW(QString());
  FilterHooksInstalled = true;
}

void UninstallFilterHooks() {
  if (FilterHooksInstalled.exchange(false)) SetDllDirectoryW(QString());
  ActiveFakeMapper.Reset();
}

HRESULT HookedCoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
  IFilterMapper2* fake = ActiveFakeMapper.Get();
  if (!fake) return CoCreateInstanceBelowThreadHook(rclsid, pUnkOuter, dwClsContext, riid, ppv);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid == CLSID_FilterMapper) return REGDB_E_CLASSNOTREG;
  if (rclsid == CLSID_FilterMapper2) {
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (riid != IID_IUnknown && riid != IFilterMapper2::iid) return E_NOINTERFACE;
    fake->AddRef();
    *ppv = fake;
    return S_OK;
  }
  return CoCreateInstanceBelowThreadHook(rclsid, pUnkOuter, dwClsContext, riid, ppv);
}

namespace {
const TRegistryFunctions& store() { return RegistryStoreFunctions(); }
bool recording() { return ActiveFakeMapper.Get() != nullptr; }
bool isFake(HKEY key) { return key == FakeRegistryKey; }
bool isPredefined(HKEY key) { return (ULONG_PTR(key) >> (sizeof(ULONG_PTR) * 8 - 1)) != 0; }

LONG handOutFakeKey(HKEY* phkResult) {
  if (!phkResult) return LONG(ERROR_INVALID_PARAMETER);
  *phkResult = FakeRegistryKey;
  return LONG(ERROR_SUCCESS);
}

LONG hookedRegCloseKey(HKEY hKey) {
  if (recording() && isFake(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegCloseKey(hKey);
}

LONG hookedRegFlushKey(HKEY hKey) {
  if (recording() && isFake(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegFlushKey(hKey);
}

LONG hookedRegCreateKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  if (recording()) return handOutFakeKey(phkResult);
  return store().RegCreateKey(hKey, lpSubKey, phkResult);
}

LONG hookedRegCreateKeyEx(HKEY hKey, const QString& lpSubKey, DWORD Reserved, const QString& lpClass, DWORD dwOptions,
                          REGSAM samDesired, const void* lpSecurityAttributes, HKEY* phkResult,
                          DWORD* lpdwDisposition) {
  if (recording()) return handOutFakeKey(phkResult);
  return store().RegCreateKeyEx(hKey, lpSubKey, Reserved, lpClass, dwOptions, samDesired, lpSecurityAttributes,
                                phkResult, lpdwDisposition);
}

LONG hookedRegOpenKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  if (recording()) return handOutFakeKey(phkResult);
  return store().RegOpenKey(hKey, lpSubKey, phkResult);
}

// Opens that ask to write values or make subkeys get the fake key; opens that only read reach
// the store (and below the fake key there is nothing to read).
LONG hookedRegOpenKeyEx(HKEY hKey, const QString& lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult) {
  if (recording() && (isFake(hKey) || (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0))
    return handOutFakeKey(phkResult);
  return store().RegOpenKeyEx(hKey, lpSubKey, ulOptions, samDesired, phkResult);
}

bool swallowsWrite(HKEY hKey) { return recording() && (isFake(hKey) || isPredefined(hKey)); }

LONG hookedRegDeleteKey(HKEY hKey, const QString& lpSubKey) {
  if (swallowsWrite(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegDeleteKey(hKey, lpSubKey);
}

LONG hookedRegDeleteValue(HKEY hKey, const QString& lpValueName) {
  if (swallowsWrite(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegDeleteValue(hKey, lpValueName);
}

LONG hookedRegSetValue(HKEY hKey, const QString& lpSubKey, DWORD dwType, const QString& lpData, DWORD cbData) {
  if (swallowsWrite(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegSetValue(hKey, lpSubKey, dwType, lpData, cbData);
}

LONG hookedRegSetValueEx(HKEY hKey, const QString& lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                         DWORD cbData) {
  if (swallowsWrite(hKey)) return LONG(ERROR_SUCCESS);
  return store().RegSetValueEx(hKey, lpValueName, Reserved, dwType, lpData, cbData);
}

LONG hookedRegEnumKeyEx(HKEY hKey, DWORD dwIndex, WCHAR* lpName, DWORD* lpcchName, DWORD* lpReserved, WCHAR* lpClass,
                        DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  if (recording() && isFake(hKey)) return LONG(ERROR_NO_MORE_ITEMS);
  return store().RegEnumKeyEx(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

LONG hookedRegEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                        DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (recording() && isFake(hKey)) return LONG(ERROR_NO_MORE_ITEMS);
  return store().RegEnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG hookedRegQueryInfoKey(HKEY hKey, WCHAR* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                           DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                           DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                           FILETIME* lpftLastWriteTime) {
  if (recording()) return LONG(ERROR_SUCCESS);
  return store().RegQueryInfoKey(hKey, lpClass, lpcchClass, lpReserved, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen,
                                 lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor,
                                 lpftLastWriteTime);
}

LONG hookedRegQueryValue(HKEY hKey, const QString& lpSubKey, WCHAR* lpData, LONG* lpcbData) {
  if (recording() && isFake(hKey)) {
    if (lpcbData) *lpcbData = 0;
    return LONG(ERROR_SUCCESS);
  }
  return store().RegQueryValue(hKey, lpSubKey, lpData, lpcbData);
}

LONG hookedRegQueryValueEx(HKEY hKey, const QString& lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                           DWORD* lpcbData) {
  if (recording() && isFake(hKey)) {
    if (lpcbData) *lpcbData = 0;
    return LONG(ERROR_SUCCESS);
  }
  return store().RegQueryValueEx(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

const TRegistryFunctions hookTable{
    &hookedRegCloseKey,    &hookedRegFlushKey,   &hookedRegCreateKey,   &hookedRegCreateKeyEx,
    &hookedRegDeleteKey,   &hookedRegDeleteValue, &hookedRegEnumKeyEx,   &hookedRegEnumValue,
    &hookedRegOpenKey,     &hookedRegOpenKeyEx,  &hookedRegQueryInfoKey, &hookedRegQueryValue,
    &hookedRegQueryValueEx, &hookedRegSetValue,  &hookedRegSetValueEx,
};
}  // namespace

const TRegistryFunctions& FilterHookRegistryFunctions() { return hookTable; }

TFilterHookRecording::TFilterHookRecording(IFilterMapper2* mapper)
    : FPrevious(std::exchange(ActiveFakeMapper, ComPtr<IFilterMapper2>(mapper))),
      FRegistry(&hookTable),
      FCreate(&HookedCoCreateInstance) {}

TFilterHookRecording::~TFilterHookRecording() { ActiveFakeMapper = std::move(FPrevious); }
