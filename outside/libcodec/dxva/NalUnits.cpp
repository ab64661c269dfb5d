/*
 * Walks the buffer once in one of two modes, chosen by `lengthSize`, and collects views into it
 * without copying, so the buffer must outlive the result.
 */
#include "outside/libcodec/dxva/NalUnits.h"

std::vector<TNalUnit> SplitNalUnits(const std::uint8_t* buffer, std::size_t size, int lengthSize) {
  std::vector<TNalUnit> out;
  if (!buffer) return out;
  if (lengthSize > 0) {
    std::size_t at = 0;
    while (at + std::size_t(lengthSize) <= size) {
      std::size_t len = 0;
      for (int i = 0; i < lengthSize; ++i) len = len << 8 | buffer[at + i];
      at += std::size_t(lengthSize);
      // A zero or overlong length ends the walk; units found before it are kept.
      if (len == 0 || len > size - at) break;
      out.push_back({buffer + at, len});
      at += len;
    }
    return out;
  }
  std::size_t start = 0;
  bool open = false;
  // 00 00 01 65 88 00 00 00 01 41 gives the units 65 88 and 41.
  auto close = [&](std::size_t end) {
    // Zero bytes before the next start code belong to it.
    while (end > start && buffer[end - 1] == 0) --end;
    if (open && end > start) out.push_back({buffer + start, end - start});
  };
  for (std::size_t i = 0; i + 2 < size; ++i) {
    if (buffer[i] == 0 && buffer[i + 1] == 0 && buffer[i + 2] == 1) {
      close(i);
      start = i + 3;
      open = true;
      i += 2;
    }
  }
  close(size);
  return out;
}
