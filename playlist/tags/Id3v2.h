#pragma once
// The light ID3v2 reader (2.2, 2.3, 2.4) of sixteen texts and the first picture, and its 2.3
// writer, which keeps every frame it does not write itself.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/WinTypes.h"

class TID3v2 {
 public:
  static constexpr int FrameCount = 18;

  explicit TID3v2(UINT codePage);
  void ResetData();
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& fileName);  // the open error reaches the caller
  bool GetPicture(QString& MIME, QString& Description, std::uint8_t& PType, TMemoryStream& ImageData) const;
  bool SaveToFile(const QString& fileName);
  bool RemoveFromFile(const QString& fileName);

  bool Exists() const { return FExists; }
  std::uint8_t VersionID() const { return FVersionID; }
  std::int32_t Size() const { return FSize; }
  QString Gasa() const { return FGasa; }
  bool HasPicture() const { return !FAPIC.isEmpty(); }

  QString Title, Artist, Album, TrackString, Year, Genre, Comment, Composer, Encoder, Copyright, Language, Link,
      OrigArtist;
  std::int32_t Track = 0;
  QString Lyrics() const { return FLyrics; }
  void SetLyrics(const QString& value) { FLyrics = value.trimmed(); }

 private:
  void decodeProperties();
  QString general(const QByteArray& text) const;
  QString utf8Text(const QByteArray& text) const;
  QString withFallback(int first, int second) const;
  QString comment(const QByteArray& text, bool withLanguage) const;
  QByteArray keptFrames(const QByteArray& oldTag) const;

  UINT FCodePage;
  bool FExists = false;
  std::uint8_t FVersionID = 0;
  std::int32_t FSize = 0;
  QString FLyrics, FGasa;
  QByteArray FAPIC;  // the first picture frame's data
  std::array<QByteArray, FrameCount> FFrames;  // each table frame's bytes as read, encoding byte first
};
