#pragma once
// A complex in-place FFT of 2 to 8192 points. The forward transform uses the positive exponent;
// with ReOrder off the spectrum stays in the transform's own bin order, which products taken
// entry by entry of two spectra of one size do not mind.
#include <memory>
#include "audio/dsp/DspConst.h"

class TDCFFT {
 public:
  TDCFFT();
  ~TDCFFT();
  TDCFFT(const TDCFFT&) = delete;
  TDCFFT& operator=(const TDCFFT&) = delete;

  bool Scale() const { return fScale; }
  void SetScale(bool v) { fScale = v; }
  bool ReOrder() const { return fReOrder; }
  void SetReOrder(bool v) { fReOrder = v; }
  TDCFFTSize FFTSize() const { return fFFTSize; }
  // Values beyond 8192 points are taken as 8192, below 2 as 2.
  void SetFFTSize(int v) { fFFTSize = TDCFFTSize(v < fts2 ? fts2 : v > fts8192 ? fts8192 : v); }
  int FFTSizeInt() const { return 2 << fFFTSize; }
  PComplexArray Complex() { return fCplx.get(); }

  void FFT();
  void IFFT();
  void Flush();

 private:
  std::unique_ptr<TComplex[]> fSwapBuffer;
  std::unique_ptr<TComplex[]> fCplx;
  bool fScale = true;
  bool fReOrder = true;
  TDCFFTSize fFFTSize = fts512;
};

// Where bin k of an n-point spectrum sits when ReOrder is off (n a power of two, 2..8192).
const int* FFTInternalOrder(int n);
