/*
 * Turns PCM into scaled FFT magnitudes. For each row, Process loads samples into the FFT's own
 * buffer and transform leaves raw magnitudes in fBuffer; a second pass then scales them in place
 * before the callback sees them. SetFFTSize keeps fFFTSize in step with the FFT object, and the
 * loops rely on that.
 */
#include "audio/visual/Spectrum.h"
#include <algorithm>
#include <cmath>
#include "audio/dsp/DspUtils.h"

namespace {
// The output factor of each FFT size, 2 to 8192 points.
constexpr double kSizeFactor[13] = {11.0, 10.0, 9.0, 8.0, 7.0, 6.0, 5.0, 4.0, 3.2, 2.4, 1.5, 1.2, 1.0};
}  // namespace

TDCSpectrum::TDCSpectrum() {
  fFFT.SetScale(false);
  fFFT.SetReOrder(true);
  SetFFTSize(fts1024);
  Flush();
}

void TDCSpectrum::SetFFTSize(TDCFFTSize v) {
  fFFT.SetFFTSize(v);
  fFFTSize = fFFT.FFTSizeInt();
}

void TDCSpectrum::Flush() {
  for (auto& row : fBuffer) std::fill(std::begin(row), std::end(row), 0);
}

// Window, pre-emphasis, FFT and magnitudes of the filled FFT buffer into a row.
void TDCSpectrum::transform(int row) {
  TComplex* x = fFFT.Complex();
  for (int k = 0; k < fFFTSize; ++k) x[k].re = ApplyWindow(k, fFFTSize, WindowMode, x[k].re);
  if (PreEmphesisEnabled) {
    const float a = float(PreEmphesis) / 100.0f;
    // Runs downwards so that x[k - 1] is still unfiltered when it is used. At 90 percent, two
    // equal values of 100 leave 10.
    for (int k = fFFTSize - 1; k >= 1; --k) x[k].re = x[k].re - a * x[k - 1].re;
  }
  fFFT.FFT();
  // Real input gives a mirrored upper half, so half the bins suffice.
  for (int k = 0; k < fFFTSize / 2; ++k) fBuffer[row][k] = std::int32_t(Round(Magnitude(x[k].re, x[k].im)));
}

void TDCSpectrum::Process(const void* Buffer, int Size, int Bits, int Channels, bool Float) {
  if (!Buffer || Size <= 0 || Bits <= 0 || Channels <= 0 || !VisualSampleWidthKnown(Bits)) return;
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  const std::int64_t frames = std::int64_t(Size) / (Bits / 8) / Channels;
  const int c = std::min(Channels, VisualRows);
  const int s = std::max<int>(1, fSampleSkip);
  // With a skip of 1, 1024 frames give 512 points. Dividing by s + 1 keeps the last index, (h - 1)
  // * s, inside the block.
  const int h = int(std::min<std::int64_t>(frames / (s + 1), fFFTSize / 2));
  const auto sample = [&](int i, int ch) { return VisualSample16(bytes, std::int64_t(i) * s * Channels + ch, Bits, Float); };
  const int rows = MixChannels ? 1 : c;
  for (int row = 0; row < rows; ++row) {
    fFFT.Flush();
    TComplex* x = fFFT.Complex();
    for (int i = 0; i < h; ++i) {
      std::int32_t v = 0;
      if (MixChannels) {
        std::int64_t sum = 0;
        for (int ch = 0; ch < c; ++ch) sum += sample(i, ch);
        v = std::int32_t(sum / c);
      } else {
        v = sample(i, row);
      }
      x[i].re = float(v);
    }
    transform(row);
  }
  const double f = kSizeFactor[std::clamp<int>(fFFT.FFTSize(), 0, 12)];
  const double range = double(MaxY) - MinY;
  for (int row = 0; row < rows; ++row)
    for (int k = 0; k < fFFTSize / 2; ++k) {
      // Products up to 50000 land on MinY. With a range of 100, a product of 225000 gives 100 *
      // 175000 / 700000 = 25, and the logarithmic setting lifts it to sqrt(100 * 25) = 50.
      double v = std::max(0.0, fBuffer[row][k] * f - 50000.0);
      v = range * v / 700000.0;
      if (Logarithmic) v = std::sqrt(std::max(0.0, range * v));
      fBuffer[row][k] = std::int32_t(Round(MinY + v));
    }
  // The callback gets the address of the member buffer, which the next Process call overwrites.
  if (OnSpectrumData) OnSpectrumData(this, &fBuffer, MinY, MaxY, h, rows);
}
