/*
 * Filters each channel in the frequency domain and carries the part of the result that overhangs
 * one run into the next. Band and mode setters only mark the kernels stale; the next enabled
 * Process rebuilds them before it touches audio. The kernels in fCoeff and the audio in fFFT must
 * share one size and one bin order, since they are multiplied entry by entry. The tails in
 * fPreviousOutput tie successive blocks together, so blocks have to arrive in stream order.
 */
#include "audio/dsp/DspEqualizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "audio/dsp/DspSamples.h"

namespace {
// A quarter of the largest transform: 8192 / 4 floats of tail per channel.
constexpr int kTail = 2048;
}

TDCEqualizer::TDCEqualizer()
    : fCoeff(new TDCFFT[kChannels]),
      fPreviousOutput(new float[std::size_t(kChannels) * kTail]()),
      fBands(new float[std::size_t(kChannels) * kBins]) {
  // 2 is unity, because buildKernel fills only the lower half of the bins: at 1024 points, 512
  // bins of 2 scaled by 1 / 1024 add up to a centre tap of 1.
  std::fill(fBands.get(), fBands.get() + std::size_t(kChannels) * kBins, 2.0f);
  fFFT.SetScale(true);
  fFFT.SetReOrder(false);
  for (int i = 0; i < kChannels; ++i) {
    fCoeff[i].SetScale(true);
    fCoeff[i].SetReOrder(false);
  }
  SetFFTSize(fts1024);
}

TDCEqualizer::~TDCEqualizer() = default;

void TDCEqualizer::SetSeperate(bool v) {
  if (v == fSeperate) return;
  fSeperate = v;
  fNeedCoeff = true;
}

void TDCEqualizer::SetEnabled(bool v) {
  // Only the change from off to on clears the tails, so sound from before the pause is not added
  // to the new start.
  if (v && !Enabled) Flush();
  Enabled = v;
}

void TDCEqualizer::SetFFTSize(TDCFFTSize v) {
  fFFT.SetFFTSize(v);
  for (int i = 0; i < kChannels; ++i) fCoeff[i].SetFFTSize(v);
  // Read back from the transform, which limits the size it accepts.
  fN = fFFT.FFTSizeInt();
  fNeedCoeff = true;
  Flush();
}

void TDCEqualizer::SetBand(int channel, int index, std::int8_t amp) {
  if (channel < 0 || channel >= kChannels || index < 0 || index >= kBins) return;
  // An amp of 100 is a tenfold gain and is stored as 20; GetBand undoes both steps.
  fBands[std::size_t(channel) * kBins + std::size_t(index)] = float(2.0 * std::pow(10.0, amp / 100.0));
  fNeedCoeff = true;
}

std::int8_t TDCEqualizer::GetBand(int channel, int index) const {
  if (channel < 0 || channel >= kChannels || index < 0 || index >= kBins) return 0;
  const double v = fBands[std::size_t(channel) * kBins + std::size_t(index)] / 2.0;
  return std::int8_t(std::clamp<std::int64_t>(Round(100.0 * std::log10(v)), -128, 127));
}

void TDCEqualizer::Flush() { std::fill(fPreviousOutput.get(), fPreviousOutput.get() + std::size_t(kChannels) * kTail, 0.0f); }

// Bands to real impulse response, then shift, window and back to a spectrum. The buffer still
// holds the previous kernel, so it is cleared first: the upper bins and the imaginary parts have
// to start at zero. Bands are in natural bin order, hence ReOrder for the inverse only; the final
// FFT leaves the spectrum in the internal order that the audio transform also uses.
void TDCEqualizer::buildKernel(int i) {
  TDCFFT& k = fCoeff[i];
  const int n = fN, quarter = n / 4, eighth = n / 8;
  k.Flush();
  TComplex* c = k.Complex();
  const float* bands = fBands.get() + std::size_t(i) * kBins;
  for (int j = 0; j < n / 2; ++j) c[j].re = bands[j];
  k.SetReOrder(true);
  k.IFFT();
  k.SetReOrder(false);
  // r[(j - N/8) mod N] for j = 0 .. N/4, windowed: symmetric about N/8, so the kernel is linear
  // phase with a delay of N/8. Its imaginary part is cleared: only a real kernel lets two
  // channels share one transform.
  for (int j = 0; j < n; ++j) c[j].im = c[(j - eighth + n) % n].re;
  // The shifted response waits in the imaginary parts, so the real parts can be overwritten
  // without a second buffer.
  for (int j = 0; j < n; ++j) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / (quarter + 2));
    c[j].re = j <= quarter ? float(c[j].im * w) : 0.0f;
    c[j].im = 0.0f;
  }
  k.FFT();
}

