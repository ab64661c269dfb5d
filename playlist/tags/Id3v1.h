#pragma once
// The 128-byte ID3v1 tag (1.0 and 1.1) at the end of an audio file, with the Lyrics3 2.00 block
// that may stand in front of it.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"

constexpr int ID3v1GenreCount = 148;
// The genre names of index 0 to 147 (empty outside).
QString ID3v1GenreName(int index);

class TID3v1 {
 public:
  // Texts are 8-bit in codePage (the program's default page, taken by the creator's thread).
  explicit TID3v1(UINT codePage);
  void ResetData();
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& fileName);  // the open error reaches the caller
  bool SaveToFile(const QString& fileName);
  bool RemoveFromFile(const QString& fileName, bool bLyr2Only);

  bool Exists() const { return FExists; }
  bool ExistsLyrics2() const { return FExists2; }
  std::uint8_t VersionID() const { return FVersionID; }
  bool HasLyrics() const { return !Lyrics.trimmed().isEmpty(); }
  std::int32_t Lyrics2Size() const { return FLyrics2Size > 0 ? FLyrics2Size + 15 : 0; }
  std::int32_t TagSize() const { return Lyrics2Size() + (FExists ? 128 : 0); }
  QString TrackString() const { return FTrack == 0 ? QString() : QString::number(FTrack); }

  QString Title() const { return FTitle2.isEmpty() ? FTitle : FTitle2; }
  QString Artist() const { return FArtist2.isEmpty() ? FArtist : FArtist2; }
  QString Album() const { return FAlbum2.isEmpty() ? FAlbum : FAlbum2; }
  QString Comment() const { return FComment2.isEmpty() ? FComment : FComment2; }
  void SetTitle(const QString& value) { setText(FTitle, FTitle2, value); }
  void SetArtist(const QString& value) { setText(FArtist, FArtist2, value); }
  void SetAlbum(const QString& value) { setText(FAlbum, FAlbum2, value); }
  void SetComment(const QString& value) { setText(FComment, FComment2, value); }
  QString Year() const;
  void SetYear(const QString& value);
  std::uint8_t Track() const { return FTrack; }
  void SetTrack(std::uint8_t value) { FTrack = value; }
  std::uint8_t GenreID() const { return FGenreID; }
  void SetGenreID(std::uint8_t value) { FGenreID = value; }
  QString Genre() const { return ID3v1GenreName(FGenreID); }
  void SetGenre(const QString& value);
  QString ImageLink() const { return FIMG; }

  QString Writer;  // Lyrics3 "AUT"
  QString Lyrics;  // Lyrics3 "LYR", CR LF line ends

 private:
  void setText(QString& basic, QString& extended, const QString& value);
  bool readTags(TStream& stream, bool parseFields);
  bool writeBlocks(const QString& fileName, bool withLyrics);
  QByteArray record() const;
  QByteArray lyricsBlock() const;

  UINT FCodePage;
  bool FExists = false;
  std::uint8_t FVersionID = 1;
  QString FTitle, FArtist, FAlbum;
  QByteArray FYear;  // at most 4 bytes
  QString FComment;
  std::uint8_t FTrack = 0;
  std::uint8_t FGenreID = 255;
  bool FExists2 = false;
  std::int32_t FLyrics2Size = 0;
  QString FArtist2, FAlbum2, FTitle2, FComment2;
  QString FIMG;
};
