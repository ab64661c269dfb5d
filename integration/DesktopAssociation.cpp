#include "integration/DesktopAssociation.h"
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include "integration/MimeAppsList.h"
#include "platform/vcl/AtomicFile.h"
#include "platform/win32/registry/Registry.h"

namespace {

const QString Folders = QStringLiteral("inode/directory");
// Where the defaults the player replaced are kept: value name = type, data = old default.
const QString BackupKey = QStringLiteral("\\Software\\Rerudoza\\MimeDefaultsBackup");

QString MimeAppsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

QString DesktopEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/") +
         QString::fromLatin1(DesktopEntryName);
}

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool WriteText(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return SaveFileAtomically(path, text.toUtf8());
}

// An Exec argument, quoted (with its escapes) only when it holds a reserved character, as
// simple readers of desktop entries take the first word as the program.
QString ExecArgument(QString path) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  if (std::none_of(path.cbegin(), path.cend(), [](QChar c) { return reserved.contains(c); })) return path;
  for (const char* c : {"\\", "\"", "`", "$"}) path.replace(QString::fromLatin1(c), u'\\' + QString::fromLatin1(c));
  return u'"' + path + u'"';
}

// The default the type had before the player took it ("" when it had none).
QString ReadBackup(const QString& type) {
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    QString value;
    if (reg.OpenKey(BackupKey, false)) reg.TryReadString(type, value);
    return value;
  } catch (...) {
    return QString();
  }
}

void WriteBackup(const QString& type, const QString& previous) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(BackupKey, true) && !reg.ValueExists(type)) reg.WriteString(type, previous);
  } catch (...) {
  }
}

void DropBackup(const QString& type) {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(BackupKey, false)) reg.DeleteValue(type);
  } catch (...) {
  }
}

// The defaults of the released types that the player holds: each gets its old one back.
void AddRestores(const QString& text, const QStringList& types, QMap<QString, QString>& changes) {
  const QString ours = QString::fromLatin1(DesktopEntryName);
  for (const QString& type : types) {
    if (changes.contains(type) || MimeDefaultOf(text, type) != ours) continue;
    changes[type] = ReadBackup(type);
    DropBackup(type);
  }
}

}  // namespace

QStringList MimeTypesOfExtension(const QString& extension) {
  QStringList types;
  if (extension.isEmpty()) return types;
  static const QMimeDatabase db;
  for (const QMimeType& t : db.mimeTypesForFileName(QStringLiteral("file.") + extension.toLower()))
    if (!types.contains(t.name())) types << t.name();
  // An extension shared with a text format (".ts" is also a translation file) keeps only its
  // media types: the player takes no editor's files.
  QStringList media;
  for (const QString& type : types)
    if (!type.startsWith(QStringLiteral("text/"))) media << type;
  return media.isEmpty() ? types : media;
}

void ApplyDesktopAssociations(const QStringList& associated, const QStringList& released, bool folderVerbs,
                              const QString& programFile) {
  QStringList ourTypes;
  for (const QString& ext : associated)
    for (const QString& type : MimeTypesOfExtension(ext))
      if (!ourTypes.contains(type)) ourTypes << type;
  if (folderVerbs) ourTypes << Folders;

  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=The Rerudoza\nGenericName=Media Player\n"
                            "Exec=%1 %F\nTerminal=false\nCategories=AudioVideo;Player;\nMimeType=%2\n")
                            .arg(ExecArgument(programFile), ourTypes.isEmpty() ? QString() : ourTypes.join(u';') + u';');
  if (!WriteText(DesktopEntryPath(), entry)) return;

  const QString text = ReadText(MimeAppsPath());
  const QString ours = QString::fromLatin1(DesktopEntryName);
  QMap<QString, QString> changes;
  for (const QString& type : ourTypes) {
    const QString previous = MimeDefaultOf(text, type);
    if (previous == ours) continue;
    WriteBackup(type, previous);
    changes[type] = ours;
  }
  QStringList releasedTypes;
  for (const QString& ext : released) releasedTypes << MimeTypesOfExtension(ext);
  if (!folderVerbs) releasedTypes << Folders;
  AddRestores(text, releasedTypes, changes);
  if (!changes.isEmpty()) WriteText(MimeAppsPath(), SetMimeDefaults(text, changes));
}

void RestoreDesktopAssociation(const QString& extension) {
  const QStringList types = MimeTypesOfExtension(extension);
  // The entry stops naming the types, or the desktop would still fall back on it.
  const QString entryPath = DesktopEntryPath();
  if (QFile::exists(entryPath)) {
    QStringList lines = ReadText(entryPath).split(u'\n');
    bool changed = false;
    for (QString& line : lines) {
      if (!line.startsWith(QStringLiteral("MimeType="))) continue;
      QStringList named = line.mid(9).split(u';', Qt::SkipEmptyParts);
      const qsizetype before = named.size();
      for (const QString& type : types) named.removeAll(type);
      if (named.size() == before) continue;
      line = QStringLiteral("MimeType=") + (named.isEmpty() ? QString() : named.join(u';') + u';');
      changed = true;
    }
    if (changed) WriteText(entryPath, lines.join(u'\n'));
  }
  const QString path = MimeAppsPath();
  if (!QFile::exists(path)) return;
  const QString text = ReadText(path);
  QMap<QString, QString> changes;
  AddRestores(text, types, changes);
  if (!changes.isEmpty()) WriteText(path, SetMimeDefaults(text, changes));
}
