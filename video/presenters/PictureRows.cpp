/*
 * Clears a locked 32-bit texture and copies a bitmap's top-left part into it.
 */
#include "video/presenters/PictureRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include "foundation/graphics/FastDIB.h"

void WritePictureRows(void* bits, int pitch, unsigned rows, const TFastDIB* dib) {
  auto* d = static_cast<std::uint8_t*>(bits);
  auto* words = static_cast<std::uint32_t*>(bits);
  // The fill counts whole pitches, so padding beyond the picture is cleared too.
  std::fill(words, words + std::size_t(pitch) / 4 * rows, 0xFF000000u);
  // A picture larger than the texture is cut to it rather than written past it.
  if (!dib || !dib->PBits() || dib->Empty()) return;
  const int n = std::min<int>(dib->Height(), int(rows));
  // The copied row never exceeds the pitch, whatever the bitmap's width.
  const std::size_t bytes = std::min<std::size_t>(std::size_t(dib->Width()) * 4, std::size_t(pitch));
  // Equal row lengths allow one block copy: width 64 with pitch 256 qualifies, width 50 (200
  // bytes) goes row by row.
  if (bytes == std::size_t(pitch) && std::size_t(dib->Width()) * 4 == bytes)
    std::memcpy(d, dib->PBits(), bytes * std::size_t(n));
  else
    for (int y = 0; y < n; ++y) std::memcpy(d + std::size_t(y) * pitch, dib->GetScanLine(y), bytes);
}
