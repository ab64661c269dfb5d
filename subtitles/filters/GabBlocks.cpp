/*
 * Walks the length-prefixed entries of a GAB sample and hands each to a callback; the two forms
 * differ only in the width of the size field.
 */
#include "subtitles/filters/GabBlocks.h"

namespace {
std::uint32_t le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

void walk(const std::uint8_t* p, std::int64_t n, int sizeBytes,
          const std::function<void(int, const std::uint8_t*, std::int64_t)>& each) {
  const int head = 2 + sizeBytes;
  for (std::int64_t at = 5; p && at + head <= n;) {
    const int kind = int(le(p + at, 2));
    const std::int64_t size = le(p + at + 2, sizeBytes);
    // With n = 13 and a 32-bit size, the first entry has 13 - 5 - 6 = 2 bytes left, so a size of
    // 65535 ends the walk.
    if (size > n - at - head) break;
    each(kind, p + at + head, size);
    at += head + size;
  }
}
}  // namespace

void ForEachGab1Entry(const std::uint8_t* p, std::int64_t n,
                      const std::function<void(int, const std::uint8_t*, std::int64_t)>& each) {
  walk(p, n, 2, each);
}

void ForEachGab2Entry(const std::uint8_t* p, std::int64_t n,
                      const std::function<void(int, const std::uint8_t*, std::int64_t)>& each) {
  walk(p, n, 4, each);
}
