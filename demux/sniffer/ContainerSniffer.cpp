#include "demux/sniffer/ContainerSniffer.h"
#include "platform/vcl/Stream.h"
#include <cstring>
#include <memory>

namespace {

constexpr std::int32_t kScanLimit = 307200;  // 300 KB
constexpr std::int32_t kHeaderBytes = 218;
// Packet sizes of transport streams: plain, with a time code, and with FEC bytes.
constexpr std::int32_t kPacketSizes[] = {188, 192, 204, 208};
constexpr std::uint8_t kSyncByte = 0x47;
// Sync bytes in a row that make a transport stream. Three are met by chance in the compressed
// pictures of a program or elementary stream; eight are not.
constexpr std::int32_t kSyncRun = 8;
constexpr std::int32_t kSyncLookahead = (kSyncRun - 1) * 208 + 1;
// Bytes of a start code and the header fields read behind it.
constexpr std::int32_t kStartCodeFields = 14;

bool at(const std::uint8_t* b, std::int32_t offset, const char* text) {
  return std::memcmp(b + offset, text, std::strlen(text)) == 0;
}

bool bytesAt(const std::uint8_t* b, std::int32_t offset, std::initializer_list<std::uint8_t> v) {
  return std::memcmp(b + offset, v.begin(), v.size()) == 0;
}

// Reads up to count bytes into the buffer at n; returns how many came.
std::int32_t readMore(TStream* stream, std::uint8_t* buf, std::int32_t n, std::int32_t count) {
  const std::int32_t got = stream->Read(buf + n, count);
  return got > 0 ? got : 0;
}

// Signatures at fixed places of the first 218 bytes. -1: undecided, scan on.
std::int32_t headerCode(const std::uint8_t* b, std::int32_t n, QString& fourcc) {
  if (bytesAt(b, 0, {0x30, 0x26, 0xB2, 0x75})) return ContainerASF;
  if (bytesAt(b, 0, {0x1A, 0x45, 0xDF, 0xA3})) return ContainerMatroska;
  if (at(b, 0, ".RMF")) return ContainerRealMedia;
  if (at(b, 0, "OggS")) return ContainerOgg;
  if (at(b, 0, ".ra")) return ContainerRealMedia;
  if (at(b, 0, "fmt ") || at(b, 0, "fLaC") || at(b, 0, "NSVf") || at(b, 0, "NSVs") || bytesAt(b, 0, {'F', 'L', 'V', 1}))
    return ContainerUnknown;
  if (at(b, 4, "ftyp") || at(b, 4, "moov") || at(b, 4, "wide")) return ContainerMP4;
  if (n < kHeaderBytes) return ContainerUnknown;
  if (at(b, 185, "ftyp") || at(b, 214, "ftyp")) return ContainerMP4Late;
  if (at(b, 8, "AMV LIST")) return ContainerAMV;
  if (at(b, 0, "RIFF") && at(b, 8, "CDXAfmt ")) return ContainerCDXA;
  if (at(b, 8, "AVI LIST") || at(b, 8, "AVI\x19LIST") || at(b, 8, "AVIXLIST") || at(b, 8, "AVI JUNK")) {
    fourcc = QString::fromLatin1(reinterpret_cast<const char*>(b + 112), 4).toUpper();
    return ContainerAVI;
  }
  return -1;
}

// What marks MPEG streams whose pack or sequence headers lie far apart (ffmpeg's "mpeg" muxer
// writes a pack header every few hundred kilobytes, or only once; a high-rate elementary
// stream repeats its sequence header once a group of pictures): system packets back to back,
// each ending where the next starts; and, with no system packet, a sound sequence header and a
// picture whose slices begin with rows 1, 2 and 3.
class TMpegEvidence {
 public:
  // The start code at b + i, with its header fields when they were read (fields).
  std::int32_t Feed(const std::uint8_t* b, std::int32_t i, bool fields) {
    const std::uint8_t code = b[i + 3];
    if (code >= 0xB9) {
      FSystem = true;
      FLinks = i == FNext ? FLinks + 1 : 0;
      const std::int64_t length = fields ? packetLength(b + i) : -1;
      FNext = length > 0 ? i + length : -1;
      if (FLinks >= kLinks) return ContainerMPEGPS;
    } else if (code == 0xB3) {
      FSequence = fields && soundSequenceHeader(b + i + 4);
      FRow = kNoPicture;
    } else if (code == 0x00) {
      FRow = FSequence ? 0 : kNoPicture;
    } else if (code <= 0xAF && FRow != kNoPicture) {
      if (code == FRow + 1) FRow = code;
      else if (code != FRow) FRow = kNoPicture;  // rows out of order: no picture of ours
      if (FRow >= kRows && !FSystem) return ContainerMPEGVideo;
    }
    return -1;
  }