void TDCEqualizer::buildKernels(int channels) {
  fNeedCoeff = false;
  // Without Seperate, kernel 0 serves all channels.
  fBuiltChannels = fSeperate ? std::min(channels, kChannels) : 1;
  for (int i = 0; i < fBuiltChannels; ++i) buildKernel(i);
}

void TDCEqualizer::Process(void* buffer, int size, int bits, int channels, bool isFloat) {
  if (!Enabled || !DspSupportedBits(bits) || channels <= 0) return;
  // Kernels for channels that were never built are made when the channel count grows.
  if (fNeedCoeff || (fSeperate && std::min(channels, kChannels) > fBuiltChannels)) buildKernels(channels);
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) { block(p, n, bits, channels, isFloat); });
}

// The width as a template argument: the sample reads and writes need no switch per sample.
void TDCEqualizer::block(std::uint8_t* p, int bytes, int bits, int channels, bool isFloat) {
  switch (bits) {
    case 8: blockOf<8>(p, bytes, channels, isFloat); break;
    case 16: blockOf<16>(p, bytes, channels, isFloat); break;
    case 24: blockOf<24>(p, bytes, channels, isFloat); break;
    default: blockOf<32>(p, bytes, channels, isFloat);
  }
}

template <int Bits>
void TDCEqualizer::blockOf(std::uint8_t* p, int bytes, int channels, bool isFloat) {
  constexpr int bits = Bits, width = Bits / 8;
  const int frames = bytes / width / channels;
  // At 1024 points a run is 768 frames: convolved with 257 taps it gives 768 + 256 = 1024 values,
  // which just fit, so nothing wraps round to the start.
  const int step = 3 * fN / 4, quarter = fN / 4;
  // Channels past the tenth have no tail and stay as they are.
  const int stateful = std::min(channels, kChannels);
  TComplex* x = fFFT.Complex();
  auto sample = [&](int frame, int c) { return p + (std::ptrdiff_t(frame) * channels + c) * width; };
  for (int c = 0; c < stateful;) {
    // Two channels with one kernel share a transform.
    const bool pair = c + 1 < stateful && !fSeperate;
    const TComplex* k = fCoeff[fSeperate ? c : 0].Complex();
    float* tailA = fPreviousOutput.get() + std::size_t(c) * kTail;
    float* tailB = pair ? tailA + kTail : nullptr;
    for (int s = 0, left = frames; left >= 1; s += step, left -= step) {
      const int len = std::min(left, step);
      for (int i = 0; i < len; ++i) {
        x[i].re = float(DspWorkingValue(sample(s + i, c), bits, isFloat));
        x[i].im = pair ? float(DspWorkingValue(sample(s + i, c + 1), bits, isFloat)) : 0.0f;
      }
      // Zeroes the room for the overhang, and whatever the last inverse left there.
      std::fill(x + len, x + fN, TComplex{0.0f, 0.0f});
      fFFT.FFT();
      for (int b = 0; b < fN; ++b) {
        const float re = x[b].re * k[b].re - x[b].im * k[b].im;
        const float im = x[b].re * k[b].im + x[b].im * k[b].re;
        x[b] = {re, im};
      }
      fFFT.IFFT();
      // The old tail is added before the new one is saved, which matters for runs shorter than the
      // tail. With 1024 points and 100 frames, entries 100 to 255 still hold old tail; they are
      // saved again as part of x[100..355].
      for (int t = 0; t < quarter; ++t) {
        x[t].re += tailA[t];
        if (pair) x[t].im += tailB[t];
      }
      for (int t = 0; t < quarter; ++t) {
        tailA[t] = x[len + t].re;
        if (pair) tailB[t] = x[len + t].im;
      }
      for (int i = 0; i < len; ++i) {
        DspStoreWorking(sample(s + i, c), bits, isFloat, x[i].re);
        if (pair) DspStoreWorking(sample(s + i, c + 1), bits, isFloat, x[i].im);
      }
    }
    c += pair ? 2 : 1;
  }
}
