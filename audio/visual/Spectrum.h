#pragma once
// An FFT spectrum analyser: a block of interleaved PCM becomes a row of bin magnitudes per
// channel (or one mixed row), scaled into MinY to MaxY, handed to OnSpectrumData.
#include "audio/dsp/DspConst.h"
#include "audio/dsp/DspFastFourier.h"
#include "audio/visual/VisualBuffer.h"

class TDCSpectrum {
 public:
  TDCSpectrum();
  TDCSpectrum(const TDCSpectrum&) = delete;
  TDCSpectrum& operator=(const TDCSpectrum&) = delete;

  // Analyses Size bytes of Bits-bit samples of Channels channels (Float: 32-bit floats).
  void Process(const void* Buffer, int Size, int Bits, int Channels, bool Float);
  void Flush();

  bool Logarithmic = true;
  TWindowMode WindowMode = wmRectangular;
  int MinY = 0, MaxY = 100;
  bool MixChannels = true;
  std::uint8_t PreEmphesis = 90;  // percent
  bool PreEmphesisEnabled = true;
  TDCVisualNotifyEvent OnSpectrumData;

  TDCFFTSize FFTSize() const { return fFFT.FFTSize(); }
  void SetFFTSize(TDCFFTSize v);
  std::uint8_t SampleSkip() const { return fSampleSkip; }
  void SetSampleSkip(int v) { fSampleSkip = std::uint8_t(v < 1 ? 1 : v > 255 ? 255 : v); }
  const TVisualBuffer& Buffer() const { return fBuffer; }

 private:
  void transform(int row);

  TDCFFT fFFT;
  int fFFTSize = 1024;
  std::uint8_t fSampleSkip = 1;
  TVisualBuffer fBuffer = {};
};
