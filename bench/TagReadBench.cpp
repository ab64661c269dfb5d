// Tags and audio properties of 1,000 generated files with our reader chain beside TagLib's
// FileRef, then ID3v2 saves of the MP3s beside TagLib's, in the same run.
//   build/bin/zuv_bench_tags [files]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/AudioInfo.h"
#include "playlist/tags/Id3v2.h"

namespace {
// The name doubles as the end of the file name, from which ffmpeg chooses the container, and as
// the row label in the report. Its ".mp3" ending also selects the files for the save test.
struct TKind {
  const char* name;
  QStringList args;
};

// Encodes a two-second sine with four metadata fields. The args of the kind stand after the input,
// so ffmpeg applies them to the output file.
bool makeSample(const QString& file, const QStringList& args) {
  QProcess p;
  p.start("ffmpeg", QStringList{"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=2", "-metadata", "title=Title",
                                "-metadata", "artist=Artist", "-metadata", "album=Album", "-metadata", "track=3"} +
                        args + QStringList{file});
  p.waitForFinished(60000);
  return p.exitCode() == 0;
}

double seconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  QTemporaryDir dir;
  const TKind kinds[] = {{"v23.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}},
                         {"v24.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "4"}},
                         {"a.flac", {"-c:a", "flac"}},
                         {"a.ogg", {"-c:a", "libvorbis"}},
                         {"a.wma", {"-c:a", "wmav2"}},
                         {"a.aac", {"-c:a", "aac"}}};
  QStringList files, mp3s;
  for (const TKind& k : kinds) {
    const QString sample = dir.filePath(QStringLiteral("sample-") + k.name);
    if (!makeSample(sample, k.args)) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", k.name);
      return 1;
    }
  }
  // Kinds take turns by i % 6: file 7 becomes "7-v24.mp3". With 1,000 files the first four kinds
  // get 167 each and the last two 166, which makes 334 MP3s. The reading loop depends on this
  // order.
  for (int i = 0; i < count; ++i) {
    const TKind& k = kinds[i % 6];
    const QString file = dir.filePath(QStringLiteral("%1-%2").arg(i).arg(k.name));
    QFile::copy(dir.filePath(QStringLiteral("sample-") + k.name), file);
    files << file;
    if (QString(k.name).endsWith(".mp3")) mp3s << file;
  }

  QElapsedTimer t;
  // Collects something from each result so that the compiler cannot drop the reads as unused.
  std::int64_t sink = 0;
  double ours = 0, taglib = 0;
  for (int k = 0; k < 6; ++k) {
    QStringList kind;
    // Stepping by six from k picks out one kind, because files were appended in turn. For k = 2
    // that is files 2, 8, 14 and so on, the FLACs.
    for (int i = k; i < files.size(); i += 6) kind << files[i];
    t.restart();
    for (const QString& f : kind) {
      // Opening the file is inside the timed loop, as it is on the TagLib side, where FileRef
      // opens by name.
      TFileStream stream(f, fmOpenRead | fmShareDenyNone);
      const TAudioInfo info = ReadAudioInfo(stream, 949);
      sink += info.DurationMs + info.BitRate + info.Title.size();
    }
    const double o = seconds(t);
    t.restart();
    for (const QString& f : kind) {
      TagLib::FileRef ref(QFile::encodeName(f).constData(), true, TagLib::AudioProperties::Average);
      if (ref.audioProperties()) sink += ref.audioProperties()->lengthInMilliseconds() + ref.audioProperties()->bitrate();
      if (ref.tag()) sink += ref.tag()->title().size();
    }
    const double l = seconds(t);
    std::printf("  %-8s ours %.4f s, TagLib %.4f s\n", kinds[k].name, o, l);
    ours += o;
    taglib += l;
  }
  std::printf("read %d files: ours %.3f s, TagLib %.3f s, ratio %.2f (target <= 1.0)\n", count, ours, taglib, ours / taglib);

  // Both save passes work on the same files in place, so TagLib starts from the tags that our pass
  // has just written. Swapping the passes would change what each one has to read and replace.
  t.restart();
  for (const QString& f : mp3s) {
    TID3v2 tag(949);
    tag.ReadFromFile(f);
    tag.Title = QStringLiteral("Saved by us");
    tag.SaveToFile(f);
  }
  const double oursSave = seconds(t);
  t.restart();
  for (const QString& f : mp3s) {
    TagLib::MPEG::File file(QFile::encodeName(f).constData());
    // Passing true creates the ID3v2 tag when the file has none, so the returned pointer can be
    // used without a null check.
    file.ID3v2Tag(true)->setTitle("Saved by TagLib");
    // Writes only the ID3v2 tag, as version 2.3, and leaves other tags in the file alone.
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
  }
  const double taglibSave = seconds(t);
  std::printf("ID3v2 saves of %lld MP3s: ours %.3f s, TagLib %.3f s, ratio %.2f (target <= 1.5)\n",
              static_cast<long long>(mp3s.size()), oursSave, taglibSave, oursSave / taglibSave);
  // Letting the exit code depend on sink keeps the sum, and so the reads behind it, observable.
  return sink == 42 ? 1 : 0;
}
