#pragma once
// Stages that change the channel layout of 16-bit PCM: a passive and an active matrix-surround
// decoder (two channels to five or six), a delay-and-level headphone virtualiser (any layout to
// two channels) and a crossover that derives the LFE channel from the fronts. Speaker layouts
// are lists of WAVE-extensible position bits, one per interleaved channel. process answers 0
// when it wrote the output, 1 when the input does not suit the stage.
#include <cstdint>
#include <vector>

class TDolbyDecoder {
 public:
  // 2 channels in, 5 out (L, R, LFE, Ls, Rs); delay in ms for the rears.
  int process(int srate, int bps, int nch, const std::int16_t* insamples, std::int16_t* outsamples, int numsamples, int delay);
  void flush();
  void done();

 private:
  int olddelay = -1, oldfreq = 0;
  std::vector<std::int16_t> Ls_delaybuf, Rs_delaybuf;
  int delaybuf_len = 0, delaybuf_pos = 0;
  float LFE_buf[512] = {};  // each value twice, at pos and pos + 256
  int lfe_pos = 0;
  std::vector<float> filter_coefs_surround, filter_coefs_lfe;
};

class TDolbyDecoder2 {
 public:
  // 2 channels in, 6 out (L, R, C, LFE, Ls, Rs).
  int process(int srate, int nch, const std::int16_t* insamples, std::int16_t* outsamples, int numsamples, int delay);
  void flush();
  void done();

 private:
  void matrix_decode(float L, float R, int k);

  int olddelay = -1, oldfreq = 0, oldch = 0;
  int dlbuflen = 0, cyc_pos = 0;
  float l_fwr = 0, r_fwr = 0, lpr_fwr = 0, lmr_fwr = 0;
  float adapt_l_gain = 0, adapt_r_gain = 0, adapt_lpr_gain = 0, adapt_lmr_gain = 0;
  // The running sums look 240 frames back: their own ring, whatever the delay ring's length.
  float fwr_l[241] = {}, fwr_r[241] = {};
  int fwr_pos = 0;
  float LFE_buf[512] = {};  // each value twice, at pos and pos + 256
  int lfe_pos = 0;
  std::vector<float> filter_coefs_lfe;
  std::vector<float> lf, rf, lr, rr, cf;
};

class TAudioHeadPhone {
 public:
  // Any layout in (speakers: one bit per channel), 2 channels out; headphone_dim in metres.
  int process(int srate, int nch, const std::int16_t* insamples, std::int16_t* outsamples, int numsamples, int headphone_dim,
              const std::vector<int>& speakers);
  void flush();
  void done();

 private:
  struct TOperation {
    int source, ear, delay;
    double amplitude;
  };
  int olddim = -1, oldnch = 0, oldsrate = 0;
  std::vector<TOperation> ops;
  std::vector<float> overflow;  // stereo samples that belong to the following buffers
  std::vector<float> out;
};

class TAudioLFEcrossover {
 public:
  // In place; cutfreq in Hz, cfggain in hundredths of a decibel, cutlr: high-pass the fronts.
  int process(int srate, int nch, std::int16_t* samples, int numsamples, int cutfreq, int cfggain, int cutlr,
              const std::vector<int>& speakers);
  void flush();
  void done();

 private:
  int oldfreq = 0, oldcutfreq = 0, oldcfggain = 0, oldcutlr = 0, oldch = 0;
  int li = -1, ri = -1, lfei = -1;
  float LFE_buf[512] = {};  // each value twice, at pos and pos + 256
  int lfe_pos = 0;
  std::vector<float> filter_coefs_lfe, filter_coefs_lfeLR;
  std::vector<float> LFE_bufL, LFE_bufR;
  int lfe_posL = 0, lfe_posR = 0;
};
