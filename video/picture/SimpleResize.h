#pragma once
// The built-in warped resizer: bilinear in two fixed-point passes per plane (down the columns
// into a work row, then along it), with tables made once per source and target size. A warp
// of 1.0 is plain linear resizing; other warps stretch the edges against the centre.
#include <cstdint>
#include <vector>

struct TSimpleResizeSource {
  std::int32_t width = 0, height = 0;
  bool packed422 = false;  // YUY2
  bool planar420 = false;  // YV12
};

// One picture for the resizer: three planes, their pitches and row sizes in bytes; a target
// also gives the plane heights.
struct TResizeFrame {
  std::uint8_t* plane[3] = {};
  std::int32_t pitch[3] = {};
  std::int32_t rowSize[3] = {};
  std::int32_t height[3] = {};
};

struct TResizeEntry {
  std::int32_t column;  // source column k
  std::int32_t w0, w1;  // weights of k and k + 1 (sum 256)
};
struct TResizeRow {
  std::int32_t row;
  std::int32_t weight;  // of the next row, 0..255
};

struct TSimpleResize {
  std::int32_t newWidth = 0, newHeight = 0, oldWidth = 0, oldHeight = 0;
  double hWarp = 1.0, vWarp = 1.0;
  bool sse2 = false;
  bool interlaced = false, yv12 = false, ready = false;
  std::vector<TResizeEntry> lumaColumns, chromaColumns;
  std::vector<TResizeRow> lumaRows, chromaRows;
  std::vector<std::uint8_t> workRow;
};

// Source position (0..1) for a relative target position x under warp w: the identity for w = 1;
// the slope is 2 - w at the centre and 2w - 1 at the edges.
double WarpPosition(double x, double warp);

// Always a context; its ready flag says whether it can resize (planar 4:2:0 sources only).
TSimpleResize* InitSimpleResize(const TSimpleResizeSource& source, int newWidth, int newHeight, double hWarp,
                                double vWarp, bool interlaced, std::uint32_t cpuFlags);
void DeleteSimpleResize(TSimpleResize* context);
// Resizes the three planes; nothing for a context that is not ready.
void GetFrame_YV12(TSimpleResize* context, const TResizeFrame& source, const TResizeFrame& target);
