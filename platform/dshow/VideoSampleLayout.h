#pragma once
// Where an uncompressed video sample keeps its picture. biWidth is the row in pixels; planar 4:2:0
// and packed 4:2:2 rows hold whole pixel pairs, so an odd width has rows of the next even width,
// and 4:2:0 has a chroma row of its own for an odd last row (as ffmpeg lays its pictures out).
// RGB rows are padded to 4 bytes, as a bitmap's are.
#include <cstddef>
#include "platform/dshow/DShowTypes.h"

enum class TVideoSampleKind { None, Planar420, SemiPlanar420, Packed422, Rgb };

struct TVideoSampleLayout {
  TVideoSampleKind kind = TVideoSampleKind::None;
  bool vFirst = false;    // planar: the V plane before the U plane (YV12)
  int bytesPerPixel = 0;  // packed 4:2:2 and RGB
  int rowPixels = 0;      // pixels a row holds (the width, or the next even one)
  int rows = 0, chromaRows = 0;
  std::size_t lumaStride = 0, chromaStride = 0;  // bytes a row

  std::size_t LumaBytes() const { return lumaStride * std::size_t(rows); }
  std::size_t ChromaPlaneBytes() const { return chromaStride * std::size_t(chromaRows); }
  // Bytes one picture takes.
  std::size_t Bytes() const;
};

// The layout of a subtype at width x height pixels (bitCount tells RGB depths apart); kind None
// for a subtype it does not know or a size that is not positive.
TVideoSampleLayout VideoSampleLayoutOf(const GUID& subtype, long width, long height, int bitCount);
