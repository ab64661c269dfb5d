#pragma once
// Ogg Vorbis: the identification and comment headers of the first two pages, the last page's
// granule position, and the comment writer that rewrites the second page.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"

// Ogg's CRC-32 (polynomial 0x04C11DB7, initial 0, most significant bit first).
std::uint32_t OggPageCrc(const QByteArray& page);

class TOggVorbis {
 public:
  explicit TOggVorbis(UINT codePage) : FCodePage(codePage) {}
  bool ReadFromFile(const QString& FileName);  // the open error reaches the caller
  bool ReadFromStream(TStream& stream);
  bool SaveTag(const QString& FileName);
  bool ClearTag(const QString& FileName);

  std::int32_t FileSize() const { return FFileSize; }
  std::uint8_t ChannelModeID() const { return FChannelModeID; }
  QString ChannelMode() const;
  std::int32_t SampleRate() const { return FSampleRate; }
  std::uint16_t BitRateNominal() const { return FBitRateNominal; }
  double Duration() const;
  std::int32_t BitRate() const;
  bool ID3v2() const { return FID3v2Size > 0; }
  bool Valid() const;
  double Ratio() const;
  QString Encoder() const;

  QString Title, Artist, Album, Date, Genre, Comment, Vendor;
  std::uint16_t Track = 0;

 private:
  struct TLayout {  // where the comment stands
    std::int64_t SPagePos = 0, DataStart = 0, TagEndPos = 0;
    QByteArray SecondPageHeader;  // 27 bytes and the lacing table
  };
  void reset();
  bool read(TStream& stream, bool roundBitRate, TLayout* layout);

  UINT FCodePage;
  std::int32_t FFileSize = 0;
  std::uint8_t FChannelModeID = 0;
  std::int32_t FSampleRate = 0;
  std::uint16_t FBitRateNominal = 0;
  std::uint32_t FSamples = 0;
  std::int32_t FID3v2Size = 0;
};
