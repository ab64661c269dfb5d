#pragma once
// The header objects of a Windows Media Audio file: stream facts, seven tag texts and the front
// cover. Reads only.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include "platform/vcl/Stream.h"

class TWMAfile {
 public:
  TWMAfile() = default;
  bool ReadFromStream(TStream& stream);
  bool ReadFromFile(const QString& FileName);  // the open error reaches the caller

  bool Valid() const { return FValid; }
  std::int32_t FileSize() const { return FFileSize; }
  std::uint8_t ChannelModeID() const { return FChannelModeID; }
  QString ChannelMode() const;
  std::int32_t SampleRate() const { return FSampleRate; }
  double Duration() const { return FDuration; }
  std::int32_t BitRate() const { return FBitRate; }
  QString Title() const { return FTitle; }
  QString Artist() const { return FArtist; }
  QString Album() const { return FAlbum; }
  std::int32_t Track() const { return FTrack; }
  QString Year() const { return FYear; }
  QString Genre() const { return FGenre; }
  QString Comment() const { return FComment; }
  // The front cover's bytes; empty when there is none.
  const QByteArray& Picture() const { return FPicture; }

 private:
  void reset();
  bool FValid = false;
  std::int32_t FFileSize = 0;
  std::uint8_t FChannelModeID = 0;
  std::int32_t FSampleRate = 0;
  double FDuration = 0;
  std::int32_t FBitRate = 0;
  QString FTitle, FArtist, FAlbum;
  std::int32_t FTrack = 0;
  QString FYear, FGenre, FComment;
  QByteArray FPicture;
};
