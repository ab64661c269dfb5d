#pragma once
// Speed without pitch, and pitch and speed apart, for 16-bit PCM: the stream is stretched by
// repeating or skipping blocks joined with linear cross-fades (TStretchCtrl), then resampled by
// linear interpolation (TScaleCtrl). Counts are samples (a stereo frame is two).
#include <cstdint>
#include <vector>

class TStretchCtrl {
 public:
  TStretchCtrl() { reset(); }
  void reset();
  // Reads the ring of buffSize samples from posInit on, stretching snrI input samples to snrO
  // output samples per block; writes the produced samples (at most capacity) to out.
  int sndstretch(const std::int16_t* buffer, int buffSize, int posInit, int snrI, int snrO, int chnr, std::int16_t* out,
                 int capacity, int snrProc);

  // How far (frames) the block a cross-fade leads into may move from its place to join in step
  // with the block it leaves: the ring must hold that much more on either side.
  static constexpr int kAlignFrames = 256;

 private:
  // The offset of the block faded in, chosen where it matches the block faded out best; the
  // moves are balanced so that the speed stays.
  int alignedShift(const std::int16_t* buffer, int buffSize, int chnr);

  int is_initialized = 0;
  int snr_o_prod = 0, snr_i_act = 0, snr_o_act = 0, pos_act = 0, dsnr = 0;
  int shift_act = 0;  // samples from the block faded out to the one faded in
  int drift = 0;      // samples the chosen offsets moved away in sum
  double snr_rest = 0;
};

class TScaleCtrl {
 public:
  TScaleCtrl() { reset(); }
  void reset();
  // snrProc input samples at snrI : snrO into out (at most capacity samples).
  int resample(const std::int16_t* buffer, int snrI, int snrO, int chnr, std::int16_t* out, int capacity, int snrProc);

 private:
  std::int16_t last_samp[10] = {};
  std::int64_t pos_rest = 0;
  int pos1 = 0;
};

class TPitchSpeedCtrl {
 public:
  // snrProc samples of channels channels from buffI; the output (at most capacity samples, which
  // may be buffI itself) to buffO. Returns the output sample count.
  int snd_pitch_speed(const std::int16_t* buffI, int channels, int snrProc, double pitch, double speed, int fadeShift,
                      std::int16_t* buffO, int capacity, int volCorr);
  // The same with the cross-fade shift for the rate.
  int snd_stretch_scale(const std::int16_t* buffI, std::int16_t* buffO, int capacity, double pitch, double speed, int srate,
                        int channels, int snrProc);

 private:
  void rebuild(int channels, int snrProc, double pitch, double speed, int fadeShift);

  std::vector<std::int16_t> ring_buff, buff_help, fIn;
  int ring_size = 1, ring_pos_w = 0, ring_pos_r = 0;
  int snr_scale_i = 65536, snr_scale_o = 65536, snr_stretch_i = 10, snr_stretch_o = 10;
  int is_init = 0, dsnr = 0, channels_act = 0;
  double speed_act = 0, pitch_act = 0;
  int fade_shift_act = 0;
  int lead_ = 0;  // samples the writer starts ahead of the reader
  TStretchCtrl stretch_ctrl;
  TScaleCtrl scale_ctrl;
};
