#pragma once
// The graphic equalizer: a gain per FFT bin and channel, applied by overlap-add convolution with
// a linear-phase FIR kernel of N/4 + 1 taps built from those gains. The audio comes out N/8
// frames late (128 at the default 1024 points). Two channels that share a kernel go through one
// complex transform (one as the real part, one as the imaginary).
#include <cstdint>
#include <memory>
#include "audio/dsp/DspComponents.h"
#include "audio/dsp/DspFastFourier.h"

class TDCEqualizer : public TDCComponent {
 public:
  static constexpr int kChannels = 10;
  static constexpr int kBins = 8192;

  TDCEqualizer();
  ~TDCEqualizer() override;

  bool Seperate() const { return fSeperate; }
  void SetSeperate(bool v);
  void SetEnabled(bool v);
  TDCFFTSize FFTSize() const { return fFFT.FFTSize(); }
  // A new size rebuilds the kernels and clears the tails.
  void SetFFTSize(TDCFFTSize v);
  // In 0.01 decades of amplitude (0 = unity); channels above 9 or bins above 8191 are ignored.
  void SetBand(int channel, int index, std::int8_t amp);
  std::int8_t GetBand(int channel, int index) const;
  void Flush();
  void Process(void* buffer, int size, int bits, int channels, bool isFloat);

 private:
  void buildKernels(int channels);
  void buildKernel(int i);
  void block(std::uint8_t* p, int bytes, int bits, int channels, bool isFloat);
  template <int Bits>
  void blockOf(std::uint8_t* p, int bytes, int channels, bool isFloat);

  TDCFFT fFFT;
  std::unique_ptr<TDCFFT[]> fCoeff;  // kChannels kernel spectra
  int fN = 1024;
  bool fSeperate = false;
  bool fNeedCoeff = true;
  int fBuiltChannels = 0;  // kernels built for this many channels (with Seperate)
  std::unique_ptr<float[]> fPreviousOutput;  // kChannels x 2048 tails
  std::unique_ptr<float[]> fBands;  // kChannels x kBins, 2 x linear amplitude
};
