#include "platform/win32/registry/Registry.h"

#include <vector>

namespace {

void RaiseFor(const char* format, const QString& name) {
  throw ERegistryException(QString::fromLatin1(format).arg(name));
}

constexpr const char* kInvalidType = "Invalid data type for '%1'";
constexpr const char* kGetFailed = "Failed to get data for '%1'";
constexpr const char* kSetFailed = "Failed to set data for '%1'";

bool IsRelative(const QString& key) { return !key.startsWith(QLatin1Char('\\')); }

QString WithoutLeadingSlash(const QString& key) { return IsRelative(key) ? key : key.mid(1); }

QStringList SubKeyNames(HKEY key) {
  QStringList names;
  DWORD count = 0, maxLen = 0;
  if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS)
    return names;
  std::vector<WCHAR> buffer(maxLen + 1);
  for (DWORD i = 0; i < count; ++i) {
    DWORD len = maxLen + 1;
    if (RegEnumKeyEx(key, i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      names << QString(reinterpret_cast<const QChar*>(buffer.data()), len);
  }
  return names;
}

void CopyValues(HKEY src, HKEY dst) {
  DWORD count = 0, maxName = 0, maxData = 0;
  if (RegQueryInfoKey(src, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                      nullptr) != ERROR_SUCCESS)
    return;
  std::vector<WCHAR> name(maxName + 1);
  std::vector<BYTE> data(maxData + 1);
  for (DWORD i = 0; i < count; ++i) {
    DWORD nameLen = maxName + 1, dataLen = maxData, type = 0;
    if (RegEnumValue(src, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen) == ERROR_SUCCESS)
      RegSetValueEx(dst, QString(reinterpret_cast<const QChar*>(name.data()), nameLen), 0, type, data.data(), dataLen);
  }
}

// Subkey names are taken before anything is created, so a target inside the source cannot recurse.
void CopyTree(HKEY src, HKEY dst, const QStringList& children) {
  CopyValues(src, dst);
  for (const QString& child : children) {
    HKEY from = nullptr, to = nullptr;
    if (RegOpenKeyEx(src, child, 0, KEY_READ, &from) != ERROR_SUCCESS) continue;
    const QStringList grandChildren = SubKeyNames(from);
    if (RegCreateKeyEx(dst, child, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &to, nullptr) ==
        ERROR_SUCCESS) {
      CopyTree(from, to, grandChildren);
      RegCloseKey(to);
    }
    RegCloseKey(from);
  }
}

}  // namespace

TRegDataType DataTypeToRegData(DWORD type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

DWORD RegDataToDataType(TRegDataType type) {
  switch (type) {
    case rdString: return REG_SZ;
    case rdExpandString: return REG_EXPAND_SZ;
    case rdInteger: return REG_DWORD;
    case rdBinary: return REG_BINARY;
    default: return REG_NONE;
  }
}

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(REGSAM access) : FRootKey(HKEY_CURRENT_USER), FAccess(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY value) {
  if (FRootKey == value) return;
  FRootKey = value;
  CloseKey();
}

HKEY TRegistry::GetBaseKey(bool relative) const { return (FCurrentKey && relative) ? FCurrentKey : FRootKey; }

HKEY TRegistry::GetKey(const QString& key) {
  HKEY result = nullptr;
  if (RegOpenKeyEx(GetBaseKey(IsRelative(key)), WithoutLeadingSlash(key), 0, FAccess, &result) != ERROR_SUCCESS)
    return nullptr;
  return result;
}

HKEY TRegistry::CreateKeyBelowBase(const QString& key) {
  HKEY result = nullptr;
  if (RegCreateKeyEx(GetBaseKey(IsRelative(key)), WithoutLeadingSlash(key), 0, QString(), REG_OPTION_NON_VOLATILE,
                     FAccess, nullptr, &result, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return result;
}

void TRegistry::ChangeKey(HKEY value, const QString& path) {
  CloseKey();
  FCurrentKey = value;
  FCurrentPath = path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const bool relative = IsRelative(key);
  QString path = WithoutLeadingSlash(key);
  HKEY opened = (!canCreate || path.isEmpty()) ? GetKey(key) : CreateKeyBelowBase(key);
  if (!opened) return false;
  if (FCurrentKey && relative) path = FCurrentPath + QLatin1Char('\\') + path;
  ChangeKey(opened, path);
  return true;
}

void TRegistry::CloseKey() {
  if (!FCurrentKey) return;
  RegCloseKey(FCurrentKey);
  FCurrentKey = nullptr;
  FCurrentPath.clear();
}

bool TRegistry::KeyExists(const QString& key) {
  const REGSAM oldAccess = FAccess;
  FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
  HKEY opened = GetKey(key);
  FAccess = oldAccess;
  if (opened) RegCloseKey(opened);
  return opened != nullptr;
}

bool TRegistry::DeleteKey(const QString& key) {
  const bool relative = IsRelative(key);
  const HKEY oldKey = FCurrentKey;
  const QString oldPath = FCurrentPath;
  if (HKEY doomed = GetKey(key)) {
    // Last to first, so the indexes still to visit stay valid while subkeys go.
    FCurrentKey = doomed;
    TRegKeyInfo info;
    if (GetKeyInfo(info)) {
      std::vector<WCHAR> name(info.MaxSubKeyLen + 1);
      for (int i = info.NumSubKeys - 1; i >= 0; --i) {
        DWORD len = DWORD(info.MaxSubKeyLen) + 1;
        if (RegEnumKeyEx(doomed, DWORD(i), name.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
          DeleteKey(QString(reinterpret_cast<const QChar*>(name.data()), len));
      }
    }
    FCurrentKey = oldKey;
    FCurrentPath = oldPath;
    RegCloseKey(doomed);
  }
  return RegDeleteKey(GetBaseKey(relative), WithoutLeadingSlash(key)) == ERROR_SUCCESS;
}

void TRegistry::MoveKey(const QString& oldName, const QString& newName, bool del) {
  if (!KeyExists(oldName) || KeyExists(newName)) return;
  HKEY src = GetKey(oldName);
  if (!src) return;
  const QStringList children = SubKeyNames(src);
  if (HKEY dst = CreateKeyBelowBase(newName)) {
    CopyTree(src, dst, children);
    RegCloseKey(dst);
    RegCloseKey(src);
    if (del) DeleteKey(oldName);
    return;
  }
  RegCloseKey(src);
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo();
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKey(FCurrentKey, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                      &maxData, nullptr, &info.FileTime) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = int(subKeys);
  info.MaxSubKeyLen = int(maxSubKey);
  info.NumValues = int(values);
  info.MaxValueLen = int(maxValueName);
  info.MaxDataLen = int(maxData);
  return true;
}

QStringList TRegistry::GetKeyNames() { return SubKeyNames(FCurrentKey); }

QStringList TRegistry::GetValueNames() {
  QStringList names;
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return names;
  std::vector<WCHAR> buffer(info.MaxValueLen + 1);
  for (int i = 0; i < info.NumValues; ++i) {
    DWORD len = DWORD(info.MaxValueLen) + 1;
    if (RegEnumValue(FCurrentKey, DWORD(i), buffer.data(), &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
      names << QString(reinterpret_cast<const QChar*>(buffer.data()), len);
  }
  return names;
}

bool TRegistry::GetDataInfo(const QString& valueName, TRegDataInfo& info) {
  info = TRegDataInfo();
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueEx(FCurrentKey, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  info.RegData = DataTypeToRegData(type);
  info.DataSize = int(size);
  return true;
}

TRegDataType TRegistry::GetDataType(const QString& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const QString& valueName) {
  TRegDataInfo info;
  return GetDataInfo(valueName, info) ? info.DataSize : -1;
}

bool TRegistry::ValueExists(const QString& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

bool TRegistry::DeleteValue(const QString& name) { return RegDeleteValue(FCurrentKey, name) == ERROR_SUCCESS; }

void TRegistry::PutData(const QString& name, const void* buffer, int bufSize, DWORD type) {
  if (bufSize < 0 || RegSetValueEx(FCurrentKey, name, 0, type, static_cast<const BYTE*>(buffer), DWORD(bufSize)) !=
                         ERROR_SUCCESS)
    RaiseFor(kSetFailed, name);
}

int TRegistry::GetData(const QString& name, void* buffer, int bufSize, TRegDataType& regData) {
  DWORD type = REG_NONE, size = DWORD(bufSize);
  if (RegQueryValueEx(FCurrentKey, name, nullptr, &type, static_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    RaiseFor(kGetFailed, name);
  regData = DataTypeToRegData(type);
  return int(size);
}

QString TRegistry::ReadString(const QString& name) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return QString();
  if (info.RegData != rdString && info.RegData != rdExpandString) RaiseFor(kInvalidType, name);
  int size = info.DataSize == 1 ? 2 : info.DataSize;
  if (size <= 0) return QString();
  std::vector<char16_t> text((size + 1) / 2 + 1, 0);
  TRegDataType regData;
  size = GetData(name, text.data(), size, regData);
  const qsizetype chars = (size + 1) / 2;
  qsizetype end = 0;
  while (end < chars && text[end] != 0) ++end;
  return QString(reinterpret_cast<const QChar*>(text.data()), end);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
  PutData(name, value.utf16(), int((value.size() + 1) * 2), REG_SZ);
}

int TRegistry::ReadInteger(const QString& name) {
  int value = 0;
  if (!TryReadInteger(name, value)) RaiseFor(kGetFailed, name);
  return value;
}

void TRegistry::WriteInteger(const QString& name, int value) { PutData(name, &value, 4, REG_DWORD); }

bool TRegistry::TryReadInteger(const QString& name, int& value) {
  DWORD type = REG_NONE, size = 4;
  std::uint32_t bytes = 0;
  const LONG r = RegQueryValueEx(FCurrentKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&bytes), &size);
  if (r == ERROR_FILE_NOT_FOUND || (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)) return false;
  if (DataTypeToRegData(type) != rdInteger || r != ERROR_SUCCESS) RaiseFor(kInvalidType, name);
  value = int(bytes);
  return true;
}

bool TRegistry::TryReadString(const QString& name, QString& value) {
  char16_t small[256];
  DWORD type = REG_NONE, size = sizeof small;
  const LONG r = RegQueryValueEx(FCurrentKey, name, nullptr, &type, reinterpret_cast<BYTE*>(small), &size);
  if (r == ERROR_FILE_NOT_FOUND || (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)) return false;
  const TRegDataType kind = DataTypeToRegData(type);
  if (kind != rdString && kind != rdExpandString) RaiseFor(kInvalidType, name);
  if (r == ERROR_MORE_DATA) {
    value = ReadString(name);
    return true;
  }
  const qsizetype chars = qsizetype(size + 1) / 2;
  qsizetype end = 0;
  while (end < chars && small[end] != 0) ++end;
  value = QString(reinterpret_cast<const QChar*>(small), end);
  return true;
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufSize) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return 0;
  if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > bufSize) RaiseFor(kInvalidType, name);
  TRegDataType regData;
  return GetData(name, buffer, info.DataSize, regData);
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int bufSize) {
  PutData(name, buffer, bufSize, REG_BINARY);
}
