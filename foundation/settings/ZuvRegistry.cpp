#include "foundation/settings/ZuvRegistry.h"

#include "foundation/files/DataFolder.h"
#include "platform/vcl/SysUtils.h"

#include <QHash>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

QString SettingsRegistryKey = QStringLiteral("\\Software\\Rerudoza\\");
QString SettingsIdentityKey = QStringLiteral("Zuv3.0");
QString OptionAreaKey = QStringLiteral("OptionArea");
QString SelectedOptionSet;
bool UseIniSettings = false;

namespace {

// Guards the shared INI object (its creation included) and every store object's INI section
// names; each single INI access takes it.
std::mutex SettingsIniLock;
std::shared_ptr<TZuvMemIniFile> SharedIni;
bool SettingsIniProtected = false;

// Portable changes reach the file soon after they are made, so a crash or a kill keeps them; the
// exit still writes it. The file is written once changes pause for a moment (at most a few
// seconds after the first of them), on a thread of its own.
class TIniWriter {
 public:
  ~TIniWriter() { Stop(); }
  void Changed() {
    std::lock_guard g(FLock);
    const auto now = std::chrono::steady_clock::now();
    if (!FPending) FFirst = now;
    FPending = true;
    FDue = std::min(now + kQuiet, FFirst + kLongest);
    if (!FThread.joinable()) {
      FStop = false;
      FThread = std::thread([this] { run(); });
    }
    FWake.notify_all();
  }
  // No write is left waiting: the caller writes the file itself or discards it.
  void Stop() {
    {
      std::lock_guard g(FLock);
      FStop = true;
      FPending = false;
      FWake.notify_all();
    }
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

 private:
  static constexpr auto kQuiet = std::chrono::milliseconds(1000), kLongest = std::chrono::milliseconds(5000);
  void run();
  std::mutex FLock;
  std::condition_variable FWake;
  std::thread FThread;
  bool FPending = false, FStop = false;
  std::chrono::steady_clock::time_point FFirst, FDue;
};
TIniWriter& iniWriter() {
  static TIniWriter writer;
  return writer;
}

void TIniWriter::run() {
  std::unique_lock l(FLock);
  while (!FStop) {
    if (!FPending) {
      FWake.wait(l);
      continue;
    }
    if (FWake.wait_until(l, FDue) != std::cv_status::timeout || std::chrono::steady_clock::now() < FDue) continue;
    FPending = false;
    l.unlock();
    {
      std::lock_guard g(SettingsIniLock);
      try {
        if (SharedIni && !SettingsIniProtected) SharedIni->UpdateFile();
      } catch (...) {
        // The file stays as it was; the next change or the exit tries again.
      }
    }
    l.lock();
  }
}

const QString kStr = QStringLiteral("str:");
const QString kInt = QStringLiteral("int:");
const QString kBin = QStringLiteral("bin:");
const QString kDefaultEntry = QStringLiteral("@");
constexpr QChar kBackslash = u'\\';

[[noreturn]] void RaiseInvalidType(const QString& name) {
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// A printable mark: control characters at the ends of a line are trimmed away.
constexpr QChar kNameEscape = QChar(0x241B);

// An INI entry name ends at "=", a line starting with "[" or ";" is no entry, the blanks at its
// ends go and a line break ends it: value names (paths and addresses among them) carry those
// characters, and the mark itself, as the mark and four hexadecimal digits.
bool NeedsEscape(const QString& name, qsizetype i) {
  const QChar c = name[i];
  if (c == u'=' || c == u'[' || c == u']' || c == u'\r' || c == u'\n' || c == kNameEscape) return true;
  if (i == 0 && c == u';') return true;
  return c == u' ' && (i == 0 || i == name.size() - 1);
}

QString EntryName(const QString& name) {
  if (name.isEmpty()) return kDefaultEntry;
  QString out;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (NeedsEscape(name, i)) out += kNameEscape + QStringLiteral("%1").arg(name[i].unicode(), 4, 16, QLatin1Char('0'));
    else out += name[i];
  }
  return out;
}

QString NameOfEntry(const QString& entry) {
  if (!entry.contains(kNameEscape)) return entry;
  QString out;
  for (qsizetype i = 0; i < entry.size(); ++i) {
    bool ok = false;
    const ushort code = entry[i] == kNameEscape && i + 4 < entry.size() ? entry.mid(i + 1, 4).toUShort(&ok, 16) : 0;
    if (ok) {
      out += QChar(code);
      i += 4;
    } else {
      out += entry[i];
    }
  }
  return out;
}

// An INI line cannot hold a line break, so "str:" text escapes CR, LF and the escape character
// itself; text without them is stored as it is.
constexpr QChar kEscape = QChar(0x1B);

QString EscapeText(const QString& text) {
  if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(kEscape)) return text;
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (c == u'\r') out += QString(kEscape) + u'r';
    else if (c == u'\n') out += QString(kEscape) + u'n';
    else if (c == kEscape) out += QString(kEscape) + kEscape;
    else out += c;
  }
  return out;
}

