/*
 * Makes the media files of the tag tests and reads them back with programs and a library
 * independent of the code under test. The command line tools all go through RunTool(), and the
 * helpers above it turn their output into a hash, a duration, a count or a bit rate.
 * ReadWithTagLib() opens a file as the given kind and copies tag, audio properties and picture
 * hash into a plain TTagLibView. The helpers do not report a failed tool themselves: they return
 * an empty text, zero or the path of a file that was not made, and the test's own checks have to
 * notice.
 */
#include "TagFixtures.h"
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>

// Gives the program's exit code, or -1 when it does not start, crashes or runs longer than two
// minutes. On a failed start or a timeout `out` is left as it was, so callers pass an empty array.
int RunTool(const QString& program, const QStringList& args, QByteArray* out) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000)) return -1;
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int RunMutagen(const QString& script) { return RunTool(QStringLiteral("/usr/bin/python3"), {"-c", script}); }

// A file that cannot be opened reads as empty, just like one without content.
QByteArray ReadWholeFile(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
  QFile f(fileName);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QString Sha1Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Mapping only the audio streams keeps an embedded cover out of the hash. The result is ffmpeg's
// whole output line, good for comparing with another call but not a bare hash.
QString AudioMd5(const QString& fileName) {
  QByteArray out;
  RunTool("ffmpeg", {"-loglevel", "error", "-i", fileName, "-map", "0:a", "-f", "md5", "-"}, &out);
  return QString::fromLatin1(out.trimmed());
}

// Adds up the packets one by one and so does not rely on a duration stated in a header. An MP3
// packet at 44.1 kHz adds 1152 / 44100, about 0.026 seconds.
double FfprobePacketSeconds(const QString& fileName) {
  QByteArray out;
  RunTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=duration_time", "-of", "csv=p=0",
                      fileName},
          &out);
  double total = 0;
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) total += line.trimmed().toDouble();
  return total;
}

int FfprobePacketCount(const QString& fileName) {
  QByteArray out;
  RunTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-count_packets", "-show_entries", "stream=nb_read_packets",
                      "-of", "csv=p=0", fileName},
          &out);
  return out.trimmed().toInt();
}

double MediainfoKbps(const QString& fileName) {
  QByteArray out;
  RunTool("mediainfo", {"--Inform=Audio;%BitRate%", fileName}, &out);
  // mediainfo prints bits per second: 128000 becomes 128.
  return out.trimmed().toDouble() / 1000;
}

namespace {
// Goes through a wide string, so text outside Latin-1 survives.
QString q(const TagLib::String& s) { return QString::fromStdWString(s.toWString()); }
QString sha1(const TagLib::ByteVector& v) { return Sha1Of(QByteArray(v.data(), int(v.size()))); }

// Either pointer may be null; the fields it would have filled then keep their defaults. Valid is
// set for any tag object, which the MPEG kinds correct afterwards.
void fill(TTagLibView& view, TagLib::Tag* tag, TagLib::AudioProperties* props) {
  if (tag) {
    view.Valid = true;
    view.Title = q(tag->title());
    view.Artist = q(tag->artist());
    view.Album = q(tag->album());
    view.Comment = q(tag->comment());
    view.Genre = q(tag->genre());
    view.Year = tag->year();
    view.Track = tag->track();
  }
  if (props) {
    view.LengthMs = props->lengthInMilliseconds();
    view.BitRate = props->bitrate();
    view.SampleRate = props->sampleRate();
    view.Channels = props->channels();
  }
}

// An empty text means no tag or no picture, which no hash can equal. Of several pictures the first
// counts.
QString id3v2Picture(TagLib::ID3v2::Tag* tag) {
  if (!tag) return {};
  const auto frames = tag->frameListMap()["APIC"];
  if (frames.isEmpty()) return {};
  return sha1(static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture());
}
}  // namespace

// Everything is copied into the view, because the tags belong to the TagLib file object and go
// away with it at the end of each branch.
TTagLibView ReadWithTagLib(const QString& fileName, const QString& kind) {
  TTagLibView view;
  const QByteArray path = QFile::encodeName(fileName);
  if (kind == u"id3v2" || kind == u"id3v1" || kind == u"ape") {
    TagLib::MPEG::File f(path.constData());
    if (kind == u"id3v2") {
      fill(view, f.ID3v2Tag(), f.audioProperties());
      view.PictureSha1 = id3v2Picture(f.ID3v2Tag());
      // TagLib can hand out a tag object even if the file on disk has no such tag, so Valid is
      // taken from the file and replaces what fill() set.
      view.Valid = f.hasID3v2Tag();
    } else if (kind == u"id3v1") {
      fill(view, f.ID3v1Tag(), f.audioProperties());
      view.Valid = f.hasID3v1Tag();
    } else {
      fill(view, f.APETag(), f.audioProperties());
      view.Valid = f.hasAPETag();
    }
  } else if (kind == u"flac") {
    TagLib::FLAC::File f(path.constData());
    fill(view, f.xiphComment(), f.audioProperties());
    if (!f.pictureList().isEmpty()) view.PictureSha1 = sha1(f.pictureList().front()->data());
  } else if (kind == u"ogg") {
    TagLib::Vorbis::File f(path.constData());
    fill(view, f.tag(), f.audioProperties());
  } else if (kind == u"asf") {
    TagLib::ASF::File f(path.constData());
    fill(view, f.tag(), f.audioProperties());
    if (f.tag() && f.tag()->contains("WM/Picture"))
      view.PictureSha1 = sha1(f.tag()->attribute("WM/Picture").front().toPicture().picture());
  } else {
    // Any other kind, not just the empty one, leaves the choice of format to TagLib.
    TagLib::FileRef f(path.constData());
    fill(view, f.tag(), f.audioProperties());
  }
  return view;
}

QString TFixtureDir::Make(const QString& name, const QStringList& outputArgs, double seconds,
                          const QStringList& extraInputs) const {
  const QString out = Path(name);
  // ffmpeg applies options to the file that follows them, so the order matters: the sine is input
  // 0, the extra inputs come next, then the output options and the output. With {"-i", cover} as
  // extra input, "-map 1" therefore means the cover.
  QStringList args{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("sine=f=440:sample_rate=44100:d=%1").arg(seconds)};
  args << extraInputs << outputArgs << out;
  RunTool("ffmpeg", args);
  return out;
}

QString TFixtureDir::Cover() const {
  const QString out = Path("cover.jpg");
  // Made once per folder; later calls return the same file, so its hash stays comparable within a
  // test.
  if (!QFile::exists(out))
    RunTool("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-frames:v", "1", out});
  return out;
}
