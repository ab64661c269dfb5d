#pragma once
// Device-independent bitmap headers as BMP files and the readers here lay them out. The header and
// colour-entry records are the ones the media format blocks use.
#include "platform/dshow/FormatBlocks.h"

// An info header followed by a full 256-entry colour table.
struct TMAXBITMAPINFO {
  BITMAPINFOHEADER bmiHeader{};
  RGBQUAD bmiColors[256] = {};
};

// Bytes of one row padded to 4 bytes.
constexpr std::int64_t DibStride(std::int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }
