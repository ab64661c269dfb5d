/*
 * Translates Windows-style path text into native paths and finds files whose letter case differs
 * from the name asked for. The splitting functions work on text alone and accept both separators;
 * the existence and lookup functions go through ToNativePath and then ask LocalFiles.
 * ResolvePathNoCase walks a path one component at a time with FindFileNoCase. The mount queries
 * read the type of the file system that holds the path.
 */
#include "platform/win32/Path.h"
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include "platform/win32/LocalFiles.h"
#include "platform/win32/Program.h"

namespace {
qsizetype lastDelimiter(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (IsPathDelimiter(path[i])) return i;
  // With -1 the callers' "+ 1" gives 0, so a path without a separator is all file name.
  return -1;
}
// The mark counts anywhere in the text, not just after a leading scheme.
bool isUrl(const QString& path) { return path.contains(u"://"); }
}  // namespace

bool IsDrivePath(const QString& path) {
  return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':' &&
         IsPathDelimiter(path[2]);
}

bool IsNetworkPath(const QString& path) {
  if (isUrl(path)) return true;
  return path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]);
}

bool IsLocalPath(const QString& path) { return !path.isEmpty() && !IsNetworkPath(path); }

bool IsAbsolutePath(const QString& path) {
  return IsDrivePath(path) || IsNetworkPath(path) || path.startsWith(u'/');
}

QString ToNativePath(const QString& path) {
  if (isUrl(path)) return path;
  QString out;
  out.reserve(path.size());
  const bool share = IsNetworkPath(path);
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = IsPathDelimiter(path[i]) ? QChar(u'/') : path[i];
    // Position 1 is exempt for a share, so "//srv//a" becomes "//srv/a" while "a//b" becomes
    // "a/b".
    if (c == u'/' && out.endsWith(u'/') && !(share && i == 1)) continue;
    out += c;
  }
  return out;
}

QString ToProgramPath(const QString& path) {
  if (path.isEmpty()) return path;
  if (IsAbsolutePath(path)) return ToNativePath(path);
  // "\Core\x" turns into "/Core/x" here; its leading "/" must go before the program folder, which
  // ends in "/", is put in front.
  QString rel = ToNativePath(path);
  while (rel.startsWith(u'/')) rel.remove(0, 1);
  if (rel.startsWith(u"./")) rel.remove(0, 2);
  return GetProgramFolder() + rel;
}

bool FileExists(const QString& path) {
  const TFileFacts facts = FileFacts(ToNativePath(path));
  // Anything but a folder counts, devices and pipes included.
  return facts.Exists && !facts.IsDir;
}

bool DirectoryExists(const QString& path) { return FileFacts(ToNativePath(path)).IsDir; }

QString FindFileNoCase(const QString& folder, const QString& name) {
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) return {};
  const QString dir = ToNativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
  // Tested first so that an exact match wins over one differing in case, and the folder need not
  // be listed.
  if (PathExists(JoinFolderName(dir, name))) return JoinFolderName(dir, name);
  // When several names differ in case alone, the first in FolderEntries' sorted order is taken.
  for (const TFolderEntry& e : FolderEntries(dir))
    if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return JoinFolderName(dir, e.Name);
  return {};
}

QString ResolvePathNoCase(const QString& path) {
  const QString native = ToNativePath(path);
  if (native.isEmpty() || isUrl(native)) return {};
  if (PathExists(native)) return native;
  const QStringList parts = native.split(u'/', Qt::SkipEmptyParts);
  QString current = native.startsWith(u'/') ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    if (part == u"." || part == u"..") {
      current += part + u'/';
      continue;
    }
    // For "/Media/clip.AVI" stored as "/media/Clip.avi", current grows from "/" to "/media/" to
    // "/media/Clip.avi/", and the last separator is cut after the loop.
    const QString found = FindFileNoCase(current, part);
    if (found.isEmpty()) return {};
    // An empty folder is searched as ".", which puts "./" before the name; it is dropped to keep
    // the relative form asked for.
    current = current.isEmpty() && found.startsWith(u"./") ? found.mid(2) : found;
    current += u'/';
  }
  current.chop(1);
  return current;
}

QString ExtractFileName(const QString& path) { return path.mid(lastDelimiter(path) + 1); }

QString ExtractFilePath(const QString& path) {
  qsizetype i = lastDelimiter(path);
  // "C:name" has no separator, so the part up to the colon counts as its folder.
  if (i < 0 && path.size() >= 2 && path[1] == u':') i = 1;
  return path.left(i + 1);
}

QString ExtractFileDir(const QString& path) {
  QString dir = ExtractFilePath(path);
  // Roots keep their separator: "C:\a\b.avi" gives "C:\a", but "C:\b.avi" gives "C:\".
  if (dir.size() > 1 && IsPathDelimiter(dir.back()) && !(dir.size() == 3 && dir[1] == u':')) dir.chop(1);
  return dir;
}

QString ExtractFileExt(const QString& path) {
  const QString name = ExtractFileName(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  const qsizetype nameStart = lastDelimiter(path) + 1;
  // A dot in a folder name is no extension: "a.b/c" with ".srt" becomes "a.b/c.srt".
  const qsizetype dot = path.lastIndexOf(u'.');
  return (dot >= nameStart ? path.left(dot) : path) + ext;
}

QString IncludeTrailingPathDelimiter(const QString& path) {
  if (path.isEmpty() || IsPathDelimiter(path.back())) return path;
  const qsizetype i = lastDelimiter(path);
  return path + (i >= 0 ? path[i] : QChar(u'/'));
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
  QString p = path;
  // At most one separator goes, and a lone "/" stays.
  if (p.size() > 1 && IsPathDelimiter(p.back())) p.chop(1);
  return p;
}

namespace {
QByteArray mountType(const QString& path) {
  if (path.isEmpty() || isUrl(path)) return {};
  QString native = ToNativePath(path);
  // Climbs to the nearest existing parent, so a file not yet created is judged by the folder above
  // it.
  QFileInfo fi(native);
  while (!fi.exists() && fi.path() != fi.filePath()) fi = QFileInfo(fi.path());
  return QStorageInfo(fi.absoluteFilePath()).fileSystemType().toLower();
}
}  // namespace

bool IsOpticalMountPath(const QString& path) {
  const QByteArray t = mountType(path);
  return t == "iso9660" || t == "udf";
}

bool IsNetworkMountPath(const QString& path) {
  const QByteArray t = mountType(path);
  // Prefixes also take in variants such as "nfs4" and "smb3"; an empty type matches none.
  return t.startsWith("nfs") || t == "cifs" || t.startsWith("smb") || t.contains("sshfs") || t == "9p" ||
         t.startsWith("fuse.rclone") || t == "afs";
}
