#include "demux/sniffer/ContainerSniffer.h"
#include "platform/vcl/Stream.h"
#include <cstring>
#include <memory>

namespace {

constexpr std::int32_t kScanLimit = 307200;  // 300 KB
constexpr std::int32_t kHeaderBytes = 218;
constexpr std::int32_t kSyncLookahead = 417;
// Packet sizes of transport streams: plain, with a time code, and with FEC bytes.
constexpr std::int32_t kPacketSizes[] = {188, 192, 204, 208};
constexpr std::uint8_t kSyncByte = 0x47;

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
  for (std::int32_t i = 0; n < kScanLimit; ++i) {
    if (i + 4 > n) {
      if (exhausted) return ContainerUnknown;
      const std::int32_t got = readMore(stream, b, n, 4);
      n += got;
      if (got < 4) exhausted = true;
      if (i + 4 > n) return ContainerUnknown;
    }
    if (at(b, i, "OggS")) return ContainerOgg;
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      if (b[i + 3] == 0xBA) ++packs;
      if (b[i + 3] == 0xB3) ++seqs;
      if (seqs > 2 || packs > 2) return seqs > packs ? ContainerMPEGVideo : ContainerMPEGPS;
    }
    if (b[i] == kSyncByte && i + kSyncLookahead < kScanLimit) {
      const std::int32_t e = i + kSyncLookahead;
      if (n < e && !exhausted) {
        const std::int32_t got = readMore(stream, b, n, e - n);
        if (got < e - n) exhausted = true;
        n += got;
      }
      for (std::int32_t size : kPacketSizes)
        if (i + 2 * size < n && b[i + size] == kSyncByte && b[i + 2 * size] == kSyncByte) return ContainerMPEGTS;
    }
  }
  return ContainerUnknown;
}
