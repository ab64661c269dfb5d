#pragma once
// FLI and FLC animations built for tests: each frame's sub-chunks encoded from whole 8-bit
// pictures, so a test can name what changes and compare with an outside decoder.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct TFlcTestPicture {
  int x = 0, y = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t& At(int col, int row) { return pixels[std::size_t(row) * x + col]; }
};

// Sub-chunk payloads. A colour chunk (either kind) writes entries first .. first + count - 1 of the
// palette (r, g, b triples; count 256 is written as 0).
QByteArray FlcColorChunk(int first, const std::vector<std::uint8_t>& rgb);
QByteArray FlcByteRunChunk(const TFlcTestPicture& pic);
QByteArray FlcDeltaFlcChunk(const TFlcTestPicture& before, const TFlcTestPicture& after);
QByteArray FlcDeltaFliChunk(const TFlcTestPicture& before, const TFlcTestPicture& after);
QByteArray FlcCopyChunk(const TFlcTestPicture& pic);
QByteArray FlcBlackChunk();

struct TFlcTestChunk {
  std::uint16_t type;
  QByteArray payload;
};
using TFlcTestFrame = std::vector<TFlcTestChunk>;

// A whole file: FLI (speed in 1/70 s) or FLC (speed in ms), optionally with a prefix chunk.
QByteArray FlcFile(bool fli, int x, int y, int speed, const std::vector<TFlcTestFrame>& frames, bool prefix = false);
