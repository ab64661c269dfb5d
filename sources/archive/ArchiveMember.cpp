#include "sources/archive/ArchiveMember.h"
#include <QFileInfo>
#include "foundation/zip/UnZipManager.h"
#include "foundation/zip/RarReader.h"

namespace {
constexpr char16_t kNameMark = 1;  // between an index and a member name

struct TZipSelector {
  QString archive, name;
  int index = 0;
};

// The archive path runs to the first comma, or to a later one as soon as the text before it
// names an existing file (paths may hold commas).
TZipSelector zipSelector(const QString& rest) {
  TZipSelector z;
  qsizetype split = rest.indexOf(QLatin1Char(','));
  if (split < 0) {
    z.archive = rest;
    return z;
  }
  // For "x,y.zip,2" the first split leaves "x"; if that is no file, the split moves to the next
  // comma and "x,y.zip" is the archive. Once the left part is a file the loop ends, so later
  // commas belong to the selector. If no part is a file, the last comma counts.
  for (qsizetype next = rest.indexOf(QLatin1Char(','), split + 1); next >= 0 && !QFileInfo(rest.left(split)).isFile();
       next = rest.indexOf(QLatin1Char(','), split + 1))
    split = next;
  z.archive = rest.left(split);
  const QString selector = rest.mid(split + 1);
  if (const qsizetype mark = selector.indexOf(QChar(kNameMark)); mark >= 0) {
    bool ok = false;
    z.index = selector.left(mark).toInt(&ok);
    // -1 fails the range checks of the callers, so only the name can find the member.
    if (!ok) z.index = -1;
    z.name = selector.mid(mark + 1);
  } else {
    // Without a mark the text serves as both: "3" is tried as a member's name, then as index 3. An
    // empty selector gives no name and index 0, the first member.
    z.index = selector.toInt();
    z.name = selector;
  }
  return z;
}

struct TRarSelector {
  QString archive;
  int index = 0;
};

TRarSelector rarSelector(const QString& rest) {
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  if (comma < 0) return {rest, 0};
  return {rest.left(comma), rest.mid(comma + 1).toInt()};
}

bool hasPrefix(const QString& name, const char* prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); }

TStream* zipMember(const QString& rest) {
  const TZipSelector z = zipSelector(rest);
  TUnZipManager zip;
  if (!zip.OpenZipFile(z.archive, false)) return nullptr;
  std::unique_ptr<TMemoryStream> m = z.name.isEmpty() ? nullptr : zip.GetStreamByFileName(z.name);
  // The index steps in when the name found nothing or a member of no bytes.
  if ((!m || m->GetSize() == 0) && z.index >= 0 && z.index < zip.GetFileCount()) m = zip.GetStreamByIndex(z.index);
  if (m) m->Seek(0, soBeginning);
  return m.release();
}

QString zipMemberFileName(const QString& rest) {
  const TZipSelector z = zipSelector(rest);
  TUnZipManager zip;
  if (!zip.OpenZipFile(z.archive, false)) return QString();
  // The same choice as the extraction: by name first, then by index.
  for (int i = 0; !z.name.isEmpty() && i < zip.GetFileCount(); ++i)
    if (zip.GetLocalFile(i).filename.compare(z.name, Qt::CaseInsensitive) == 0) return zip.GetLocalFile(i).filename;
  return z.index >= 0 && z.index < zip.GetFileCount() ? zip.GetLocalFile(z.index).filename : QString();
}

TStream* rarMember(const QString& rest) {
  const TRarSelector r = rarSelector(rest);
  TRARReader rar;
  if (!rar.LoadRarFile(r.archive) || !rar.OpenFileAtArchiveByIndex(r.index)) return nullptr;
  // The stream is taken out of the reader, which would otherwise free it on return.
  return rar.FStream.release();
}

QString rarMemberFileName(const QString& rest) {
  const TRarSelector r = rarSelector(rest);
  TRARReader rar;
  QStringList names;
  if (!rar.LoadRarFile(r.archive)) return QString();
  rar.GetFileList(names);
  return r.index >= 0 && r.index < names.size() ? names[r.index] : QString();
}
}  // namespace

bool IsArchiveMemberName(const QString& name) { return hasPrefix(name, "zip://") || hasPrefix(name, "rar://"); }

QString ArchiveMemberFileName(const QString& name) {
  try {
    if (hasPrefix(name, "zip://")) return zipMemberFileName(name.mid(6));
    if (hasPrefix(name, "rar://")) return rarMemberFileName(name.mid(6));
  } catch (...) {
  }
  return QString();
}

TStream* OpenArchiveMember(const QString& name) {
  try {
    if (hasPrefix(name, "zip://")) return zipMember(name.mid(6));
    if (hasPrefix(name, "rar://")) return rarMember(name.mid(6));
  } catch (...) {
  }
  return nullptr;
}
