#pragma once
// Headphones by head-related impulse responses: front, rear and centre speakers of up to six
// channels each filtered to both ears, with a bass path and the LFE added, 16-bit PCM in, two
// channels out.
#include <cstdint>
#include <vector>

class TAudioHeadPhone2 {
 public:
  // speakers: one WAVE-extensible position bit per channel. Answers 0.
  int process(int srate, int nch, const std::int16_t* insamples, std::int16_t* outsamples, int numsamples,
              const std::vector<int>& speakers);
  void done();

 private:
  static constexpr int kRing = 1024, kTaps = 64, kBassTaps = 193;
  void create(int srate);

  int indexes[6] = {-1, -1, -1, -1, -1, -1};  // front left, front right, back left, back right, centre, LFE
  int oldfreq = 0, oldch = 0;
  bool made = false;
  std::vector<float> lf, rf, lr, rr, cf, ba_l, ba_r, bass;
  const float* ir[6] = {};  // each response after its leading silence
  int offset[6] = {};  // that silence in taps
  int cyc_pos = kRing - 1;
};
