#include "platform/com/ClassesRootValues.h"

#include "platform/win32/registry/RegistryApi.h"

namespace {
// Values larger than this are treated as unreadable rather than allocated.
constexpr DWORD kMaxValueSize = 16 * 1024 * 1024;

class TKey {
 public:
  TKey(const QString& path, REGSAM access) {
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, access, &FKey) != LONG(ERROR_SUCCESS)) FKey = nullptr;
  }
  ~TKey() {
    if (FKey) RegCloseKey(FKey);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  HKEY get() const { return FKey; }

 private:
  HKEY FKey = nullptr;
};
}  // namespace

bool ReadClassesRootValue(const QString& keyPath, const QString& valueName, DWORD& type, QByteArray& data) {
  TKey key(keyPath, KEY_READ);
  if (!key.get()) return false;
  // The value may change between the size query and the read: retry a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = 0;
    if (RegQueryValueEx(key.get(), valueName, nullptr, &type, nullptr, &size) != LONG(ERROR_SUCCESS)) return false;
    if (size > kMaxValueSize) return false;
    data.resize(qsizetype(size));
    DWORD got = size;
    const LONG rc = RegQueryValueEx(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
    if (rc == LONG(ERROR_MORE_DATA)) continue;
    if (rc != LONG(ERROR_SUCCESS) || got > size) return false;
    data.resize(qsizetype(got));
    return true;
  }
  return false;
}

QString RegistryStringFromData(const QByteArray& data) {
  const auto* chars = reinterpret_cast<const char16_t*>(data.constData());
  qsizetype n = data.size() / 2;
  for (qsizetype i = 0; i < n; ++i) {
    if (chars[i] == 0) {
      n = i;
      break;
    }
  }
  return QString::fromUtf16(chars, n);
}

QByteArray RegistryDataFromString(const QString& text) {
  QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  b.append(2, '\0');
  return b;
}

QString ReadClassesRootString(const QString& keyPath, const QString& valueName) {
  DWORD type = REG_NONE;
  QByteArray data;
  if (!ReadClassesRootValue(keyPath, valueName, type, data)) return QString();
  if (type != REG_SZ && type != REG_EXPAND_SZ) return QString();
  return RegistryStringFromData(data);
}

QStringList ClassesRootSubKeys(const QString& keyPath) {
  QStringList names;
  TKey key(keyPath, KEY_READ);
  if (!key.get()) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD len = 256;
    if (RegEnumKeyEx(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) != LONG(ERROR_SUCCESS)) break;
    names.push_back(QString::fromUtf16(name, qsizetype(len)));
  }
  return names;
}

LONG WriteClassesRootValue(const QString& keyPath, const QString& valueName, DWORD type, const QByteArray& data) {
  TKey key(keyPath, KEY_SET_VALUE);
  if (!key.get()) return LONG(ERROR_FILE_NOT_FOUND);
  return RegSetValueEx(key.get(), valueName, 0, type, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size()));
}
