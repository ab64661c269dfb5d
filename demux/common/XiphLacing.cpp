/*
 * Decodes laced sizes and uses the first two to cut Vorbis codec data into three packets, which
 * point into the caller's bytes and so stay valid only as long as those do.
 */
#include "demux/common/XiphLacing.h"

bool ReadXiphSizes(const std::uint8_t* p, std::int64_t len, std::int32_t count, std::vector<std::int64_t>& sizes,
                   std::int64_t& used) {
  sizes.clear();
  std::int64_t at = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t size = 0;
    for (;;) {
      if (at >= len) return false;
      const std::uint8_t b = p[at++];
      size += b;
      // A 255 means more follows, so a size of exactly 255 is written 255, 0, and 300 is 255, 45.
      if (b != 255) break;
    }
    sizes.push_back(size);
  }
  used = at;
  return true;
}

bool SplitVorbisHeaders(const std::uint8_t* p, std::int64_t len, TVorbisHeaderPackets& out) {
  if (!p || len < 1 || p[0] != 2) return false;
  std::vector<std::int64_t> sizes;
  std::int64_t used = 0;
  if (!ReadXiphSizes(p + 1, len - 1, 2, sizes, used)) return false;
  std::int64_t at = 1 + used;
  // With len 100 and size bytes 30 and 40, at is 3 and rest is 27; a negative rest means the sizes
  // claim more than the data holds.
  const std::int64_t rest = len - at - sizes[0] - sizes[1];
  if (rest < 0) return false;
  const std::int64_t all[3] = {sizes[0], sizes[1], rest};
  for (int i = 0; i < 3; ++i) {
    out.packet[i] = p + at;
    out.size[i] = std::int32_t(all[i]);
    at += all[i];
  }
  return true;
}
