#include "audio/effects/PitchTempoCtrl.h"
#include "audio/dsp/DspUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
int roundEven(double x) { return int(std::nearbyint(x)); }
int upToMultiple(int v, int c) { return (v + c - 1) / c * c; }
int wrap(int v, int size) { return ((v % size) + size) % size; }
constexpr int kStretchChunk = 65536;  // samples of stretch output per step
}  // namespace

void TStretchCtrl::reset() {
  is_initialized = 0;
  snr_rest = 0;
  drift = 0;
}

int TStretchCtrl::alignedShift(const std::int16_t* buffer, int buffSize, int chnr) {
  const int base = -dsnr;
  if (dsnr == 0 || chnr <= 0) return base;
  // Candidates around the place that pays back the moves made so far.
  constexpr int kWindow = 256;  // frames compared
  const int w = kAlignFrames;
  const int centre = std::clamp(-drift / chnr, -w, w);
  auto at = [&](int i) { return double(buffer[wrap(i, buffSize)]); };
  const int move = BestMatchingOffset(
      std::max(centre - w, -w), std::min(centre + w, w), kWindow, chnr,
      [&](int k, int c) { return at(pos_act + k * chnr + c); },
      [&](int m, int k, int c) { return at(pos_act + base + (m + k) * chnr + c); });
  drift += move * chnr;
  return base + move * chnr;
}

int TStretchCtrl::sndstretch(const std::int16_t* buffer, int buffSize, int posInit, int snrI, int snrO, int chnr, std::int16_t* out,
                             int capacity, int snrProc) {
  if (!is_initialized || snrI != snr_i_act || snrO != snr_o_act) {
    snr_rest = 0;
    snr_o_prod = 0;
    snr_i_act = snrI;
    snr_o_act = snrO;
    dsnr = snrO - snrI;
    pos_act = posInit;
    shift_act = alignedShift(buffer, buffSize, chnr);
    is_initialized = 1;
  }
  if (snr_o_act <= 0 || buffSize <= 0) return 0;
  const double h = double(snr_o_act) * snrProc / snr_i_act + snr_rest;
  // Whole frames (an even count rotated 5.1 by two samples a call), capped by the room.
  const int unit = chnr > 1 ? chnr : 2;
  int n = unit * (std::min(roundEven(h), capacity) / unit);
  snr_rest = h - n;
  const int step = 65536 / snr_o_act, remainder = 65536 % snr_o_act;
  int produced = 0;
  while (produced < n) {
    if (snr_o_prod == snr_o_act) {
      // The block faded in goes on alone; the next one joins it where they match.
      snr_o_prod = 0;
      pos_act = wrap(pos_act + shift_act, buffSize);
      shift_act = alignedShift(buffer, buffSize, chnr);
    }
    std::int64_t fadeIn = std::llrint(double(snr_o_prod) / snr_o_act * 65536);
    std::int64_t fadeOut = 65536 - fadeIn;
    std::int64_t fadeRest = (std::int64_t(65536) * snr_o_prod) % snr_o_act;
    int p2 = wrap(pos_act + shift_act, buffSize);
    while (snr_o_prod < snr_o_act && produced < n) {
      fadeIn += step;
      fadeOut -= step;
      fadeRest += remainder;
      if (fadeRest > snr_o_act) {
        fadeRest -= snr_o_act;
        ++fadeIn;
        --fadeOut;
      }
      // 64-bit products: the weights reach 65536 and beyond.
      const std::int64_t v = (std::int64_t(buffer[pos_act]) * fadeOut + std::int64_t(buffer[p2]) * fadeIn) >> 16;
      out[produced++] = std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767));
      pos_act = pos_act + 1 == buffSize ? 0 : pos_act + 1;
      p2 = p2 + 1 == buffSize ? 0 : p2 + 1;
      ++snr_o_prod;
    }
  }
  return n;
}

void TScaleCtrl::reset() {
  std::fill(std::begin(last_samp), std::end(last_samp), std::int16_t(0));
  pos1 = 0;
  pos_rest = 0;
}

int TScaleCtrl::resample(const std::int16_t* buffer, int snrI, int snrO, int chnr, std::int16_t* out, int capacity, int snrProc) {
  if (snrO <= 0 || chnr <= 0 || chnr > 10 || snrProc <= 0) return 0;
  const int dsLi = snrI / snrO, dsLiC = chnr * dsLi, dsRest = snrI % snrO;
  const int last = snrProc - chnr;
  int n = 0;
  while (pos1 < last && n + chnr <= capacity) {
    const int pos2 = pos1 + chnr;
    const std::int64_t ratio1 = snrO - pos_rest;
    for (int j = 0; j < chnr; ++j) {
      const std::int64_t a = pos1 < 0 ? last_samp[j] : buffer[pos1 + j];
      const std::int64_t b = buffer[pos2 + j];
      out[n + j] = std::int16_t((a * ratio1 + b * pos_rest) / snrO);
    }
    n += chnr;
    pos_rest += dsRest;
    if (pos_rest >= snrO) {
      pos_rest -= snrO;
      pos1 += chnr;
    }
    pos1 += dsLiC;
  }
  pos1 -= snrProc;
  for (int j = 0; j < chnr; ++j) last_samp[j] = buffer[snrProc - chnr + j];
  return n;
}

