#pragma once
// The plane effects of the effect chain: 3x3 kernels from an old picture into a new one, and
// in-place medians, mirror, grey, negative, automatic gain, histogram, luma gain and offset,
// gamma, per-channel gamma, hue and saturation.
#include <array>
#include <cstdint>
#include "video/picture/YV12Image.h"

enum class TPlaneKernel : std::uint8_t {
  LowPass,      // (c + K) div 9
  HighPass,     // 9c - K
  Sharpen,      // (16c - K) >> 3
  EdgeEnhance,  // 5c - N - W - E - S
  Laplace,      // 8c - K
  EdgeFind,     // T + W + E - 2c - B
  ColorEmboss,  // TL + TR + BL - 2 BR
  Mean,         // (N + W + 2c + E + S) div 6
};

// Writes rows 1 .. h - 3 and columns 1 .. w - 3 of each chosen plane of dst from src (the same
// size); the rest keeps what dst held.
void ApplyPlaneKernel(TPlaneKernel kernel, const TYV12Image* src, TYV12Image* dst, bool y, bool u, bool v);
// One plane of w x h samples with rows stride bytes apart.
void ApplyKernelToPlane(TPlaneKernel kernel, const std::uint8_t* src, std::uint8_t* dst, int w, int h, int stride);

void MedianBlockPicture(TYV12Image* img);
void MedianCrossPicture(TYV12Image* img);
// Mirrors every row of every plane over the first visibleWidth luma columns.
void MirrorPicture(TYV12Image* img, int visibleWidth);
void GrayScalePicture(TYV12Image* img);
void InvertPicture(TYV12Image* img);
void InvertBytesPlain(std::uint8_t* p, std::size_t count);
void InvertBytesMmx(std::uint8_t* p, std::size_t count);

// The automatic gain: a gain moved half-way to its target every twelfth frame.
struct TAutoLevelState {
  int gain = 0;
  int counter = 100;
};
void AutoLevelPicture(TYV12Image* img, TAutoLevelState& state);

// Bars of the luma histogram drawn upward from the bottom of the luma and V planes.
void DrawHistogram(TYV12Image* img);

// Luma byte v becomes clamp(offset + ((gain x v) >> 7)) from src into dst (the product 16-bit).
void LumaGainOffset(const TYV12Image* src, TYV12Image* dst, int gain, int offset);

// The gamma tables, remade when their parameters change (one set per chain).
class TGammaTables {
 public:
  // t[i] = trunc((i / 255) ^ (100 / gamma) x 255) on the luma, src into dst.
  void LumaGamma(const TYV12Image* src, TYV12Image* dst, int gamma);
  // R, G, B gammas in hundredths: luma, U and V through their tables, in place.
  void ChannelGamma(TYV12Image* img, int r, int g, int b);
  const std::array<std::uint8_t, 256>& Luma() const { return FLuma; }

 private:
  std::array<std::uint8_t, 256> FLuma{}, FChY{}, FChU{}, FChV{};
  int FGamma = -1, FR = -1, FG = -1, FB = -1;
};
void FillGammaTable(std::array<std::uint8_t, 256>& t, double exponent);

// Hue turn (degrees) and saturation (64 = unchanged) on the chroma pairs, src into dst.
void HueSaturation(const TYV12Image* src, TYV12Image* dst, int hue, int saturation);
