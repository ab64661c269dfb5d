#pragma once
// Pitch without a change of length: a phase vocoder with input and output FIFOs per channel,
// short-time analysis, a shift of the spectrum and overlap-add resynthesis. The sound comes out
// N - N/Quality frames late (960 at 1024 points and Quality 16).
#include <cstdint>
#include <vector>
#include "audio/dsp/DspComponents.h"
#include "audio/dsp/DspFastFourier.h"

class TDCPitchScale : public TDCComponent {
 public:
  static constexpr int kChannels = 10;

  TDCPitchScale();
  bool Seperate = false;
  TDCFFTSize FFTSize() const { return fFFT.FFTSize(); }
  // Up to 4096 points (the phase rows hold 2049 bins); a larger size is taken as 4096. Restarts
  // every channel.
  void SetFFTSize(TDCFFTSize v);
  // Quality is the overlap factor, 1 to N; a change restarts that channel.
  std::uint8_t GetQuality(int channel) const { return fQuality.Get(channel); }
  void SetQuality(int channel, int quality);
  // Thousandths; at least 1.
  std::uint16_t GetPitch(int channel) const { return fPitch.Get(channel); }
  void SetPitch(int channel, int pitch);
  void Flush();
  void Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat);

 private:
  void restart(int channel);
  void vocoder(int c, float* samples, int frames, int sampleRate, int quality, float pitch);
  void frame(int c, int sampleRate, int quality, float pitch);

  TDCFFT fFFT;
  int fN = 1024;
  TChannelValues<std::uint8_t> fQuality{};
  TChannelValues<std::uint16_t> fPitch{};
  int fRover[kChannels] = {};
  int fRoverQuality[kChannels] = {};  // the quality the channel's FIFO position was set for
  std::vector<float> fPitchBuffer;
  std::vector<float> fWindow1, fWindow2, fAnaFreq, fAnaMagn, fSynFreq, fSynMagn;
  std::vector<float> fInFIFO, fOutFIFO, fLastPhase, fSumPhase, fOutputAccum;  // per channel rows
};
