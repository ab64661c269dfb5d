// tagdump FILE | --frames FILE | --write KIND FILE NAME=VALUE... | --remove KIND FILE | --album FOLDER
#include "tools/tagdump/TagDump.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <cstdio>
#include "platform/vcl/HandleStream.h"
#include "platform/win32/CodePage.h"
#include "playlist/tags/AudioInfo.h"

// Describes a picture by its size and hash instead of its bytes, so the covers found by different
// readers can be compared in the output.
QJsonObject CoverJson(const QByteArray& bytes, const QString& mime) {
  return {{"mime", mime},
          {"size", qint64(bytes.size())},
          {"sha1", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())}};
}

namespace {
// Returns the exit code 2 so that main can return the call directly.
int usage() {
  std::fprintf(stderr,
               "usage: tagdump FILE\n"
               "       tagdump --frames FILE\n"
               "       tagdump --write id3v1|id3v2|engine|flac|ogg FILE NAME=VALUE...\n"
               "       tagdump --remove id3v1|id3v2|engine|flac FILE\n"
               "       tagdump --album FOLDER\n");
  return 2;
}

// Prints the merged tag data first found by ReadAudioInfo together with the result of each single
// reader. An Exception while opening or reading ends the dump with code 1 before anything reaches
// stdout.
int dump(const QString& fileName, UINT codePage) {
  TAudioInfo info;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    info = ReadAudioInfo(file, codePage);
  } catch (const Exception& e) {
    std::fprintf(stderr, "tagdump: %s\n", qPrintable(e.Message()));
    return 1;
  }
  // QJsonObject sorts its keys, so the printed order is alphabetical and not the one written here.
  // A file without a cover gets a null "cover", so the key is present either way.
  QJsonObject out{{"reader", info.Reader},
                  {"title", info.Title},
                  {"artist", info.Artist},
                  {"album", info.Album},
                  {"track", info.Track},
                  {"year", info.Year},
                  {"genre", info.Genre},
                  {"comment", info.Comment},
                  {"lyrics", info.Lyrics},
                  {"duration_ms", info.DurationMs},
                  {"bitrate", info.BitRate},
                  {"cover", info.Cover.isEmpty() ? QJsonValue() : QJsonValue(CoverJson(info.Cover, info.CoverMime))},
                  {"readers", ReaderJson(fileName, codePage)}};
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return 0;
}
}  // namespace

// The number of arguments and the first word together choose the mode, and whatever fits none of
// them prints the usage.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  const UINT codePage = ResolveCodePage(GetDefaultCodePage());
  if (args.size() == 1 && !args[0].startsWith(QLatin1String("--"))) return dump(args[0], codePage);
  // The assignments start at the fourth argument: in "--write flac a.flac TITLE=x" the kind is
  // args[1], the file args[2], and mid(3) holds the rest. An empty list is passed on too.
  if (args.size() >= 3 && args[0] == QLatin1String("--write")) return WriteTags(args[1], args[2], args.mid(3), codePage);
  if (args.size() == 2 && args[0] == QLatin1String("--album")) return AlbumScan(args[1]);
  if (args.size() == 2 && args[0] == QLatin1String("--frames")) return ListFrames(args[1], codePage);
  if (args.size() == 3 && args[0] == QLatin1String("--remove")) return RemoveTags(args[1], args[2], codePage);
  return usage();
}