QString UnescapeText(const QString& text) {
  if (!text.contains(kEscape)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == kEscape && i + 1 < text.size()) {
      const QChar n = text[i + 1];
      if (n == u'r' || n == u'n' || n == kEscape) {
        out += n == u'r' ? QChar(u'\r') : n == u'n' ? QChar(u'\n') : kEscape;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The value text of a stored entry and what its prefix says.
struct Stored {
  QString prefix;
  QString rest;
};
Stored Split(const QString& stored) { return Stored{stored.left(4), stored.mid(4)}; }

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

QString HexOf(const unsigned char* bytes, qsizetype count) {
  static const char digits[] = "0123456789ABCDEF";
  QString out(count * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < count; ++i) {
    out[2 * i] = QLatin1Char(digits[bytes[i] >> 4]);
    out[2 * i + 1] = QLatin1Char(digits[bytes[i] & 15]);
  }
  return out;
}

bool IsAtOrBelow(const QString& section, const QString& path) {
  if (section.compare(path, Qt::CaseInsensitive) == 0) return true;
  return section.size() > path.size() && section.startsWith(path, Qt::CaseInsensitive) &&
         section[path.size()] == kBackslash;
}

QStringList SectionsAtOrBelow(TZuvMemIniFile& ini, const QString& path) {
  QStringList all, found;
  ini.ReadSections(all);
  for (const QString& s : all)
    if (IsAtOrBelow(s, path)) found << s;
  return found;
}

// Registry names relative to the same base: equal, or one inside the other.
bool Overlaps(QString a, QString b) {
  if (a.startsWith(kBackslash) != b.startsWith(kBackslash)) return false;
  while (a.endsWith(kBackslash)) a.chop(1);
  while (b.endsWith(kBackslash)) b.chop(1);
  return IsAtOrBelow(a, b) || IsAtOrBelow(b, a);
}

}  // namespace

TZuvRegistry::TZuvRegistry(bool useini) : FReg(std::make_unique<TRegistry>()) { init(useini); }

TZuvRegistry::TZuvRegistry(bool useini, std::uint32_t usage) : FReg(std::make_unique<TRegistry>(REGSAM(usage))) {
  init(useini);
}

void TZuvRegistry::init(bool useini) {
  if (useini) {
    std::lock_guard lock(SettingsIniLock);
    // A file that could not be read is never loaded nor written: its settings stay for the user.
    if (!SharedIni)
      SharedIni = std::make_shared<TZuvMemIniFile>(SettingsIniProtected ? QString() : GetConfigIniFile(),
                                                   TEncoding::Unicode());
    Fini = SharedIni;
  }
}

TZuvRegistry::~TZuvRegistry() {
  // A key left open by the destroying thread is released with the object.
  while (FCritSec.IsOwned() && FLockCount > 0) CloseKey();
}

void TZuvRegistry::Lock() { FCritSec.Enter(); }
void TZuvRegistry::Unlock() { FCritSec.Leave(); }
bool TZuvRegistry::TryLock() { return FCritSec.TryEnter(); }

void TZuvRegistry::lockForOpen() {
  FCritSec.Enter();
  if (++FLockCount > 1) CloseKey();  // the same thread opens again without closing
  IsOpened = true;
}

bool TZuvRegistry::OpenKey(const QString& key, bool canCreate) {
  // Both backends reserve the object to one thread, so a second thread's keys and values can
  // never land in the first one's key.
  lockForOpen();
  if (!Fini) {
    FReg->CloseKey();
    if (FReg->OpenKey(key, canCreate)) return true;
    // Nobody closes a key that did not open: the object is free again at once, or every other
    // thread's next key would wait for this one for ever.
    CloseKey();
    return false;
  }
  std::lock_guard lock(SettingsIniLock);
  if (key.startsWith(kBackslash)) {
    QString section = key;
    if (section.size() > 1 && section.endsWith(kBackslash)) section.chop(1);
    FBaseSection = section;
    FCurrentSection = section;
  } else if (key.isEmpty()) {
    FCurrentSection = FBaseSection;  // the base key itself, as an empty registry path opens it
  } else {
    FCurrentSection = FBaseSection;
    if (!FCurrentSection.isEmpty() && !FCurrentSection.endsWith(kBackslash)) FCurrentSection += kBackslash;
    FCurrentSection += key;
  }
  return true;
}

void TZuvRegistry::CloseKey() {
  if (FCritSec.IsOwned()) {
    if (!Fini) FReg->CloseKey();
    IsOpened = false;
    if (FLockCount > 0) {
      --FLockCount;
      FCritSec.Leave();
    }
    return;
  }
  // Another thread may be inside its OpenKey..CloseKey: its key stays open.
  if (!FCritSec.TryEnter()) return;
  if (!Fini) FReg->CloseKey();
  IsOpened = false;
  FCritSec.Leave();
}

QString TZuvRegistry::iniKeyPath(const QString& key) const {
  if (key.startsWith(kBackslash)) {
    QString path = key;
    while (path.size() > 1 && path.endsWith(kBackslash)) path.chop(1);
    return path;
  }
  if (key.isEmpty()) return FCurrentSection;
  if (FCurrentSection.isEmpty()) return key;
  return FCurrentSection + kBackslash + key;
}

bool TZuvRegistry::iniRead(const QString& name, QString& stored) {
  std::lock_guard lock(SettingsIniLock);
  const QString entry = EntryName(name);
  return Fini->FindValue(FCurrentSection, entry, stored);
}

void TZuvRegistry::iniWrite(const QString& name, const QString& stored) {
  try {
    std::lock_guard lock(SettingsIniLock);
    Fini->WriteString(FCurrentSection, EntryName(name), stored);
  } catch (...) {
    // Portable settings never fail a caller's write.
  }
  iniWriter().Changed();
}

QString TZuvRegistry::ReadString(const QString& name) {
  if (!Fini) return FReg->ReadString(name);
  QString value;
  TryReadString(name, value);
  return value;
}

bool TZuvRegistry::TryReadString(const QString& name, QString& value) {
  if (!Fini) return FReg->TryReadString(name, value);
  QString stored;
  if (!iniRead(name, stored)) return false;
  value = textOfStored(stored);
  return true;
}

bool TZuvRegistry::TryReadInteger(const QString& name, std::int32_t& value) {
  if (!Fini) {
    int v = 0;
    if (!FReg->TryReadInteger(name, v)) return false;
    value = v;
    return true;
  }
  QString stored;
  if (!iniRead(name, stored)) return false;
  value = StrToIntDef(Split(stored).rest, 0);
  return true;
}

QString TZuvRegistry::textOfStored(const QString& stored) {
  const Stored s = Split(stored);
  if (s.prefix == kBin) {
    QString out(s.rest.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.rest.size(); ++i) {
      const unsigned char low = static_cast<unsigned char>(s.rest[i].unicode() & 0xFF);
      out.replace(2 * i, 2, HexOf(&low, 1));
    }
    return out;
  }
  return s.prefix == kStr ? UnescapeText(s.rest) : s.rest;
}

void TZuvRegistry::WriteString(const QString& name, const QString& value) {
  if (!Fini) return FReg->WriteString(name, value);
  iniWrite(name, kStr + EscapeText(value));
}

std::int32_t TZuvRegistry::ReadInteger(const QString& name) {
  if (!Fini) return FReg->ReadInteger(name);
  std::int32_t value = 0;
  TryReadInteger(name, value);
  return value;
}

void TZuvRegistry::WriteInteger(const QString& name, std::int32_t value) {
  if (!Fini) return FReg->WriteInteger(name, value);
  iniWrite(name, kInt + QString::number(value));
}

std::int32_t TZuvRegistry::ReadBinaryData(const QString& name, void* buffer, std::int32_t bufSize) {
  if (!Fini) return FReg->ReadBinaryData(name, buffer, bufSize);
  QString stored;
  if (!iniRead(name, stored)) return 0;
  const Stored s = Split(stored);
  auto* out = static_cast<unsigned char*>(buffer);
  if (s.prefix == kBin) {
    const qsizetype size = s.rest.size() / 2;
    if (size > bufSize) RaiseInvalidType(name);
    for (qsizetype i = 0; i < size; ++i) {
      const int hi = HexDigit(s.rest[2 * i]), lo = HexDigit(s.rest[2 * i + 1]);
      out[i] = (hi < 0 || lo < 0) ? 0 : static_cast<unsigned char>(hi * 16 + lo);
    }
    return std::int32_t(size);
  }
  if (s.prefix == kStr) {
    // As many bytes of the UTF-16 text as it has characters.
    const QString text = UnescapeText(s.rest);
    if (text.size() > bufSize) RaiseInvalidType(name);
    if (!text.isEmpty()) std::memcpy(out, text.utf16(), std::size_t(text.size()));
    return std::int32_t(text.size());
  }
  if (s.prefix == kInt) {
    if (bufSize < 4) RaiseInvalidType(name);
    const std::int32_t value = StrToIntDef(s.rest, 0);
    std::memcpy(out, &value, 4);
    return 4;
  }
  if (bufSize < 0) RaiseInvalidType(name);
  return 0;
}

void TZuvRegistry::WriteBinaryData(const QString& name, const void* buffer, std::int32_t bufSize) {
  if (!Fini) return FReg->WriteBinaryData(name, buffer, bufSize);
  if (bufSize < 0 || (bufSize > 0 && !buffer)) return;  // a failed write, dropped like the others
  iniWrite(name, kBin + HexOf(static_cast<const unsigned char*>(buffer), bufSize));
}

TDateTime TZuvRegistry::ReadDateTime(const QString& name) {
  TDateTime value = 0;
  ReadBinaryData(name, &value, sizeof(value));
  return value;
}

void TZuvRegistry::WriteDateTime(const QString& name, TDateTime value) {
  WriteBinaryData(name, &value, sizeof(value));
}

TRegDataType TZuvRegistry::GetDataType(const QString& valueName) {
  if (!Fini) return FReg->GetDataType(valueName);
  QString stored;
  if (!iniRead(valueName, stored)) return rdUnknown;
  const QString prefix = Split(stored).prefix;
  return prefix == kStr ? rdString : prefix == kInt ? rdInteger : prefix == kBin ? rdBinary : rdUnknown;
}

std::int32_t TZuvRegistry::GetDataSize(const QString& valueName) {
  if (!Fini) return FReg->GetDataSize(valueName);
  QString stored;
  if (!iniRead(valueName, stored)) return 0;
  const Stored s = Split(stored);
  if (s.prefix == kBin) return std::int32_t(s.rest.size() / 2);
  if (s.prefix == kStr) return std::int32_t(UnescapeText(s.rest).size());
  if (s.prefix == kInt) return 4;
  return 0;
}

bool TZuvRegistry::ValueExists(const QString& name) {
  if (!Fini) return FReg->ValueExists(name);
  std::lock_guard lock(SettingsIniLock);
  return Fini->ValueExists(FCurrentSection, EntryName(name));
}

bool TZuvRegistry::DeleteValue(const QString& name) {
  if (!Fini) return FReg->DeleteValue(name);
  std::lock_guard lock(SettingsIniLock);
  const QString entry = EntryName(name);
  if (!Fini->ValueExists(FCurrentSection, entry)) return false;
  Fini->DeleteKey(FCurrentSection, entry);
  iniWriter().Changed();
  return true;
}

bool TZuvRegistry::KeyExists(const QString& key) {
  if (!Fini) return FReg->KeyExists(key);
  std::lock_guard lock(SettingsIniLock);
  return !SectionsAtOrBelow(*Fini, iniKeyPath(key)).isEmpty();
}

bool TZuvRegistry::DeleteKey(const QString& key) {
  if (!Fini) return FReg->DeleteKey(key);
  std::lock_guard lock(SettingsIniLock);
  for (const QString& s : SectionsAtOrBelow(*Fini, iniKeyPath(key))) {
    try {
      Fini->EraseSection(s);
    } catch (...) {
      // The other sections are still tried.
    }
  }
  iniWriter().Changed();
  return true;
}

void TZuvRegistry::MoveKey(const QString& oldName, const QString& newName, bool del) {
  // A key moved into itself (or over its own parent) would be deleted with its copy.
  if (!Fini) {
    if (!Overlaps(oldName, newName)) FReg->MoveKey(oldName, newName, del);
    return;
  }
  std::lock_guard lock(SettingsIniLock);
  iniWriter().Changed();
  const QString oldPath = iniKeyPath(oldName);
  const QString newPath = iniKeyPath(newName);
  if (IsAtOrBelow(oldPath, newPath) || IsAtOrBelow(newPath, oldPath)) return;
  // Every section at or below the old key, so children that exist only through their own
  // children are moved too.
  const QStringList sections = SectionsAtOrBelow(*Fini, oldPath);
  for (const QString& from : sections) {
    const QString to = newPath + from.mid(oldPath.size());
    QStringList names;
    Fini->ReadSection(from, names);
    for (const QString& n : names) {
      try {
        Fini->WriteString(to, n, Fini->ReadString(from, n, QString()));
      } catch (...) {
        // Dropped; the remaining entries are still copied.
      }
    }
  }
  if (!del) return;
  for (const QString& s : sections) {
    try {
      Fini->EraseSection(s);
    } catch (...) {
    }
  }
}

void TZuvRegistry::GetKeyNames(QStringList& strings) {
  strings.clear();
  if (!Fini) {
    strings = FReg->GetKeyNames();
    return;
  }
  std::lock_guard lock(SettingsIniLock);
  const QString prefix = FCurrentSection + kBackslash;
  QStringList all;
  Fini->ReadSections(all);
  QHash<QString, bool> seen;
  for (const QString& s : all) {
    if (s.size() <= prefix.size() || !s.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const QString child = s.mid(prefix.size()).section(kBackslash, 0, 0);
    if (child.isEmpty()) continue;
    const QString folded = child.toCaseFolded();
    if (seen.contains(folded)) continue;
    seen.insert(folded, true);
    strings << child;
  }
}

void TZuvRegistry::GetValueNames(QStringList& strings) {
  strings.clear();
  if (!Fini) {
    strings = FReg->GetValueNames();
    return;
  }
  std::lock_guard lock(SettingsIniLock);
  QStringList names;
  Fini->ReadSection(FCurrentSection, names);
  for (const QString& n : names)
    if (n != kDefaultEntry) strings << NameOfEntry(n);
}

void InitializeZuvRegistry() {
  iniWriter().Stop();
  std::lock_guard lock(SettingsIniLock);
  SharedIni.reset();
  SettingsRegistryKey = QStringLiteral("\\Software\\Rerudoza\\");
  SettingsIdentityKey = QStringLiteral("Zuv3.0");
  OptionAreaKey = QStringLiteral("OptionArea");
  SelectedOptionSet.clear();
  UseIniSettings = false;
}

void ProtectSettingsIni() {
  iniWriter().Stop();
  std::lock_guard lock(SettingsIniLock);
  SettingsIniProtected = true;
  SharedIni.reset();
}

void FinalizeZuvRegistry() {
  iniWriter().Stop();
  std::lock_guard lock(SettingsIniLock);
  if (!SharedIni || SettingsIniProtected) return;
  try {
    SharedIni->UpdateFile();
  } catch (...) {
    // The previous file stays as it was; this session's portable changes are lost.
  }
  SharedIni.reset();
}

void DiscardSharedSettingsIni() {
  iniWriter().Stop();
  std::lock_guard lock(SettingsIniLock);
  SharedIni.reset();
}

std::shared_ptr<TZuvMemIniFile> SharedSettingsIni() {
  std::lock_guard lock(SettingsIniLock);
  return SharedIni;
}

QString IniEntryName(const QString& name) { return name.isEmpty() ? name : EntryName(name); }
QString NameOfIniEntry(const QString& entry) { return NameOfEntry(entry); }
