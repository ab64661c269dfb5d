#pragma once
// A pixel-by-pixel model of the conversions, straight from their arithmetic, for comparing every
// member of the routine table with; and raw test pictures from the ffmpeg tool.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>
#include "video/picture/PictureUnit.h"

using Bytes = std::vector<std::uint8_t>;

// Planes with their own strides (in bytes).
struct TRefPlanes {
  Bytes y, u, v;
  int width = 0, height = 0, yStride = 0;
  int cStride() const { return yStride / 2; }
};

// One ffmpeg testsrc2 frame in the given pixel format, packed rows; empty when the tool failed.
QByteArray RawTestFrame(const QString& pixFmt, int width, int height);

// What ConvertToYV12 writes for a code, into planes of the given stride (preset to 0x55).
TRefPlanes RefToYV12(const std::uint8_t* src, int width, int height, int srcStride, int dstStride, std::uint32_t code,
                     std::uint32_t flags);
// What ConvertFromYV12 writes into a buffer of dstStride pixels per row, preset to 0x55.
Bytes RefFromYV12(const TRefPlanes& p, bool chromaShift, int width, int height, int dstStride, std::uint32_t code,
                  std::uint32_t flags);
// Bytes a destination of this code needs.
std::size_t PackedBytes(std::uint32_t code, int stridePixels, int height);