void TPitchSpeedCtrl::rebuild(int c, int snrProc, double pitch, double speed, int fadeShift) {
  const double r = speed / pitch;
  speed_act = speed;
  pitch_act = pitch;
  fade_shift_act = fadeShift;
  channels_act = c;
  dsnr = fadeShift;
  const int q = upToMultiple(snrProc, c);
  // Faster than normal, each block also reads the stream a block ahead (the cross-fade target
  // lies dsnr frames past the read position): the writer starts that much further ahead, or
  // the reader would take samples of the previous lap.
  int ahead = 0;
  if (r > 1.001) ahead = c * std::abs(roundEven(dsnr / (1 / r - 1)));
  // The joins may reach a little further either way.
  const int align = r != 1 ? c * TStretchCtrl::kAlignFrames : 0;
  ahead += align;
  lead_ = c * dsnr + ahead;
  // Room for a call's input and what the stretch reads around it, whichever way the speed goes.
  const int b = upToMultiple(std::max(q, roundEven(q / r)), c);
  int size = b + 4 * c * dsnr + 2 * ahead + 2 * align;
  if (int(ring_buff.size()) >= size) {
    size = int(ring_buff.size());
  } else {
    std::vector<std::int16_t> grown(std::size_t(size), 0);
    if (!ring_buff.empty())
      for (int i = ring_pos_r; i != ring_pos_w; i = (i + 1) % ring_size) grown[std::size_t(i % size)] = ring_buff[std::size_t(i)];
    ring_buff.swap(grown);
    buff_help.assign(kStretchChunk, 0);
  }
  ring_size = size;
  ring_pos_w = upToMultiple((ring_pos_r + lead_) % ring_size, c) % ring_size;
  is_init = 1;
  stretch_ctrl.reset();
  scale_ctrl.reset();
}

int TPitchSpeedCtrl::snd_pitch_speed(const std::int16_t* buffI, int channels, int snrProc, double pitch, double speed,
                                     int fadeShift, std::int16_t* buffO, int capacity, int volCorr) {
  const int c = channels;
  if (c <= 0 || c > 10 || snrProc <= 0 || !(pitch > 0) || !(speed > 0) || fadeShift <= 0) return 0;
  // Whole frames only: an odd count would rotate the channels of the next call.
  snrProc -= snrProc % c;
  if (snrProc <= 0) return 0;
  if (!is_init || speed != speed_act || pitch != pitch_act || fadeShift != fade_shift_act || c != channels_act)
    rebuild(c, snrProc, pitch, speed, fadeShift);
  if (snrProc + lead_ > ring_size) rebuild(c, snrProc, pitch, speed, fadeShift);
  const double r = speed / pitch;
  if (std::abs(r - 1) <= 0.001) {
    snr_stretch_i = snr_stretch_o = 10;
  } else {
    const int a = roundEven(dsnr / (1 / r - 1));
    snr_stretch_i = std::abs(a);
    snr_stretch_o = std::abs(a + dsnr);
  }
  if (pitch != 1) {
    const int a = roundEven(dsnr / (1 / pitch - 1));
    snr_scale_i = std::abs(a);
    snr_scale_o = std::abs(a + dsnr);
    if (snr_scale_o > 65536) {
      snr_scale_i = roundEven(65536.0 / snr_scale_o * snr_scale_i);
      snr_scale_o = 65536;
    }
  } else {
    snr_scale_i = snr_scale_o = 65536;
  }
  // The input may be the output buffer: keep it before anything is written.
  fIn.assign(buffI, buffI + snrProc);
  const int back = c * dsnr;
  for (int i = 0; i < snrProc; ++i) {
    const int at = (ring_pos_w + i) % ring_size;
    if (r == 1) {
      ring_buff[std::size_t(at)] = fIn[std::size_t(i)];
    } else {
      const std::int64_t old = ring_buff[std::size_t(wrap(at - back, ring_size))];
      const std::int64_t in = fIn[std::size_t(i)];
      const std::int64_t v = volCorr ? std::clamp<std::int64_t>(in * 28333 + old * 12055, -1073741824, 1073741823) >> 15
                                     : (in * 41427 + old * 24109) >> 16;
      ring_buff[std::size_t(at)] = std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767));
    }
  }
  ring_pos_w = (ring_pos_w + snrProc) % ring_size;
  // Stretch and resample in pieces of the help buffer: a long call is never cut short.
  int produced = 0;
  for (int left = snrProc; left > 0;) {
    // A piece whose stretched output fits the help buffer.
    const std::int64_t fits = std::int64_t(kStretchChunk - 2 * c) * snr_stretch_i / std::max(snr_stretch_o, 1);
    const int piece = std::min(left, std::max(c, int(std::min<std::int64_t>(fits, kStretchChunk)) / c * c));
    const int n = stretch_ctrl.sndstretch(ring_buff.data(), ring_size, ring_pos_r, c * snr_stretch_i, c * snr_stretch_o, c,
                                          buff_help.data(), kStretchChunk, piece);
    ring_pos_r = (ring_pos_r + n) % ring_size;
    produced += scale_ctrl.resample(buff_help.data(), snr_scale_i, snr_scale_o, c, buffO + produced, capacity - produced, n);
    left -= piece;
  }
  return produced;
}

int TPitchSpeedCtrl::snd_stretch_scale(const std::int16_t* buffI, std::int16_t* buffO, int capacity, double pitch, double speed,
                                       int srate, int channels, int snrProc) {
  const int shift = srate >= 44100 ? 1235 : srate > 20000 ? 882 : srate > 10000 ? 706 : 529;
  return snd_pitch_speed(buffI, channels, snrProc, pitch, speed, shift, buffO, capacity, 1);
}
