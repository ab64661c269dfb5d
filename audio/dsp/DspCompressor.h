#pragma once
// A feed-forward RMS compressor with attack and decay smoothing, make-up gain and a hard limit at
// full scale. The detector and the gain run on the interleaved stream as one signal (with two
// channels the 2 ms window spans 1 ms of sound and the times halve).
#include <cstdint>
#include <vector>
#include "audio/dsp/DspComponents.h"

class TDCCompressor : public TDCComponent {
 public:
  float AttackTime = 0.05f;  // seconds to cover 90 % of a gain decrease
  float DecayTime = 0.5f;  // seconds to cover 90 % of a recovery
  float ThresholdDB = -12.0f;
  float Ratio = 2.0f;  // 1: none; 0 or below: none either
  float GainDB = 0.0f;  // make-up gain

  // Read-outs for a display: the last detector level and the last gain applied (linear).
  bool AboveThrs() const { return fAboveThrs; }
  float InputLevel() const { return fInputLevel; }
  float GainReduction() const { return fGainReduction; }

  void Process(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat);

 private:
  float step(float x);

  std::vector<double> fCircle = std::vector<double>(2, 0.0);
  int fCirclePos = 0;
  double fRMSSum = 0;
  double fThreshold = 0, fGain = 1, fAttackFactor = 0, fDecayFactor = 0, fCurrentGain = 1;
  double fExponent = 0;  // 1 - 1 / Ratio
  bool fAboveThrs = false;
  float fInputLevel = 0, fGainReduction = 1;
};
