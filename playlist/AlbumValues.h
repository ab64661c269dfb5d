#pragma once
// An album item kept as a value of the album's key: the value name is the title, the data the
// item's fields joined by "*" (file name, running time, played mark, size, image, extension).
#include <QString>
#include <cstdint>
#include <functional>

struct TAlbumItem {
  QString FileName, Title, ImageURL, ExtedAPI;
  std::int32_t RunTime = 0;
  std::int32_t Played = 0;
  std::int64_t FileSize = 0;
};

// The value that holds an album's play mode.
inline const QString AlbumPlayModeValue = QStringLiteral("**\\/PlayMode/\\**");

// A "*" inside a field is written as U+0001, which no name or address holds; data stored
// without it reads as it always did.
QString AlbumItemData(const TAlbumItem& item);
void ReadAlbumItemData(const QString& data, TAlbumItem& item);
// The value name of the item at index: its title cut to 255 characters, the index when the title
// is empty. taken says whether a name is used already in this key; a taken one gets U+0001 and
// the index after it, which the reader drops.
QString AlbumValueName(const TAlbumItem& item, int index, const std::function<bool(const QString&)>& taken);
QString AlbumTitleOfValueName(const QString& name);
