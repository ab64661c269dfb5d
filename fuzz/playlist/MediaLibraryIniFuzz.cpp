// The media library's settings file over arbitrary bytes: its playlist views are read from a
// file, as the album list reads them.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include "playlist/AlbumStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/gen_ml.ini");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  for (const TLibraryView& view : MediaLibraryViews(path))
    if (view.name.isNull() && view.file.isNull() && view.number < 0) __builtin_trap();
  return 0;
}
