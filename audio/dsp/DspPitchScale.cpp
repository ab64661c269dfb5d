/*
 * Changes pitch without changing length by means of a phase vocoder. Process copies one channel at
 * a time into a scratch buffer at 16-bit scale, vocoder trades its samples for finished output
 * through a pair of FIFOs, and frame runs once per step to analyse, move and resynthesise the
 * spectrum. FIFOs, phases and accumulator are kept per channel and continue across calls. The
 * transform buffer and the analysis and synthesis arrays are shared scratch, refilled by each
 * frame.
 */
#include "audio/dsp/DspPitchScale.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "audio/dsp/DspSamples.h"

namespace {
constexpr int kMaxN = 4096;
// Length of one channel's slice in each array; channel c starts at c times this value.
constexpr int kFifo = 8192, kPhases = 4096, kAccum = 16384;
constexpr double kPi = std::numbers::pi;

// The working scale is 16-bit audio's.
float toWorking(const std::uint8_t* p, int bits, bool isFloat) {
  if (bits == 32 && isFloat) return float(DspWorkingValue(p, 32, true) * 32768.0);
  const std::int64_t v = DspReadInt(p, bits);
  switch (bits) {
    case 8: return float(v * 128);
    case 16: return float(v);
    case 24: return float(double(v) / 128.0);
    default: return float(double(v) / 32768.0);
  }
}

// Reverses toWorking: an 8-bit 100 becomes 12800 on the way in and 100 again here.
void fromWorking(std::uint8_t* p, int bits, bool isFloat, float y) {
  if (bits == 32 && isFloat) {
    DspStoreWorking(p, 32, true, y / 32768.0);
    return;
  }
  const double v = std::clamp(double(y), -9.0e15, 9.0e15);
  switch (bits) {
    case 8: DspWriteInt(p, 8, Round(v / 128)); break;
    case 16: DspWriteInt(p, 16, Round(v)); break;
    case 24: DspWriteInt(p, 24, Round(v * 128)); break;
    default: DspWriteInt(p, 32, Round(v) * 32768);
  }
}
}  // namespace

TDCPitchScale::TDCPitchScale()
    : fWindow1(kMaxN), fWindow2(kMaxN), fAnaFreq(kMaxN), fAnaMagn(kMaxN), fSynFreq(kMaxN), fSynMagn(kMaxN),
      fInFIFO(std::size_t(kChannels) * kFifo), fOutFIFO(std::size_t(kChannels) * kFifo),
      fLastPhase(std::size_t(kChannels) * kPhases), fSumPhase(std::size_t(kChannels) * kPhases),
      fOutputAccum(std::size_t(kChannels) * kAccum) {
  std::fill(std::begin(fQuality.v), std::end(fQuality.v), std::uint8_t(8));
  std::fill(std::begin(fPitch.v), std::end(fPitch.v), std::uint16_t(1000));
  // Bins in natural order, because frame moves them by index. Scaling is off; the synthesis window
  // carries the factor for the size.
  fFFT.SetReOrder(true);
  fFFT.SetScale(false);
  SetFFTSize(fts1024);
}

void TDCPitchScale::restart(int c) {
  // 0 marks the channel as not started; vocoder then puts the position at its first slot.
  fRover[c] = 0;
  std::fill_n(fInFIFO.begin() + std::ptrdiff_t(c) * kFifo, kFifo, 0.0f);
  std::fill_n(fOutFIFO.begin() + std::ptrdiff_t(c) * kFifo, kFifo, 0.0f);
  std::fill_n(fLastPhase.begin() + std::ptrdiff_t(c) * kPhases, kPhases, 0.0f);
  std::fill_n(fSumPhase.begin() + std::ptrdiff_t(c) * kPhases, kPhases, 0.0f);
  std::fill_n(fOutputAccum.begin() + std::ptrdiff_t(c) * kAccum, kAccum, 0.0f);
}

void TDCPitchScale::Flush() {
  for (int c = 0; c < kChannels; ++c) restart(c);
  std::fill(fAnaFreq.begin(), fAnaFreq.end(), 0.0f);
  std::fill(fAnaMagn.begin(), fAnaMagn.end(), 0.0f);
}

