/*
 * Walks the nested boxes of an MP4 file held in memory and changes one sample size in place.
 * GrowMp4SampleSize relies on FindMp4Box for the table's offset; numbers are read and written
 * big-endian.
 */
#include "tests/integration/Mp4Boxes.h"
#include <cstring>

namespace {
std::uint32_t be32(const QByteArray& b, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void putBe32(QByteArray& b, qsizetype at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = char(v >> (24 - 8 * k));
}
}  // namespace

qsizetype FindMp4Box(const QByteArray& file, std::initializer_list<const char*> path, int track) {
  qsizetype start = 0, end = file.size(), found = -1;
  for (const char* type : path) {
    // Only "trak" is counted: with track 1 the first match is passed over and the second taken.
    int skip = std::strcmp(type, "trak") == 0 ? track : 0;
    found = -1;
    for (qsizetype p = start; p + 8 <= end;) {
      const std::uint32_t size = be32(file, p);
      // Sizes 0 (to the end) and 1 (64-bit size follows) end the search here as well.
      if (size < 8 || p + qsizetype(size) > end) return -1;
      if (std::memcmp(file.constData() + p + 4, type, 4) == 0 && skip-- == 0) {
        found = p;
        break;
      }
      p += size;
    }
    if (found < 0) return -1;
    // The next type is searched only among the children of this box.
    start = found + 8;
    end = found + qsizetype(be32(file, found));
  }
  return found;
}

bool GrowMp4SampleSize(QByteArray& file, int track, int index, std::uint32_t delta) {
  const qsizetype stsz = FindMp4Box(file, {"moov", "trak", "mdia", "minf", "stbl", "stsz"}, track);
  // A nonzero value at 12 is one size shared by all samples, with no table to patch.
  if (stsz < 0 || be32(file, stsz + 12) != 0 || index < 0 || std::uint32_t(index) >= be32(file, stsz + 16)) return false;
  // Entries follow the count at 16, so index 2 lies at stsz + 28.
  const qsizetype at = stsz + 20 + 4 * qsizetype(index);
  putBe32(file, at, be32(file, at) + delta);
  return true;
}
