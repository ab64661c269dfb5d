// An album's stored values over arbitrary text: the first half is a value name, the rest its
// data, read as loading the album does; a written item reads back the same.
#include <cstddef>
#include <cstdint>
#include "playlist/AlbumValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype half = text.size() / 2;
  TAlbumItem item;
  ReadAlbumItemData(text.mid(half), item);
  item.Title = AlbumTitleOfValueName(text.left(half));
  // What is written from any item reads back as that item; U+0001 is the written form of "*"
  // and stands in no name.
  for (const QString* f : {&item.FileName, &item.ImageURL, &item.ExtedAPI})
    if (f->contains(QChar(1))) return 0;
  TAlbumItem back;
  ReadAlbumItemData(AlbumItemData(item), back);
  if (back.FileName != item.FileName || back.RunTime != item.RunTime || back.Played != item.Played ||
      back.FileSize != item.FileSize || back.ImageURL != item.ImageURL || back.ExtedAPI != item.ExtedAPI)
    __builtin_trap();
  return 0;
}
