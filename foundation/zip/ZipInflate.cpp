/*
 * Puts zlib's inflate behind C functions with their own allocator, computes Adler-32, and builds
 * the header that lets raw deflate data pass as a zlib stream. A record goes through init, inflate
 * or reset as often as needed, then end, which frees through the callbacks that init set.
 */
#include "foundation/zip/ZipInflate.h"
#include <cstdlib>

namespace {
voidpf heapAlloc(voidpf, uInt items, uInt size) {
  // calloc checks items * size for overflow.
  return std::calloc(items, size);
}
void heapFree(voidpf, voidpf address) { std::free(address); }

constexpr std::uint32_t AdlerBase = 65521;
// Largest n with 255 n (n + 1) / 2 + (n + 1) (BASE - 1) below 2^32: the sums cannot overflow.
constexpr std::uint32_t AdlerMaxRun = 5552;
}  // namespace

extern "C" {
int ZipInflateReset(z_streamp strm) { return inflateReset(strm); }

int ZipInflateInit(z_streamp strm, const char* version, int stream_size) {
  if (!strm) return Z_STREAM_ERROR;
  strm->zalloc = heapAlloc;
  strm->zfree = heapFree;
  strm->opaque = Z_NULL;
  return inflateInit2_(strm, MAX_WBITS, version, stream_size);
}

int ZipInflate(z_streamp strm, int flush) { return inflate(strm, flush); }

int ZipInflateEnd(z_streamp strm) { return inflateEnd(strm); }

std::uint32_t ZipAdler32(std::uint32_t adler, const std::uint8_t* buf, std::uint32_t len) {
  if (!buf) return 1;
  std::uint32_t s1 = adler & 0xFFFF;
  std::uint32_t s2 = adler >> 16;
  while (len > 0) {
    std::uint32_t run = len < AdlerMaxRun ? len : AdlerMaxRun;
    len -= run;
    while (run--) {
      s1 += *buf++;
      s2 += s1;
    }
    s1 %= AdlerBase;
    s2 %= AdlerBase;
  }
  return (s2 << 16) | s1;
}
}

std::array<std::uint8_t, 2> ZipSyntheticZlibHeader(std::uint16_t generalPurposeBitFlag) {
  static constexpr std::uint32_t levels[4] = {2, 3, 1, 0};  // by bits (2,1) = 00, 01, 10, 11
  const std::uint32_t level = levels[(generalPurposeBitFlag >> 1) & 3];
  // The two bytes, read as one big-endian number, must divide by 31. Level 2 gives 0x7880 = 30848,
  // remainder 3, so check is 28 and the second byte 128 + 28 = 0x9C.
  const std::uint32_t check = 31 - ((0x7800 + level * 64) % 31);
  return {0x78, std::uint8_t(level * 64 + check)};
}
