#pragma once
// Files for the tag tests, made at test time with ffmpeg and mutagen, and what TagLib reads from
// them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs a program; the exit code is checked by the caller (stdout returned, stderr kept in errors).
int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr);
// Debian's own python3 with mutagen (a user's pyenv may stand first on PATH).
int RunMutagen(const QString& script);
QByteArray ReadWholeFile(const QString& fileName);
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);
QString Sha1Of(const QByteArray& bytes);
// md5 of the decoded audio, for "the writer left the audio alone".
QString AudioMd5(const QString& fileName);
// Duration from ffprobe's packet durations, in seconds.
double FfprobePacketSeconds(const QString& fileName);
int FfprobePacketCount(const QString& fileName);
// The audio bit rate mediainfo reports, in kbit/s.
double MediainfoKbps(const QString& fileName);

struct TTagLibView {
  bool Valid = false;
  QString Title, Artist, Album, Comment, Genre;
  unsigned Year = 0, Track = 0;
  int LengthMs = 0, BitRate = 0, SampleRate = 0, Channels = 0;
  QString PictureSha1;  // the first picture of the format's own tag
};
// kind: "id3v2", "id3v1", "flac", "ogg", "asf", "ape" (APE tag of an MPEG file), or "" for FileRef.
TTagLibView ReadWithTagLib(const QString& fileName, const QString& kind);

// A folder of its own per test, removed afterwards.
class TFixtureDir {
 public:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  // A sine of the given seconds through ffmpeg with extra arguments before the output.
  QString Make(const QString& name, const QStringList& outputArgs, double seconds = 3.0,
               const QStringList& extraInputs = {}) const;
  QString Cover() const;  // a 64 x 64 JPEG
 private:
  QTemporaryDir FDir;
};
