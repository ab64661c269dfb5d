// The Blu-ray playlist and clip-information readers over arbitrary bytes: the first byte picks
// the reader, the rest is the file.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "pipeline/bluray/HdmvClipInfo.h"

// Writes the input after its first byte to one playlist path in a temporary disc tree, then parses
// that file from disk. The low bit of the first byte chooses between the clip reader with a lookup
// of each stream, and the playlist reader followed by chapters and the main-movie search.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/BDMV/PLAYLIST/00000.mpls");
  static const bool made = QDir().mkpath(dir.path() + QStringLiteral("/BDMV/PLAYLIST"));
  (void)made;
  {
    // WriteOnly truncates, so no tail of a longer earlier input remains; leaving the scope closes
    // the file before a reader opens it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  THdmvClipInfo info;
  if (data[0] & 1) {
    info.ReadInfo(path);
    for (int i = 0; i < info.GetStreamNumber(); ++i) info.GetStreamByIndex(i);
  } else {
    TPlayItemList items, lists;
    TMarkList marks;
    std::int64_t d = 0;
    info.ReadPlaylist(path, d, items);
    info.ReadChapters(path, items, marks);
    QString main;
    TPlayItemList movie;
    info.FindMainMovie(dir.path() + QStringLiteral("/BDMV/"), main, movie, lists);
    FreePointerList(items);
    FreePointerList(marks);
    FreePointerList(movie);
    FreePointerList(lists);
  }
  return 0;
}
