#pragma once
// The APE tag (version 1 or 2) at the end of a file, before an ID3v1 tag when there is one.
#include <QString>
#include <cstdint>
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"
#include "platform/vcl/SysUtils.h"
#include "playlist/tags/TagText.h"

class TAPEtag {
 public:
  explicit TAPEtag(UINT codePage) : FCodePage(codePage) {}
  void ResetData();
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& fileName);  // the open error reaches the caller

  bool Exists() const { return FExists; }
  std::int32_t Version() const { return FVersion; }
  std::int32_t Size() const { return FSize; }
  std::uint8_t Track() const { return FTrack; }
  QString Title() const { return FTitle; }
  QString Artist() const { return FArtist; }
  QString Album() const { return FAlbum; }
  QString Year() const { return FYear; }
  QString Genre() const { return FGenre; }
  QString Comment() const { return FComment; }
  QString Copyright() const { return FCopyright; }
  // Stored trimmed; nothing is ever written back to a file.
  void SetTitle(const QString& v) { FTitle = Trim(v); }
  void SetArtist(const QString& v) { FArtist = Trim(v); }
  void SetAlbum(const QString& v) { FAlbum = Trim(v); }
  void SetTrack(std::uint8_t v) { FTrack = v; }
  void SetYear(const QString& v) { FYear = Trim(v); }
  void SetGenre(const QString& v) { FGenre = Trim(v); }
  void SetComment(const QString& v) { FComment = Trim(v); }
  void SetCopyright(const QString& v) { FCopyright = Trim(v); }

 private:
  UINT FCodePage;
  bool FExists = false;
  std::int32_t FVersion = 0, FSize = 0;
  QString FTitle, FArtist, FAlbum;
  std::uint8_t FTrack = 0;
  QString FYear, FGenre, FComment, FCopyright;
};
