/*
 * Copies between streams in chunks of at most 65537 bytes, which fit the 32-bit counts of Read and
 * Write; a short move raises, leaving the earlier chunks written.
 */
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <vector>

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  const std::int64_t total = count;
  std::vector<char> buf(std::size_t(std::min<std::int64_t>(count, 1 << 16)) + 1);
  while (count > 0) {
    auto n = std::int32_t(std::min<std::int64_t>(count, std::int64_t(buf.size())));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return total;
}
