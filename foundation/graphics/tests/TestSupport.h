#pragma once
// Shared test helpers: an in-memory TStream, PNG chunk surgery, and libpng as writer and oracle.
#include "platform/vcl/MemoryStream.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A memory stream made from / read back as a byte vector.
class TestMemStream : public TMemoryStream {
 public:
  TestMemStream() = default;
  explicit TestMemStream(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) WriteBuffer(bytes.data(), std::int32_t(bytes.size()));
    SetPosition(0);
  }
  std::vector<std::uint8_t> Bytes() const {
    const auto* p = static_cast<const std::uint8_t*>(Memory());
    return std::vector<std::uint8_t>(p, p + FSize);
  }
};

struct PngChunk {
  std::string name;
  std::vector<std::uint8_t> data;
  bool badCrc = false;
};
std::vector<PngChunk> SplitPng(const std::vector<std::uint8_t>& png);
std::vector<std::uint8_t> JoinPng(const std::vector<PngChunk>& chunks);
// Re-cuts the IDAT data into chunks of the given sizes (the last size repeats; 0 = the rest).
std::vector<PngChunk> ResplitIdat(const std::vector<PngChunk>& chunks, const std::vector<std::size_t>& sizes);

struct PngRecipe {
  int width = 13, height = 11;
  int colorType = 2, depth = 8;
  bool interlace = false;
  double gamma = 0;  // file gamma for gAMA, 0 = none
  bool trns = false;
  unsigned seed = 1;
  int compression = 6;
  int filter = 0;          // one PNG_FILTER_* mask forced on every row, 0 = libpng's choice
  bool smooth = false;     // low-entropy samples, so that predictors tie often
};
std::vector<std::uint8_t> WritePng(const PngRecipe& recipe);

// libpng's decoding, expanded to 8-bit RGB(A) rows top-down (no tRNS expansion; 16-bit keeps the high byte).
struct RgbaPicture {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<std::uint8_t> rgba;  // 4 bytes per pixel; alpha 255 when the picture has none
};
RgbaPicture DecodeWithLibpng(const std::vector<std::uint8_t>& png);

inline std::vector<std::uint8_t> operator""_bytes(const char* s, std::size_t n) {
  return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s), reinterpret_cast<const std::uint8_t*>(s) + n);
}
