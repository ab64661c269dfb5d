/*
 * Reads the tags around an AAC stream, then takes the audio properties from its header.
 * ReadFromStream clears the old results and lets the three tag readers run first, because the
 * ID3v2 size tells where the audio starts. Four bytes there choose between ADIF, with a single
 * header, and ADTS, with a header in front of each frame. Both branches pick bit fields out of a
 * small byte window. Duration, Valid and the text getters work only from the stored values.
 */
#include "playlist/tags/AacFile.h"
#include <cmath>
#include "platform/vcl/HandleStream.h"
#include "playlist/tags/TagCursor.h"

namespace {
// Indexed by a 4-bit header field, so sixteen entries cover every value. The zeros make Valid()
// false for such a stream.
const int kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 0, 0, 0, 0};

// n bits (n <= 25) at bit position p of bytes read from the stream at byte 0; bytes past what was
// read count as zero.
std::uint32_t bitsAt(const QByteArray& bytes, std::int64_t p, int n) {
  const std::uint32_t word = BigEndian32(bytes, int(p / 8));
  // The left shift drops the bits before p, the right shift those after the field; n must be at
  // least 1. For 13 bits at position 30 it loads from byte 3, drops 6 bits and keeps the next 13.
  return (word << (p % 8)) >> (32 - n);
}

// Reads the bytes holding bits p .. p + 64 once, for the header fields that follow.
struct TBitWindow {
  TTagCursor& In;
  std::int64_t Base = 0;  // byte offset of Bytes[0]
  QByteArray Bytes;
  void Load(std::int64_t bitPosition, int byteCount) {
    // Bit positions count from the start of the stream; Bits subtracts Base to find them in Bytes.
    // Past the end the window is empty and its bits read as zero.
    Base = bitPosition / 8;
    Bytes = Base < In.Size() ? In.ReadAt(Base, byteCount) : QByteArray();
  }
  std::uint32_t Bits(std::int64_t bitPosition, int n) const { return bitsAt(Bytes, bitPosition - Base * 8, n); }
};
}  // namespace

TAACfile::TAACfile(UINT codePage)
    : FID3v1(std::make_unique<TID3v1>(codePage)),
      FID3v2(std::make_unique<TID3v2>(codePage)),
      FAPEtag(std::make_unique<TAPEtag>(codePage)) {}

void TAACfile::reset() {
  FFileSize = 0;
  FHeaderTypeID = FMPEGVersionID = FProfileID = FChannels = FBitRateTypeID = 0;
  FSampleRate = FBitRate = FTotalFrames = 0;
  FID3v1->ResetData();
  FID3v2->ResetData();
  FAPEtag->ResetData();
}

bool TAACfile::ReadFromStream(TStream& stream) {
  reset();
  if (!FID3v2->ReadFromStream(stream) || !FID3v1->ReadFromStream(stream) || !FAPEtag->ReadFromStream(stream)) return false;
  try {
    TTagCursor in(stream);
    FFileSize = std::int32_t(std::min<std::int64_t>(in.Size(), INT32_MAX));
    const std::int64_t tagEnd = FID3v2->Size();
    const QByteArray head = in.ReadAt(tagEnd, 4);
    if (head == "ADIF") FHeaderTypeID = 1;
    else if (head.size() >= 2 && std::uint8_t(head[0]) == 0xFF && (std::uint8_t(head[1]) & 0xF0) == 0xF0) FHeaderTypeID = 2;
    TBitWindow w{in, 0, {}};
    if (FHeaderTypeID == 1) {
      const std::int64_t p0 = 8 * tagEnd;
      w.Load(p0, 32);
      std::int64_t p = w.Bits(p0 + 32, 1) ? p0 + 107 : p0 + 35;
      FBitRateTypeID = std::uint8_t(w.Bits(p, 1) + 1);
      FBitRate = std::int32_t(w.Bits(p + 1, 23));
      p += FBitRateTypeID == 1 ? 52 : 32;
      FMPEGVersionID = 2;
      FProfileID = std::uint8_t(w.Bits(p, 2) + 1);
      FSampleRate = kSampleRates[w.Bits(p + 2, 4)];
      FChannels = std::uint8_t(w.Bits(p + 6, 4) + w.Bits(p + 10, 4) + w.Bits(p + 14, 4) + w.Bits(p + 18, 2));
    } else if (FHeaderTypeID == 2) {
      std::int32_t frames = 0;
      std::int64_t total = 0;
      for (;;) {
        ++frames;
        const std::int64_t f = 8 * (tagEnd + total);
        w.Load(f, 8);
        if (w.Bits(f, 12) != 0xFFF) break;
        FMPEGVersionID = w.Bits(f + 12, 1) ? 1 : 2;
        FProfileID = std::uint8_t(w.Bits(f + 16, 2) + 1);
        FSampleRate = kSampleRates[w.Bits(f + 18, 4)];
        FChannels = std::uint8_t(w.Bits(f + 23, 3));
        // The frame length stands at bit 30 in MPEG-2 and MPEG-4 headers alike.
        const std::uint32_t length = w.Bits(f + 30, 13);
        FBitRateTypeID = w.Bits(f + 43, 11) == 0x7FF ? 2 : 1;
        if (length < 7) break;  // a length that cannot hold its own header ends the walk
        total += length;
        // A constant rate stream is judged by its first frame; a variable one is walked to the end
        // of the stream.
        if (FBitRateTypeID == 1 || tagEnd + total >= in.Size()) break;
      }
      FTotalFrames = frames;
      // A frame holds 1024 samples. One frame of 371 bytes at 44100 Hz gives 44100 * 371 * 8 /
      // 1024, about 127821 bits per second. The count is at least 1 here.
      FBitRate = std::int32_t(std::nearbyint(FSampleRate * (double(total) * 8 / 1024 / frames)));
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool TAACfile::ReadFromFile(const QString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return ReadFromStream(file);
}

double TAACfile::Duration() const {
  return FBitRate == 0 ? 0 : double(FFileSize - FID3v2->Size()) * 8 / FBitRate;
}
bool TAACfile::Valid() const { return FHeaderTypeID != 0 && FChannels != 0 && FSampleRate > 0 && FBitRate > 0; }
double TAACfile::Ratio() const {
  if (!Valid()) return 0;
  return double(FFileSize) / (double(FChannels) * 2 * FTotalFrames * 1024 + 44) * 100;
}

QString TAACfile::HeaderType() const {
  static const char* const names[] = {"Unknown", "ADIF", "ADTS"};
  return QString::fromLatin1(names[FHeaderTypeID < 3 ? FHeaderTypeID : 0]);
}
QString TAACfile::MPEGVersion() const {
  static const char* const names[] = {"Unknown", "MPEG-2", "MPEG-4"};
  return QString::fromLatin1(names[FMPEGVersionID < 3 ? FMPEGVersionID : 0]);
}
QString TAACfile::Profile() const {
  static const char* const names[] = {"Unknown", "AAC Main", "AAC LC", "AAC SSR", "AAC LTP"};
  return QString::fromLatin1(names[FProfileID < 5 ? FProfileID : 0]);
}
QString TAACfile::BitRateType() const {
  static const char* const names[] = {"Unknown", "CBR", "VBR"};
  return QString::fromLatin1(names[FBitRateTypeID < 3 ? FBitRateTypeID : 0]);
}
