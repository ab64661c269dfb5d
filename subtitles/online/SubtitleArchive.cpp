/*
 * Lists the members of a ZIP or RAR archive held in memory and writes chosen ones to disk. Open
 * fills FMembers, and a position in that list is the index that Extract, writeMember and member
 * pass along to the unpacker. A ZIP is read from FSource through FZip, while a RAR is read from
 * the file named by FRarFile. Extract therefore has nothing to give until Open has succeeded.
 */
#include "subtitles/online/SubtitleArchive.h"
#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include "foundation/strings/MyWideStrings.h"
#include "foundation/zip/UnZipManager.h"
#include "foundation/zip/RarReader.h"

QString SafeMemberName(const QString& member) {
  QString name = member;
  // Both slash styles are reduced to one first, so that "C:\x\drive.srt" is cut to "drive.srt"
  // even where a backslash is an ordinary character.
  name.replace(u'\\', u'/');
  name = name.mid(name.lastIndexOf(u'/') + 1);
  if (name.size() >= 2 && name[1] == u':') name = name.mid(2);  // a drive letter
  name = name.trimmed();
  // Tested after trimming, so " .. " is refused as well. A NUL would end the path early once it is
  // handed to open() as a C string.
  if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) return QString();
  return name;
}

TSubtitleArchive::TSubtitleArchive() = default;

TSubtitleArchive::~TSubtitleArchive() {
  if (!FRarFile.isEmpty()) QFile::remove(FRarFile);
}

bool TSubtitleArchive::Open(const QByteArray& bytes, bool rar, const QString& workFolder) {
  FMembers.clear();
  if (bytes.isEmpty()) return false;
  if (rar) {
    FRarFile = workFolder + QStringLiteral("/archive.rar");
    QFile f(FRarFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size()) return false;
    // Closing flushes QFile's buffer, so the reader below finds the whole archive on disk.
    f.close();
    TRARReader reader;
    if (!reader.LoadRarFile(FRarFile)) return false;
    reader.GetFileList(FMembers);
    return !FMembers.isEmpty();
  }
  FSource = std::make_unique<TMemoryStream>();
  FSource->Write(bytes.constData(), std::int32_t(bytes.size()));
  // Writing left the position at the end; the unpacker has to start at the first byte.
  FSource->Seek(0, soBeginning);
  FZip = std::make_unique<TUnZipManager>();
  // FZip gets a bare pointer and FSource keeps the ownership. FSource is declared before FZip in
  // the class, so it is destroyed after it.
  if (!FZip->OpenZipStream(FSource.get())) return false;
  TMyWideStrings names;
  FZip->GetFileList(names, true);
  for (int i = 0; i < names.GetCount(); ++i) FMembers << names.Get(i);
  return !FMembers.isEmpty();
}

std::unique_ptr<TMemoryStream> TSubtitleArchive::member(int index) {
  if (FZip) return FZip->GetStreamByIndex(index);
  if (FRarFile.isEmpty()) return nullptr;
  // The archive is opened again for each extraction: the list walked it to its end.
  TRARReader reader;
  if (!reader.LoadRarFile(FRarFile) || !reader.OpenFileAtArchiveByIndex(index)) return nullptr;
  // The reader is local, so its stream is moved out and belongs to the caller.
  return std::move(reader.FStream);
}

// Created new (never over an existing file or through a link) under the base name only.
QString TSubtitleArchive::writeMember(int index, const QString& folder) {
  const QString name = SafeMemberName(FMembers.value(index));
  if (name.isEmpty()) return QString();
  std::unique_ptr<TMemoryStream> data = member(index);
  // A member without any bytes counts as a failure and creates no file.
  if (!data || data->GetSize() <= 0) return QString();
  const QString path = folder + u'/' + name;
  // Two members such as "a/x.srt" and "b/x.srt" share one target name: the second open fails and
  // gives an empty path.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return QString();
  const auto* p = static_cast<const char*>(data->Memory());
  std::int64_t left = data->GetSize();
  bool ok = true;
  while (left > 0 && ok) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; zero or
    // an error ends it.
    const ssize_t n = ::write(fd, p, std::size_t(left));
    ok = n > 0;
    if (ok) p += n, left -= n;
  }
  ::close(fd);
  if (!ok) {
    QFile::remove(path);
    return QString();
  }
  return path;
}

QString TSubtitleArchive::Extract(int index, const QString& folder, QString* partner) {
  if (partner) partner->clear();
  if (index < 0 || index >= FMembers.size()) return QString();
  const QString chosen = writeMember(index, folder);
  if (chosen.isEmpty()) return chosen;
  // VobSub: the index and the picture file belong together.
  const QString upper = FMembers[index].toUpper();
  const bool sub = upper.endsWith(QStringLiteral(".SUB")), idx = upper.endsWith(QStringLiteral(".IDX"));
  if ((sub || idx) && partner) {
    // Folder and name must both match, ignoring case: "subs/Movie.sub" looks for "SUBS/MOVIE.IDX".
    // If the partner cannot be written, partner stays empty and the chosen file is still returned.
    const QString wanted = upper.left(upper.size() - 4) + (sub ? QStringLiteral(".IDX") : QStringLiteral(".SUB"));
    for (int i = 0; i < FMembers.size(); ++i)
      if (i != index && FMembers[i].toUpper() == wanted) {
        *partner = writeMember(i, folder);
        break;
      }
  }
  return chosen;
}
