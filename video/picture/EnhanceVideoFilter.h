#pragma once
// The sharpen family, the blur and the temporal denoise of the effect chain. All work on the
// luma plane, from an old picture (the input) into a new one (the output), except the adaptive
// sharpener, which works in place.
#include <cstdint>
#include <vector>
#include "video/picture/YV12Image.h"

// The outside adaptive sharpener (nil: the adaptive sharpener does nothing).
using TGetAsharp = void (*)(std::uint8_t* plane, int stride, int height, int visibleWidth, int t, int d, int b,
                            int b2, bool hq, std::uint8_t* workRow);

class TEnhanceVideoFilter {
 public:
  void ProcessXsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int threshold);
  void ProcessUnsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int threshold);
  void ProcessMsharpen(const TYV12Image* oldImg, TYV12Image* newImg, int strength, int threshold, bool hq, bool sm);
  void ProcessAsharpen(TYV12Image* newImg, int width, int strength, int threshold, int block, bool hq);
  void ProcessBlur(const TYV12Image* oldImg, TYV12Image* newImg, int strength);
  void ProcessDeNoise(const TYV12Image* oldImg, TYV12Image* newImg, int strength);
  // The 3x3 blur: rows 0 and h - 1 copied, the rest (sum of the 3x3 x 7281) >> 16.
  void Blur3x3(const std::uint8_t* src, std::uint8_t* dst, int w, int h);
  TGetAsharp getAsharp = nullptr;

 private:
  bool sized(int w, int h);
  int FWidth = 0, FHeight = 0;
  std::vector<std::uint8_t> FMin, FMax, FALine, FTemp, FBlur, FWork, FPrev, FLast1, FLast2;
  std::vector<std::uint16_t> FBlurSums;
  bool FPrevValid = false;
};