 private:
  static constexpr std::int32_t kLinks = 3;
  static constexpr std::int32_t kRows = 3;
  static constexpr std::int32_t kNoPicture = -1;

  // Bytes from the start code to the next packet; p holds kStartCodeFields bytes.
  static std::int64_t packetLength(const std::uint8_t* p) {
    if (p[3] == 0xB9) return 4;
    if (p[3] == 0xBA) {
      if ((p[4] >> 6) == 1) return 14 + (p[13] & 7);  // MPEG-2 pack, with its stuffing
      if ((p[4] >> 4) == 2) return 12;                  // MPEG-1 pack
      return -1;
    }
    return 6 + (std::int32_t(p[4]) << 8 | p[5]);
  }

  // The fields after 00 00 01 B3: a size, an aspect, a known rate and the marker bit.
  static bool soundSequenceHeader(const std::uint8_t* h) {
    const std::int32_t width = h[0] << 4 | h[1] >> 4, height = (h[1] & 15) << 8 | h[2];
    const std::int32_t aspect = h[3] >> 4, rate = h[3] & 15;
    return width > 0 && height > 0 && aspect > 0 && rate >= 1 && rate <= 13 && (h[6] & 0x20);
  }

  std::int64_t FNext = -1;
  std::int32_t FLinks = 0;
  bool FSystem = false;
  bool FSequence = false;
  std::int32_t FRow = kNoPicture;
};

}  // namespace

std::uint32_t StrToFourCC(const QByteArray& s) {
  std::uint8_t b[4] = {};
  std::memcpy(b, s.constData(), std::size_t(std::min<qsizetype>(s.size(), 4)));
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::int32_t DetectMediaFormat(TStream* stream, QString& fourcc) {
  fourcc.clear();
  if (!stream) return ContainerUnknown;
  // Only the header part is cleared: its tests may look at bytes a short file lacks, while
  // the scan never looks at bytes it has not read.
  std::unique_ptr<std::uint8_t[]> storage(new std::uint8_t[kScanLimit + 4 + kSyncLookahead]);
  std::uint8_t* const b = storage.get();
  std::memset(b, 0, kHeaderBytes);
  std::int32_t n = readMore(stream, b, 0, kHeaderBytes);
  if (n < 4) return ContainerUnknown;
  if (const std::int32_t code = headerCode(b, n, fourcc); code >= 0) return code;

  // Scan for Ogg pages, MPEG start codes and transport-stream sync bytes. Bytes already read
  // ahead are scanned even after the source has ended, so short files are judged whole.
  std::int32_t packs = 0, seqs = 0;
  bool exhausted = false;
  auto readTo = [&](std::int32_t e) {
    if (n >= e || exhausted) return;
    const std::int32_t got = readMore(stream, b, n, e - n);
    if (got < e - n) exhausted = true;
    n += got;
  };
  auto syncRun = [&](std::int32_t i, std::int32_t size) {
    if (i + (kSyncRun - 1) * size >= n) return false;
    for (std::int32_t k = 1; k < kSyncRun; ++k)
      if (b[i + k * size] != kSyncByte) return false;
    return true;
  };
  TMpegEvidence mpeg;
  for (std::int32_t i = 0; n < kScanLimit; ++i) {
    if (i + 4 > n) {
      if (exhausted) return ContainerUnknown;
      readTo(n + 4);
      if (i + 4 > n) return ContainerUnknown;
    }
    if (at(b, i, "OggS")) return ContainerOgg;
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      if (b[i + 3] == 0xBA) ++packs;
      if (b[i + 3] == 0xB3) ++seqs;
      if (seqs > 2 || packs > 2) return seqs > packs ? ContainerMPEGVideo : ContainerMPEGPS;
      readTo(i + kStartCodeFields);
      if (const std::int32_t code = mpeg.Feed(b, i, i + kStartCodeFields <= n); code >= 0) return code;
    }
    if (b[i] == kSyncByte && i + kSyncLookahead < kScanLimit) {
      readTo(i + kSyncLookahead);
      for (std::int32_t size : kPacketSizes)
        if (syncRun(i, size)) return ContainerMPEGTS;
    }
  }
  return ContainerUnknown;
}