void TDCPitchScale::SetFFTSize(TDCFFTSize v) {
  // Samples and phases gathered at the old size mean nothing at the new one. Resetting the
  // positions also makes vocoder work them out again for the new size.
  Flush();
  // Limited to 4096 points, the length of the windows and spectra.
  fFFT.SetFFTSize(std::min(v, fts4096));
  fN = fFFT.FFTSizeInt();
  for (int i = 0; i < fN; ++i) {
    fWindow1[std::size_t(i)] = ApplyWindow(i, fN, wmBartlett, 1.0f);
    fWindow2[std::size_t(i)] = float(fWindow1[std::size_t(i)] * 2.0 / (fN / 2) / 1.1);
  }
}

void TDCPitchScale::SetQuality(int channel, int quality) {
  if (channel < 0 || channel >= kChannels) return;
  // Kept in one byte and used as a divisor, hence 1 to 255.
  fQuality.Set(channel, std::uint8_t(std::clamp(quality, 1, 255)));
}

// In thousandths: 1000 leaves the pitch alone, 2000 is an octave up.
void TDCPitchScale::SetPitch(int channel, int pitch) { fPitch.Set(channel, std::uint16_t(std::clamp(pitch, 1, 65535))); }

void TDCPitchScale::Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat) {
  if (!DspSupportedBits(bits) || sampleRate <= 0) return;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    const int width = bits / 8;
    const int frames = n / width / channels;
    // The scratch buffer only grows, so blocks of equal size allocate once.
    if (int(fPitchBuffer.size()) < frames) fPitchBuffer.resize(std::size_t(frames));
    for (int c = 0; c < std::min(channels, kChannels); ++c) {
      const int entry = Seperate ? c : 0;
      const float pitch = float(std::max<int>(fPitch.v[entry], 1) / 1000.0);
      // At most N: a step of at least one frame.
      const int quality = std::clamp<int>(fQuality.v[entry], 1, fN);
      auto at = [&](int f) { return p + (std::ptrdiff_t(f) * channels + c) * width; };
      for (int f = 0; f < frames; ++f) fPitchBuffer[std::size_t(f)] = toWorking(at(f), bits, isFloat);
      vocoder(c, fPitchBuffer.data(), frames, sampleRate, quality, pitch);
      for (int f = 0; f < frames; ++f) fromWorking(at(f), bits, isFloat, fPitchBuffer[std::size_t(f)]);
    }
  });
}

// With 1024 points and quality 8, step is 128 and latency 896. New samples fill slots 896 to 1023,
// then frame runs and the position returns to 896. A sample needs seven shifts to reach the first
// 128 slots and is heard one step after the eighth frame, so the full delay is 1024 frames, not
// 896.
void TDCPitchScale::vocoder(int c, float* samples, int frames, int sampleRate, int quality, float pitch) {
  const int step = fN / quality, latency = fN - step;
  // A new quality moves the FIFO read position: the channel starts again rather than read outside it.
  if (fRover[c] != 0 && fRoverQuality[c] != quality) restart(c);
  if (fRover[c] == 0) {
    fRover[c] = latency;
    fRoverQuality[c] = quality;
  }
  float* in = fInFIFO.data() + std::ptrdiff_t(c) * kFifo;
  const float* out = fOutFIFO.data() + std::ptrdiff_t(c) * kFifo;
  // A reference, so the position carries over to the next block.
  int& rover = fRover[c];
  for (int i = 0; i < frames; ++i) {
    in[rover] = samples[i];
    // The input is saved in the FIFO first, because the output replaces it in the same array.
    samples[i] = out[rover - latency];
    if (++rover >= fN) {
      rover = latency;
      frame(c, sampleRate, quality, pitch);
    }
  }
}

