#pragma once
// A media file's length and tags through the MediaInfo library, loaded when first needed; a
// missing library leaves every detail unread.
#include <QString>
#include <QStringList>
#include <cstdint>

struct TMediaDetails {
  bool Valid = false;          // the library was there and opened the file
  std::int32_t DurationMs = 0;  // -1 when the general "Duration" is no number
  QString Title, Artist, Album, Track, Year, Comment, Genre;
};

class TMediaInfoLibrary {
 public:
  TMediaInfoLibrary() = default;
  ~TMediaInfoLibrary();
  TMediaInfoLibrary(const TMediaInfoLibrary&) = delete;
  TMediaInfoLibrary& operator=(const TMediaInfoLibrary&) = delete;

  bool Available();
  TMediaDetails Read(const QString& fileName);

 private:
  bool load();
  bool FTried = false;
  void* FHandle = nullptr;  // hMediaInfo
};

// The library's analysis of a file as text: its complete name, then per stream "  " + the stream's
// heading ("Video #1") and per shown parameter "    " + name + " : " + value and measure.
// Empty when the library or the file is missing.
void MediaInfoToStrings(QStringList& list, const QString& fileName);
