#pragma once
// Automatic gain for 16-bit PCM: a peak-driven gain with a learned predictor of loud and quiet
// decisions (method 0), or one of two RMS followers (methods 1 and 2).
#include <cstdint>
#include <vector>

class TAutoGainControl {
 public:
  TAutoGainControl();
  void Init(bool isMmx, bool is3dnow);
  void SetStepping(int stepping);
  int Stepping() const { return _stepping; }
  int _level = 75;  // target peak, percent of full scale
  bool _boost = true;  // the gain may exceed unity
  bool _UseHQ = true;  // the floating-point form of method 0
  int _fmethod = 0;
  // numsamples frames of nch 16-bit samples in place; answers numsamples.
  int Process(std::int16_t* samples, int numsamples, int bps, int nch);
  // The current gain in percent.
  int GetVolumeLevel() const;

 private:
  void accept(int percent, std::int32_t maxSample, std::int32_t minSample);
  void decide(bool loud);
  void method0Integer(std::int16_t* s, int count);
  void method0Float(std::int16_t* s, int count);
  void follow(std::int16_t* s, int count, bool windowed);

  int _stepping = 8;
  int _rising = 0;
  int _drangehead = 0, _vol_head = 0;
  int _vol_level[64] = {};
  float _drange[64] = {};
  std::uint8_t _prediction[4096];
  std::uint32_t _predictor = 0, _pred_good = 0, _pred_bad = 0;
  std::int64_t _vol = 256;
  double _flastavg = 0, _fmul = 1.0;
  int _fidx = 0;
  double _favg[129] = {};
  int _flen[129] = {};
  float _mid_s16 = 8191.75f;
};
