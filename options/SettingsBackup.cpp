/*
 * Turns a settings branch into registry script text and writes it to a file. ExportRegistryBranch
 * starts the line list, and ExportRegistryKey walks the keys recursively, appending to that same
 * list. Two readers, one for the registry and one for the settings file, deliver the same value
 * records, so ValueLine formats both sources alike. Credentials are taken out while a text value
 * is formatted, so the stored settings stay as they are.
 */
#include "options/SettingsBackup.h"
#include <QRegularExpression>
#include <QSaveFile>
#include <cstring>
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/RegistryCopy.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"

namespace {

// The data is in the registry's raw form whichever reader filled it: a number is four bytes, a
// text is UTF-16 with its terminator.
struct TValue {
  QString name;
  DWORD type = REG_NONE;
  QByteArray data;
};

// Quotes inside names and texts are escaped as the registry editor reads them back.
QString Quoted(const QString& text) {
  // Backslashes must be doubled before quotes are escaped; the other way round, the backslash put
  // before each quote would be doubled too. So a\"b becomes a\\\"b.
  QString escaped = EscapeRegBackslashes(text);
  escaped.replace(u'"', QStringLiteral("\\\""));
  return u'"' + escaped + u'"';
}

// A stored address keeps no user name or password in the back-up.
QString WithoutCredentials(const QString& text) {
  // The part before the @ may hold no slash, so an @ further along in a path does not match and
  // stays.
  static const QRegularExpression credentials(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"));
  QString out = text;
  out.replace(credentials, QStringLiteral("\\1"));
  return out;
}

// Cuts at the first NUL, which drops the stored terminator and whatever follows it. An odd last
// byte is ignored by the division.
QString TextOf(const QByteArray& data) {
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
  const qsizetype nul = text.indexOf(QChar(0));
  return nul >= 0 ? text.left(nul) : text;
}

// An empty name is the key's default value, which a registry script writes as a bare @.
QString ValueLine(const TValue& v) {
  const QString name = v.name.isEmpty() ? QStringLiteral("@") : Quoted(v.name);
  switch (v.type) {
    case REG_SZ: return name + u'=' + Quoted(WithoutCredentials(TextOf(v.data)));
    case REG_BINARY: return name + QStringLiteral("=hex:") + RegHexBytes(v.data);
    case REG_DWORD: {
      // Starting from zero and copying at most four bytes keeps short data from being read past
      // its end. The number is padded to eight digits: 26 gives dword:0000001A.
      std::uint32_t n = 0;
      std::memcpy(&n, v.data.constData(), std::min<qsizetype>(4, v.data.size()));
      return name + QStringLiteral("=dword:") + QStringLiteral("%1").arg(n, 8, 16, QChar(u'0')).toUpper();
    }
    // The type number goes into the brackets in hexadecimal, so REG_EXPAND_SZ, type 2, is written
    // as hex(2):.
    default:
      // Every other type as its raw bytes, the way the registry editor writes them.
      return name + QStringLiteral("=hex(%1):").arg(v.type, 0, 16) + RegHexBytes(v.data);
  }
}

// Adds the two zero bytes that end a registry string; TextOf takes them off again.
QByteArray Utf16Bytes(const QString& text) {
  QByteArray out(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  out.append(2, '\0');
  return out;
}

// The registry itself.
bool ReadRegistryKey(HKEY root, const QString& path, QStringList& subKeys, std::vector<TValue>& values) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    // The call reads the buffer size from length and overwrites it with the name's length, so it
    // is set anew for each key.
    DWORD length = 256;
    if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subKeys << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[257];
    DWORD length = 257, type = 0, size = 0;
    // The first call passes no data buffer and only learns the name, type and size; the second
    // fetches the data.
    if (RegEnumValue(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    TValue v;
    v.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
    v.type = type;
    v.data = QByteArray(qsizetype(size), '\0');
    // The first call left the name's length here, without room for the terminator, so the full
    // buffer size is restored.
    length = 257;
    if (RegEnumValue(key, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(v.data.data()), &size) != ERROR_SUCCESS)
      break;
    // The size reported by the second call counts, as that is what was really filled.
    v.data.truncate(qsizetype(size));
    values.push_back(v);
  }
  RegCloseKey(key);
  return true;
}

// The settings file of portable mode: its texts, numbers and bytes.
bool ReadStoreKey(const QString& path, QStringList& subKeys, std::vector<TValue>& values) {
  TStoreKeyBlock key(u'\\' + path, false);
  if (!key.Open()) return false;
  SettingsStore->GetKeyNames(subKeys);
  for (const TStoreValue& stored : ReadStoreValues(*SettingsStore.get())) {
    TValue v;
    v.name = stored.Name;
    if (const auto* n = std::get_if<std::int32_t>(&stored.Data)) {
      v.type = REG_DWORD;
      v.data = QByteArray(reinterpret_cast<const char*>(n), 4);
    } else if (const auto* bytes = std::get_if<QByteArray>(&stored.Data)) {
      v.type = REG_BINARY;
      v.data = *bytes;
    } else {
      // What is neither number nor bytes must be text; std::get would throw on another
      // alternative.
      v.type = REG_SZ;
      v.data = Utf16Bytes(std::get<QString>(stored.Data));
    }
    values.push_back(v);
  }
  return true;
}

}  // namespace

// Gives a null string for a root that is not listed.
QString RegistryHiveName(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return QStringLiteral("HKEY_CLASSES_ROOT");
  if (root == HKEY_CURRENT_USER) return QStringLiteral("HKEY_CURRENT_USER");
  if (root == HKEY_LOCAL_MACHINE) return QStringLiteral("HKEY_LOCAL_MACHINE");
  if (root == HKEY_USERS) return QStringLiteral("HKEY_USERS");
  if (root == HKEY_PERFORMANCE_DATA) return QStringLiteral("HKEY_PERFORMANCE_DATA");
  if (root == HKEY_CURRENT_CONFIG) return QStringLiteral("HKEY_CURRENT_CONFIG");
  if (root == HKEY_DYN_DATA) return QStringLiteral("HKEY_DYN_DATA");
  return QString();
}

QString EscapeRegBackslashes(const QString& text) {
  QString out = text;
  out.replace(u'\\', QStringLiteral("\\\\"));
  return out;
}

QString RegHexBytes(const QByteArray& bytes) {
  QStringList pairs;
  // The cast to unsigned keeps a byte above 7F from being sign-extended. The bytes 0A and FF give
  // "0A,FF".
  for (char b : bytes) pairs << QStringLiteral("%1").arg(std::uint8_t(b), 2, 16, QChar(u'0')).toUpper();
  return pairs.join(u',');
}

bool ExportRegistryKey(QStringList& lines, HKEY root, const QString& path) {
  QStringList subKeys;
  std::vector<TValue> values;
  // Portable mode keeps the settings in its file, under the current user's branch.
  const bool store = UseIniSettings && root == HKEY_CURRENT_USER;
  if (!(store ? ReadStoreKey(path, subKeys, values) : ReadRegistryKey(root, path, subKeys, values))) return false;
  // Subkeys come first, so the section of A\B stands before that of A. Their results are not
  // checked: a subkey that does not open is left out and the rest is still exported.
  for (const QString& sub : subKeys) ExportRegistryKey(lines, root, path + u'\\' + sub);
  // A key without values gets no section of its own, though its subkeys already have theirs.
  if (values.empty()) return true;
  lines << QStringLiteral("[%1\\%2]").arg(RegistryHiveName(root), path);
  for (const TValue& v : values) lines << ValueLine(v);
  lines << QString();
  return true;
}

bool ExportRegistryBranch(const QString& fileName, HKEY root, const QString& path) {
  QStringList lines{QStringLiteral("Windows Registry Editor Version 5.00"), QString(), QString()};
  ExportRegistryKey(lines, root, path);
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  // Written whole or not at all: a half-written back-up would import wrongly.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // These two bytes mark little-endian UTF-16, which is the order utf16() gives on Windows.
  file.write("\xFF\xFE", 2);
  file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // Only commit puts the new file in place of the old one; it returns false if an earlier write
  // failed.
  return file.commit();
}
