/*
 * Runs each channel's samples through the state-variable step and writes back either one branch or
 * the dry sample plus a scaled branch. Process works out the coefficient for the sample rate,
 * Chunked splits the buffer, and eachStatefulSample walks it frame by frame, so each channel's
 * filter sees its samples in time order. Filter state lives in the base class and outlasts the
 * call; Flush is what clears it.
 */
#include "audio/dsp/DspFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "audio/dsp/DspSamples.h"

namespace {
// Calls f(sample, frame-channel) for every sample of the channels that have state.
template <class F>
void eachStatefulSample(std::uint8_t* p, int bytes, int bits, int channels, F&& f) {
  const int width = bits / 8;
  // The division drops an incomplete last frame.
  const int frames = bytes / width / channels;
  const int stateful = std::min(channels, 10);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < stateful; ++c) f(p + (std::ptrdiff_t(n) * channels + c) * width, c);
}
}  // namespace

void TDCStateVariable::Flush() {
  std::fill(std::begin(fLow), std::end(fLow), 0.0f);
  std::fill(std::begin(fBand), std::end(fBand), 0.0f);
  std::fill(std::begin(fHigh), std::end(fHigh), 0.0f);
}

template <bool High>
TDCPassFilter<High>::TDCPassFilter() {
  // The defaults sit at the open end of each range: the bottom for high-pass, the Nyquist
  // frequency for low-pass.
  std::fill(std::begin(fCutoff.v), std::end(fCutoff.v), High ? 0u : 10000u);
}

template <bool High>
void TDCPassFilter<High>::Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat) {
  if (!DspSupportedBits(bits) || sampleRate <= 0) return;
  const bool flt = bits == 32 && isFloat;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    double f[10];
    for (int c = 0; c < std::min(channels, 10); ++c) {
      // Widened to 64 bits so that the product with the Nyquist frequency cannot overflow.
      const std::int64_t cutoff = Seperate ? fCutoff.v[c] : fCutoff.v[0];
      const std::int64_t nyquist = sampleRate / 2;
      // A cutoff of 1000 at 44100 Hz is 1000 * 22050 / 10000 = 2205 Hz, so f = sin(0.05 pi), about
      // 0.156. Float audio may go down to 0 Hz, where f is 0 and the low and band states stand
      // still.
      const std::int64_t fc = std::clamp<std::int64_t>(cutoff * nyquist / 10000, flt ? 0 : 1, nyquist);
      f[c] = std::sin(std::numbers::pi * double(fc) / sampleRate);
    }
    eachStatefulSample(p, n, bits, channels, [&](std::uint8_t* s, int c) {
      const TBranches b = Step(c, f[c], DspWorkingValue(s, bits, isFloat));
      DspStoreWorking(s, bits, isFloat, High ? b.high : b.low);
    });
  });
}

template <bool Treble>
TDCEnhancer<Treble>::TDCEnhancer() : fFrequency(Treble ? 16000 : 200) {
  std::fill(std::begin(fVolume.v), std::end(fVolume.v), std::uint16_t(0));
  // Uses the initial rate of 44100; Process retunes when the stream's rate differs. Volumes start
  // at 0, so nothing is added until one is set.
  SetFrequency(fFrequency);
}

template <bool Treble>
void TDCEnhancer<Treble>::Init(int sampleRate) {
  // The rate is a divisor in SetFrequency, so it is kept at 1 or more.
  fSampleRate = sampleRate > 0 ? sampleRate : 1;
  SetFrequency(fFrequency);
}

template <bool Treble>
void TDCEnhancer<Treble>::SetFrequency(int hz) {
  fFrequency = hz;
  const int working = std::clamp(hz, 0, fSampleRate / 2);
  fWorkFreq = float(std::sin(std::numbers::pi * working / fSampleRate));
}

template <bool Treble>
void TDCEnhancer<Treble>::Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat) {
  if (!Enabled || !DspSupportedBits(bits)) return;
  // Has to come before fWorkFreq is read, since Init recalculates it.
  if (sampleRate != fSampleRate) Init(sampleRate);
  const bool flt = bits == 32 && isFloat;
  const double f = fWorkFreq;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    double g[10];
    // A volume of 400 adds the branch at its full level, 100 at a quarter.
    for (int c = 0; c < std::min(channels, 10); ++c) g[c] = (Seperate ? fVolume.v[c] : fVolume.v[0]) / 400.0;
    eachStatefulSample(p, n, bits, channels, [&](std::uint8_t* s, int c) {
      const double x = DspWorkingValue(s, bits, isFloat);
      const TBranches b = Step(c, f, x);
      const double e = (Treble ? b.high : b.low) * g[c];
      if (flt) {
        DspStoreWorking(s, bits, true, x + e);
      } else {
        const std::int64_t term = Round(std::clamp(e, -9.0e15, 9.0e15));
        // Adds the rounded term to the sample's own integer instead of converting the whole sum,
        // so a term of 0 leaves the value as it was read.
        DspWriteInt(s, bits, DspReadInt(s, bits) + (bits == 32 ? term * 32768 : term));
      }
    });
  });
}

// The member templates are defined in this source file, so the four variants are instantiated here
// for other files to link against.
template class TDCPassFilter<true>;
template class TDCPassFilter<false>;
template class TDCEnhancer<true>;
template class TDCEnhancer<false>;
