#pragma once
// An enhancer for 16-bit PCM: a stereo widener, a multi-tap echo and a harmonics generator (on
// stereo only) and a band extension per channel that raises the high band in pitch by 1.5.
// State for eleven channels; channels past them pass unchanged.
#include <cstdint>
#include <vector>

class TAudioCrystality {
 public:
  static constexpr int kChannels = 11;
  TAudioCrystality();
  void process(int nch, std::int16_t* samples, int numsamples, int filter_level, int bext_level, int echo_level,
               int stereo_level, int feedback_level, int harmonics_level);
  void flush();

 private:
  struct TAverager {
    std::int64_t value = 0;
  };
  void stereo(std::int16_t* s, int frames);
  void bandExtension(std::int16_t* s, int frames, int nch, int filter_level);

  std::int64_t echo_sfactor = 0, stereo_sfactor = 0, feedback_sfactor = 0, harmonics_sfactor = 0, bext_sfactor = 1;
  std::vector<std::int64_t> lsine, rsine;
  std::int64_t left0p = 0, right0p = 0, l0 = 0, l1 = 0, l2 = 0, r0 = 0, r1 = 0, r2 = 0, ls = 0, rs = 0;
  std::int64_t ll1 = 0, ll2 = 0, rr1 = 0, rr2 = 0, lharmb = 0, rharmb = 0, lhfb = 0, rhfb = 0;
  std::vector<std::int16_t> buf;
  int bufPos = 0, bufPos1 = 0, bufPos2 = 0, bufPos3 = 0, bufPos4 = 0;
  std::int16_t shBuf[kChannels][300] = {};
  int shBufPos[kChannels] = {}, shBufPos1[kChannels] = {}, cond[kChannels] = {};
  TAverager bandext_energy[kChannels], bandext_amplitude[kChannels];
  int old_params[7] = {-1, -1, -1, -1, -1, -1, -1};
  std::int64_t prev0[kChannels] = {}, prev1[kChannels] = {}, prev2[kChannels] = {};
  std::int64_t amplUp[kChannels] = {}, amplDown[kChannels] = {};
};

// An eight-band noise gate for 16-bit PCM. No band is given an averaging length, so band 0
// carries the whole signal and never closes: after a flush the sound fades in over 262 samples
// and then passes unchanged.
class TAudioDenoise {
 public:
  static constexpr int kChannels = 10;
  void process(int nch, std::int16_t* samples, int numsamples, int cfgthreshold);
  void flush();

 private:
  struct TBand {
    std::int64_t history[20] = {};
    std::int64_t gain = 0;
    bool closed = false;
  };
  int oldthreshold = 0;
  std::int64_t ethreshold = 0;
  TBand FChannel[kChannels][8];
  std::int64_t threshold[8] = {};
  int filtcount[8] = {};
};
