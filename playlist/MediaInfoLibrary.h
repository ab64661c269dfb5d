#pragma once
// A media file's length and tags through the MediaInfo library, loaded when first needed; a
// missing library leaves every detail unread.
#include <QString>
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
