#pragma once
// A downloaded ZIP or RAR archive of subtitles: its members, and one member (with its VobSub
// partner, ".sub" beside ".idx") written into a folder under its base name only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TUnZipManager;
class TMemoryStream;

class TSubtitleArchive {
 public:
  TSubtitleArchive();
  ~TSubtitleArchive();
  TSubtitleArchive(const TSubtitleArchive&) = delete;
  TSubtitleArchive& operator=(const TSubtitleArchive&) = delete;
  // rar: the bytes go through a file in workFolder, which is removed with the archive object.
  bool Open(const QByteArray& bytes, bool rar, const QString& workFolder);
  // The members' names as stored (folders included).
  const QStringList& Members() const { return FMembers; }
  // Writes member index into folder; its path, empty when it could not be extracted. A ".sub"
  // or ".idx" brings its partner of the same name along (partner: its path, or empty).
  QString Extract(int index, const QString& folder, QString* partner);

 private:
  std::unique_ptr<TMemoryStream> member(int index);
  QString writeMember(int index, const QString& folder);
  std::unique_ptr<TMemoryStream> FSource;
  std::unique_ptr<TUnZipManager> FZip;
  QString FRarFile;
  QStringList FMembers;
};

// The base name of an archive member: no folders, no drive, nothing that climbs; empty when
// nothing usable is left.
QString SafeMemberName(const QString& member);
