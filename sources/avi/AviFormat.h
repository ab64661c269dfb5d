#pragma once
// The AVI records as the source reads them, and the small rules on chunk ids and sizes that the
// header walk, the index and the chunk scanner share.
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <vector>

inline std::uint32_t AviLe32(const std::uint8_t* p) { return qFromLittleEndian<quint32>(p); }
inline std::uint64_t AviLe64(const std::uint8_t* p) { return qFromLittleEndian<quint64>(p); }

inline constexpr std::uint32_t AviFourCC(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}
QString FourCCText(std::uint32_t code);

#pragma pack(push, 1)
struct TMainAVIHeader {
  std::uint32_t dwMicroSecPerFrame, dwMaxBytesPerSec, dwPaddingGranularity, dwFlags, dwTotalFrames, dwInitialFrames,
      dwStreams, dwSuggestedBufferSize, dwWidth, dwHeight;
  std::uint32_t dwScale, dwRate, dwStart, dwLength;  // the standard's reserved words; AMV: dwScale = frames a second
};
struct TAVIStreamHeader {
  std::uint32_t fccType, fccHandler, dwFlags, dwReserved1, dwInitialFrames, dwScale, dwRate, dwStart, dwLength,
      dwSuggestedBufferSize, dwQuality, dwSampleSize;
};
struct TIndexHeader {
  std::uint32_t dwChunkId, dwFlags, dwOffset, dwSize;
};
#pragma pack(pop)
static_assert(sizeof(TMainAVIHeader) == 56 && sizeof(TAVIStreamHeader) == 48 && sizeof(TIndexHeader) == 16);

struct TStreamHeader {
  TAVIStreamHeader SHeader{};
  std::int64_t SHeaderOff = 0;
  std::vector<std::uint8_t> Format;
  std::int64_t FormatOff = 0;
  std::vector<std::uint8_t> AddData;
  std::vector<std::uint8_t> Name;

  QString TypeText() const { return FourCCText(SHeader.fccType); }
  bool IsAudio() const { return TypeText() == QLatin1String("auds"); }
  bool IsVideo() const { return TypeText() == QLatin1String("vids"); }
  // nBlockAlign of an audio format; 0 when the format is too short to say.
  int BlockAlign() const;
};

struct TAVIIndexEntry {
  std::int64_t Position = 0;  // of the chunk's 8-byte header
  std::int32_t Size = 0;      // audio: rounded up to whole blocks
  bool KeyFrame = false;
};

// Rounds up to whole blocks; an alignment of 0 or 1 leaves the size as it is.
std::int64_t RoundToBlocks(std::int64_t size, int align);

// The stream number and two-letter type of a chunk id ("01wb" gives 1 and "wb"; "ix01" gives 1
// and "ix"); a number that is not decimal is -1.
void SplitChunkId(std::uint32_t id, int& number, QString& type);
// True for a data or index chunk of streams 0 to 10.
bool IsAVIChunkId(const QString& type, int number);

// Frame duration in 100 ns units from a rate and scale; 0 when either is 0.
std::int64_t AviFrameTime(std::uint32_t rate, std::uint32_t scale);