void TDCPitchScale::frame(int c, int sampleRate, int quality, float pitch) {
  const int n = fN, half = n / 2, step = n / quality;
  // At 44100 Hz, 1024 points and quality 8, bins are 43.07 Hz apart and bin k should advance by k
  // * pi / 4 per step.
  const double bin = double(sampleRate) / n, expected = 2 * kPi * step / n;
  float* in = fInFIFO.data() + std::ptrdiff_t(c) * kFifo;
  float* out = fOutFIFO.data() + std::ptrdiff_t(c) * kFifo;
  float* last = fLastPhase.data() + std::ptrdiff_t(c) * kPhases;
  float* sum = fSumPhase.data() + std::ptrdiff_t(c) * kPhases;
  float* accum = fOutputAccum.data() + std::ptrdiff_t(c) * kAccum;
  TComplex* x = fFFT.Complex();
  for (int k = 0; k < n; ++k) x[k] = {in[k] * fWindow1[std::size_t(k)], 0.0f};
  fFFT.FFT();
  for (int k = 0; k <= half; ++k) {
    const float re = x[k].re, im = x[k].im;
    // Doubled to make up for the upper half of the spectrum, which is left empty on resynthesis.
    const float magnitude = 2 * std::sqrt(re * re + im * im);
    // The forward transform uses the positive exponent, so the imaginary part is negated here and
    // again when the bins are rebuilt.
    const float phase = std::atan2(-im, re);
    double d = double(phase) - last[k];
    last[k] = phase;
    d -= k * expected;
    // Brings the deviation into -pi to pi by taking off an even multiple of pi. For d = 4.0, q is
    // 1, is raised to 2, and d becomes 4.0 - 2 pi = -2.28; the other branch mirrors this for
    // negative values.
    long q = long(d / kPi);
    q = q >= 0 ? q + (q & 1) : q - (q & 1);
    d -= kPi * double(q);
    // The deviation becomes a distance from the bin centre: at quality 8, d = pi / 8 is half a
    // bin, or 21.5 Hz in the example above.
    fAnaFreq[std::size_t(k)] = float(bin * (quality * d / (2 * kPi)) + k * bin);
    fAnaMagn[std::size_t(k)] = magnitude;
  }
  std::fill_n(fSynMagn.begin(), n, 0.0f);
  std::fill_n(fSynFreq.begin(), n, 0.0f);
  for (int l = 0; l <= half; ++l) {
    // Each target bin fetches its source: at pitch 2, bin 100 takes bin 50 and doubles its
    // frequency. At pitch 0.5, bin 300 would need bin 600, beyond the 512 available, and stays
    // silent.
    const std::int64_t i = Round(l / double(pitch));
    if (i > half) continue;
    if (fAnaMagn[std::size_t(i)] > fSynMagn[std::size_t(l)]) {
      fSynMagn[std::size_t(l)] = fAnaMagn[std::size_t(i)];
      fSynFreq[std::size_t(l)] = fAnaFreq[std::size_t(i)] * pitch;
    }
    // A bin left without a frequency takes over its lower neighbour's; bin 0 has none.
    if (fSynFreq[std::size_t(l)] == 0 && l > 0) {
      fSynFreq[std::size_t(l)] = fSynFreq[std::size_t(l - 1)];
      fSynMagn[std::size_t(l)] = fSynMagn[std::size_t(l - 1)];
    }
  }
  for (int m = 0; m <= half; ++m) {
    // The analysis step in reverse: distance from the centre back to a phase advance. The sum is
    // kept between frames so that each partial continues where the last frame left it.
    const double d = ((fSynFreq[std::size_t(m)] - m * bin) / bin) * 2 * kPi / quality;
    sum[m] = float(sum[m] + d + m * expected);
    float s, co;
    sincosf(sum[m], &s, &co);
    x[m] = {fSynMagn[std::size_t(m)] * co, -fSynMagn[std::size_t(m)] * s};
  }
  for (int k = half + 1; k < n; ++k) x[k] = {0.0f, 0.0f};
  fFFT.IFFT();
  // Only the real part is used. Dividing by quality evens out the number of frames that overlap at
  // each sample.
  for (int k = 0; k < n; ++k) accum[k] += fWindow2[std::size_t(k)] / quality * x[k].re;
  // The first step entries are final, as later frames start beyond them.
  std::copy_n(accum, step, out);
  // Moves the accumulator up by one step. Entries from n on are never added to, so zeros move in
  // at the end for the next frame.
  std::copy(accum + step, accum + step + n, accum);
  // Keeps the newest n - step inputs, which is why vocoder resumes writing at latency.
  std::copy(in + step, in + n, in);
}
