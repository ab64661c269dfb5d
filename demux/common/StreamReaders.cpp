/*
 * Reads numbers of fixed width from a TStream or from memory, and wraps the stream's seek, skip
 * and end tests. The stream functions accept a null stream and treat it as ended or failed, while
 * the memory readers check nothing and need all their bytes present. Stream values are assembled
 * in big-endian order first; the little-endian readers swap that result.
 */
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>

namespace {
// Big-endian value of n bytes; false when fewer came.
bool readBE(TStream* s, int n, std::uint64_t& value) {
  // The buffer limits n to 8. A short read leaves value untouched, but the bytes that did come
  // stay consumed.
  std::uint8_t b[8];
  if (!s || s->Read(b, n) != n) return false;
  value = 0;
  for (int i = 0; i < n; ++i) value = (value << 8) | b[i];
  return true;
}

template <typename T>
T beOrZero(TStream* s, int n) {
  std::uint64_t v = 0;
  // A stored zero and a short read look the same to the caller; StreamEof can help to tell them
  // apart.
  return readBE(s, n, v) ? T(v) : T(0);
}
}  // namespace

std::int32_t StreamReadChar(TStream* s) {
  std::uint8_t b;
  return s && s->Read(&b, 1) == 1 ? std::int32_t(b) : StreamEndOfData;
}

std::uint32_t StreamReadWordBE(TStream* s) { return beOrZero<std::uint32_t>(s, 2); }
std::uint32_t StreamReadInt24BE(TStream* s) { return beOrZero<std::uint32_t>(s, 3); }
std::uint32_t StreamReadDwordBE(TStream* s) { return beOrZero<std::uint32_t>(s, 4); }
std::uint64_t StreamReadQwordBE(TStream* s) { return beOrZero<std::uint64_t>(s, 8); }

std::uint32_t StreamReadWordLE(TStream* s) {
  const std::uint32_t v = StreamReadWordBE(s);
  // Bytes 34 12 arrive as 0x3412 and become 0x1234; the 0 of a failed read stays 0.
  return SwapWord(std::uint16_t(v));
}

std::uint32_t StreamReadDwordLE(TStream* s) { return SwapDword(StreamReadDwordBE(s)); }

std::int32_t StreamRead(TStream* s, void* buffer, std::int32_t len) {
  if (!s || len <= 0) return 0;
  const std::int32_t got = s->Read(buffer, len);
  if (got <= 0) {
    // Moving to the end lets StreamEof report true when the size is known, so a loop that tests it
    // can stop after a failed read.
    s->Seek(0, soEnd);
    return 0;
  }
  return got;
}

bool StreamSkip(TStream* s, std::int64_t count) {
  if (!s) return false;
  const std::int64_t from = s->GetPosition();
  return s->Seek(count, soCurrent) == from + count;
}

std::int64_t StreamTell(TStream* s) { return s ? s->GetPosition() : 0; }

bool StreamSeek(TStream* s, std::int64_t pos) { return s && s->Seek(pos, soBeginning) == pos; }

bool StreamEof(TStream* s) {
  if (!s) return true;
  const std::int64_t size = s->GetSize();
  return size > 0 && s->GetPosition() >= size;
}

void StreamReset(TStream* s) {
  if (s) s->Seek(0, soBeginning);
}

std::int32_t StreamSkipToByte(TStream* s, std::int32_t value, std::int64_t limit) {
  if (!s || limit <= 0) return StreamEndOfData;
  std::int64_t pos = s->GetPosition();
  const std::int64_t size = s->GetSize();
  // The comparison with INT64_MAX - pos keeps pos + limit from overflowing. A size of 0 or less
  // puts end at or before pos, so nothing is read.
  const std::int64_t end = std::min(limit > INT64_MAX - pos ? INT64_MAX : pos + limit, size);
  std::uint8_t chunk[64];
  while (pos < end) {
    const std::int32_t want = std::int32_t(std::min<std::int64_t>(end - pos, sizeof chunk));
    const std::int32_t got = s->Read(chunk, want);
    if (got <= 0) break;
    const std::uint8_t* hit = std::find(chunk, chunk + got, std::uint8_t(value));
    if (hit != chunk + got) {
      // The chunk read has usually gone beyond the hit, so the position is set back: a chunk from
      // 100 with the hit at index 5 leaves the stream at 106.
      s->Seek(pos + (hit - chunk) + 1, soBeginning);
      return value;
    }
    pos += got;
  }
  return StreamEndOfData;
}

std::uint32_t ReadWordBE(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t ReadWordLE(const std::uint8_t* p) { return std::uint32_t(p[1]) << 8 | p[0]; }
// The casts come before the shifts because a byte promotes to int, where a shift by 24 could reach
// the sign bit.
std::uint32_t ReadDwordLE(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
std::uint64_t ReadQwordLE(const std::uint8_t* p) { return std::uint64_t(ReadDwordLE(p + 4)) << 32 | ReadDwordLE(p); }
std::uint32_t ReadDwordBE(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
