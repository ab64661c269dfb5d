#pragma once
// Warp sharpening: pixels are pulled along the gradient of a blurred edge map, sampled with a
// bicubic kernel. The adaptive variant is an outside routine ("aws_run" of "PProcDLL.dll").
#include <array>
#include <cstdint>
#include <vector>
#include "platform/win32/WinTypes.h"

class TimgFilterWarpsharp {
 public:
  TimgFilterWarpsharp();
  ~TimgFilterWarpsharp();
  TimgFilterWarpsharp(const TimgFilterWarpsharp&) = delete;
  TimgFilterWarpsharp& operator=(const TimgFilterWarpsharp&) = delete;

  // Luma only; src and dst are dx x dy with rows stride bytes apart.
  void warpsharp(const std::uint8_t* src, std::uint8_t* dst, int depth, int threshold, int stride, int dx, int dy);
  // False when the adaptive routine is missing (the caller falls back to warpsharp).
  bool awarpsharp(const std::uint8_t* srcy, const std::uint8_t* srcu, const std::uint8_t* srcv, std::uint8_t* dsty,
                  std::uint8_t* dstu, std::uint8_t* dstv, int depth, int thresh, int blur, int cm, int bm, int stride,
                  int dx, int dy);
  bool HasAdaptive() const { return Faws_run != nullptr; }

 private:
  // Bicubic weights for fraction i / 256: (w-1, w0, w1, w2) in 16384ths, summing to 16384.
  std::array<std::array<std::int16_t, 4>, 256> Ftable{};
  std::vector<std::uint8_t> Fblur;
  std::vector<std::uint16_t> Fwork;
  int FWidth = 0, FHeight = 0;
  HMODULE FDllHan = nullptr;
  std::vector<std::uint8_t> Faws;        // the 336-byte settings record
  std::vector<std::uint8_t> FawsWork;    // (width + 10) x (height + 10) x 2
  void (*Faws_run)(void* settings) = nullptr;
};
