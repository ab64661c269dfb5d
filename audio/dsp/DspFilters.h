#pragma once
// A two-pole state-variable filter (Chamberlin, damping 1) run per channel, and the four
// components on it: high-pass and low-pass filters that output one branch, and treble and bass
// enhancers that add a scaled branch to the dry signal. The state belongs to the buffer's
// channels (ten of them; channels past the tenth pass unchanged), carried from call to call.
#include <cstdint>
#include "audio/dsp/DspComponents.h"

class TDCStateVariable : public TDCComponent {
 public:
  bool Seperate = false;
  // Clears the state of every channel; parameters stay.
  void Flush();

 protected:
  static constexpr int kChannels = 10;
  struct TBranches {
    double low, high;
  };
  // One step of channel c's filter with coefficient f on the working value x.
  TBranches Step(int c, double f, double x) {
    float& low = fLow[c];
    float& band = fBand[c];
    low = float(low + f * band);
    const double high = x - low - band;
    fHigh[c] = float(high);
    band = float(band + f * fHigh[c]);
    return {low, fHigh[c]};
  }

 private:
  float fLow[kChannels] = {}, fBand[kChannels] = {}, fHigh[kChannels] = {};
};

// Outputs the high-pass (High) or the low-pass branch. Cutoff in ten-thousandths of the
// Nyquist frequency (10000: half the sample rate).
template <bool High>
class TDCPassFilter : public TDCStateVariable {
 public:
  TDCPassFilter();
  std::uint32_t GetCutoff(int channel) const { return fCutoff.Get(channel); }
  void SetCutoff(int channel, std::uint32_t cutoff) { fCutoff.Set(channel, cutoff); }
  void Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat);

 private:
  TChannelValues<std::uint32_t> fCutoff;
};
using TDCHighpass = TDCPassFilter<true>;
using TDCLowpass = TDCPassFilter<false>;

// Adds the high-pass (Treble) or the low-pass branch at Volume / 400 to the signal.
template <bool Treble>
class TDCEnhancer : public TDCStateVariable {
 public:
  TDCEnhancer();
  void Init(int sampleRate);
  // The frequency asked for is kept; the filter works at it clamped to the current Nyquist
  // frequency, so it comes back when the rate rises again.
  void SetFrequency(int hz);
  int Frequency() const { return fFrequency; }
  std::uint16_t GetVolume(int channel) const { return fVolume.Get(channel); }
  void SetVolume(int channel, std::uint16_t volume) { fVolume.Set(channel, volume); }
  void Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat);

 private:
  TChannelValues<std::uint16_t> fVolume{};
  int fSampleRate = 44100;
  int fFrequency;
  float fWorkFreq = 0;
};
using TDCTrebleEnhancer = TDCEnhancer<true>;
using TDCTrueBass = TDCEnhancer<false>;
