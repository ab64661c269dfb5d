#pragma once
// Types shared by the DSP stages and analysers.
#include <cstdint>

enum TWindowMode : int { wmRectangular, wmHanning, wmBartlett, wmHamming, wmGaussian, wmBlackman, wmBlackmanHarris };

// Ordinal v means 2^(v + 1) points.
enum TDCFFTSize : int {
  fts2, fts4, fts8, fts16, fts32, fts64, fts128, fts256, fts512, fts1024, fts2048, fts4096, fts8192
};

enum TDCBitRate : int { br8BitInteger, br16BitInteger, br24BitInteger, br32BitInteger, br32BitFloat };

struct TComplex {
  float re, im;
};
inline constexpr int kMaxFFTPoints = 8192;
using TComplexArray = TComplex[kMaxFFTPoints];
using PComplexArray = TComplex*;
