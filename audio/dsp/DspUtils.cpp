/*
 * Weights one sample by its place in a window of size points, worked out in double and narrowed to
 * float at the end.
 */
#include "audio/dsp/DspUtils.h"

#include <numbers>

float ApplyWindow(int index, int size, TWindowMode mode, float value) {
  const double i = index, n = size > 0 ? size : 1;
  // Divides by n, not n - 1: at size 8 the Hann weight is 0 at index 0 and 1 at index 4, with no
  // second zero at index 7.
  const double theta = 2 * std::numbers::pi * i / n;
  double w = 1;
  switch (mode) {
    case wmRectangular: w = 1; break;
    case wmHanning: w = 0.5 - 0.5 * std::cos(theta); break;
    case wmBartlett:
      // A one-point window has no slope to divide by.
      if (size <= 1) w = 1;
      else w = index < size / 2 ? 2 * i / (n - 1) : 2 - 2 * i / (n - 1);
      break;
    case wmHamming: w = 0.54 - 0.46 * std::cos(theta); break;
    case wmGaussian: w = std::exp(-5 * (2 * i - n) * (2 * i - n) / (n * n)); break;
    case wmBlackman: w = 0.42 - 0.5 * std::cos(theta) + 0.08 * std::cos(2 * theta); break;
    case wmBlackmanHarris: {
      const double phi = 2 * std::numbers::pi * (i + 0.5) / n;
      w = 0.35875 - 0.48829 * std::cos(phi) + 0.14128 * std::cos(2 * phi) - 0.01168 * std::cos(3 * phi);
      break;
    }
  }
  return float(value * w);
}
