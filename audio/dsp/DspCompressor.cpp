/*
 * Derives a gain from the recent signal level and applies it sample by sample. Process turns the
 * public settings into working constants on each call, then Chunked hands the buffer to step in
 * stream order. The window of squares, its running sum and the current gain stay in the object, so
 * level and gain run on from one call to the next.
 */
#include "audio/dsp/DspCompressor.h"

#include <algorithm>
#include <cmath>
#include "audio/dsp/DspSamples.h"

namespace {
constexpr float kRmsWindowMs = 2.0f;
constexpr float kAchievement = 0.9f;

double scaleOf(int bits) {
  switch (bits) {
    case 8: return 128.0;
    case 16: return 32768.0;
    case 24: return 8388608.0;
    default: return 2147483648.0;
  }
}

// At 44100 Hz and 0.05 s the share per sample is 1 - exp(-2.3026 / 2205), about 0.00104, which
// leaves 10 % of the distance after 2205 samples.
double smoothing(double period, float seconds) {
  // A time of 0 moves at once; a negative one counts as 0.
  return 1.0 - std::exp(-period * -std::log(1.0 - kAchievement) / std::max(seconds, 0.0f));
}
}  // namespace

float TDCCompressor::step(float x) {
  const double square = double(x) * x;
  fRMSSum -= fCircle[std::size_t(fCirclePos)];
  fCircle[std::size_t(fCirclePos)] = square;
  fRMSSum += square;
  // Doubling the mean square makes a full-scale sine read about 1; the floor at 0 keeps rounding
  // error in the running sum from reaching the root as a negative.
  const float level = float(std::sqrt(std::max(fRMSSum, 0.0) / double(fCircle.size()) * 2));
  fCirclePos = (fCirclePos + 1) % int(fCircle.size());
  fInputLevel = level;
  double target = 1, k = fDecayFactor;
  fAboveThrs = level > fThreshold;
  if (fAboveThrs) {
    // Level 1.0 over a -12 dB threshold (0.251) at ratio 2 gives 0.251 ^ 0.5 = 0.501: 12 dB over
    // becomes 6.
    target = std::pow(fThreshold / level, fExponent);
    k = fAttackFactor;
  }
  fCurrentGain += (target - fCurrentGain) * k;
  fGainReduction = float(fGain * fCurrentGain);
  return std::clamp(x * fGainReduction, -1.0f, 1.0f);
}

void TDCCompressor::Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat) {
  if (!Enabled || !DspSupportedBits(bits) || sampleRate <= 0) return;
  // At least one sample of window, whatever the rate (below 250 Hz the window would be empty).
  const int window = std::max(1, int(std::trunc(sampleRate * kRmsWindowMs / 1000 + 0.5)));
  // Cleared only when the length changes (88 squares at 44100 Hz), so the history survives between
  // calls.
  if (window != int(fCircle.size())) {
    fCircle.assign(std::size_t(window), 0.0);
    fRMSSum = 0;
    fCirclePos = 0;
  }
  const double period = 1.0 / sampleRate;
  fThreshold = std::pow(10.0, ThresholdDB / 20.0);
  fAttackFactor = smoothing(period, AttackTime);
  fDecayFactor = smoothing(period, DecayTime);
  fGain = std::pow(10.0, GainDB / 20.0);
  fExponent = Ratio > 0.0f ? 1.0 - 1.0 / Ratio : 0.0;  // no ratio at all: no compression
  const bool flt = bits == 32 && isFloat;
  const double scale = scaleOf(bits);
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    const int width = bits / 8;
    for (int i = 0; i < n / width; ++i) {
      std::uint8_t* s = p + std::ptrdiff_t(i) * width;
      if (flt) {
        DspStoreWorking(s, bits, true, step(float(DspWorkingValue(s, bits, true))));
      } else {
        const float y = step(float(double(DspReadInt(s, bits)) / scale));
        DspWriteInt(s, bits, Round(double(y) * scale));
      }
    }
  });
}
