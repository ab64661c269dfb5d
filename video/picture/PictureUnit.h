#pragma once
// The picture unit's start-up: the processor feature word and the routine table every picture
// routine goes through. The table is filled once from the feature word; the last applicable
// member of each slot wins (MMX, then 3DNow!, MMX extensions, SSE, SSE2).
#include <cstddef>
#include <cstdint>
#include "video/picture/PictureOps.h"

// Processor feature bits of CpuFeatureFlags.
enum : std::uint32_t {
  cpuMMX = 1,
  cpuMMXExt = 2,
  cpuSSE = 4,
  cpuSSE2 = 8,
  cpu3DNow = 16,
  cpu3DNowExt = 32,
};

extern std::uint32_t CpuFeatureFlags;

// One row pair of a packed picture into the planes: two source rows, two luma rows, one row of
// each chroma plane; width pixels (even).
using TPackedToYV12Rows = void (*)(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* y0,
                                   std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v, int width);
// One row pair of the planes into a packed picture.
using TYV12ToPackedRows = void (*)(const std::uint8_t* y0, const std::uint8_t* y1, const std::uint8_t* u,
                                   const std::uint8_t* v, std::uint8_t* d0, std::uint8_t* d1, int width);

// A whole planar picture and a whole packed one, strides in bytes.
struct TPlanarView {
  std::uint8_t* y;
  std::uint8_t* u;
  std::uint8_t* v;
  std::ptrdiff_t yStride, cStride;
};
struct TPackedView {
  std::uint8_t* data;
  std::ptrdiff_t stride;
  bool streaming = false;  // written past the caches: nothing here reads the rows again soon
};
using TYUY2ToYV12Picture = void (*)(TPackedView src, TPlanarView dst, int width, int height);
// The picture rows that a planar view's first luma and chroma rows are: {0, 0} for a whole
// picture, others for a window of rows.
struct TPlanesOrigin {
  int lumaRow = 0, chromaRow = 0;
};
// Rows [firstRow, endRow) (even) of a picture of `height` rows; dst is the whole picture.
using TYV12ToYUY2Picture = void (*)(TPlanarView src, TPackedView dst, int width, int height, int firstRow, int endRow,
                                    TPlanesOrigin origin);
// The overlay row blenders: one alpha for the row, or a mask byte for every byte.
using TBlendRow = void (*)(const std::uint8_t* s, std::uint8_t* d, int count, int alpha);
using TMaskBlendRow = void (*)(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask);

struct TPictureRoutines {
  TYUY2ToYV12Picture yuy2ToYV12Direct = nullptr;  // no plain member
  TYV12ToYUY2Picture yv12ToYUY2Direct = nullptr;  // interpolating chroma; no plain member
  TPackedToYV12Rows yuy2Rows = nullptr;
  TPackedToYV12Rows uyvyRows = nullptr;
  TPackedToYV12Rows bgraRows = nullptr;
  TYV12ToPackedRows toBGR24 = nullptr;
  TYV12ToPackedRows toBGRA32 = nullptr;
  TYV12ToPackedRows toYUY2 = nullptr;
  TYV12ToPackedRows toUYVY = nullptr;
  TBlendRow blendRow = nullptr;
  TMaskBlendRow maskBlendRow = nullptr;
  TAverageRows averageRows2 = nullptr;
  TAverageRows averageRows3 = nullptr;
  TGainBytes gainBytes = nullptr;
  TGainWords gainWords = nullptr;
};

// The table in use (filled at start; InitPictureUnit refills it).
const TPictureRoutines& PictureRoutines();
// The plain member of every slot that has one, whatever the processor.
const TPictureRoutines& PlainPictureRoutines();
// The feature word of this processor, from the CPU capability flags.
std::uint32_t PictureUnitFlagsFromCpu();
// Sets CpuFeatureFlags and refills the table and the unit's constant tables. Runs at start with
// the processor's flags; tests force other flag sets.
void InitPictureUnit(std::uint32_t flags);

// Constant operands of the SIMD blenders: 17 words of 255 and 17 bytes of 1.
const std::uint16_t* Picture255Words();
const std::uint8_t* PictureOneBytes();
