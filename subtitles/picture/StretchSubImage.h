#pragma once
// Scales a decoded sub-picture (BGRA, alpha 0 = transparent) into a rectangle of a 32-bit caption
// layer, which holds colour premultiplied by alpha and the alpha inverted (255 = transparent).
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/win32/WinTypes.h"

// Tables kept between calls, so that a blit allocates nothing once warm.
struct TStretchScratch {
  struct TTap {
    std::int32_t i0, i1, f;  // a pixel, its neighbour (clamped to the last), the neighbour's weight /65536
  };
  // Alpha and alpha-weighted blue, green and red of a vertical blend, as one vector.
  using TColumn = std::uint32_t __attribute__((vector_size(16)));
  std::vector<TTap> cols, rows;                  // two taps per destination column and row
  std::vector<std::int32_t> runs, runStart;      // per source row: its runs of visible pixels (lo, hi)
  std::vector<std::int32_t> firstDest, lastDest; // per source column: the destination columns reading it
  // Per band of destination rows: the runs one row reads and its rows blended per column.
  struct TBand {
    std::vector<std::int32_t> merged;
    std::vector<TColumn> rows;
  };
  std::vector<TBand> bands;
  // Threads for screen-sized blits, started by the first.
  std::shared_ptr<class TStretchWorkers> workers;
};

// Four bilinear samples per destination pixel, 2 x 2 supersampling when shrinking, in 16.16
// fixed point. dsth < 0: the destination's rows are stored bottom first.
void StretchSubImage(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dstw, int dsth, int dstpitch,
                     RECT dstrect, TStretchScratch& scratch);
