/*
 * Converts blocks of samples from one speaker layout to another through a matrix of levels,
 * indexed by input and output position. The two layouts are set first, calc_matrix then fills the
 * matrix, and mix applies it block by block, directly or from the 16-bit functions at the end.
 * After a change of layout or mixing level calc_matrix must run again before the next block. The
 * gain lives on in the mixer between blocks, so the blocks of a stream belong in one mixer, in
 * order. Layouts end at six channels, to which FoldTo51 brings wider streams down.
 */
#include "audio/transform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// In the mask, bit n stands for position n. Front and rear leave out the LFE channel, so channels
// is their sum, plus one where there is an LFE.
struct TLayout {
  int mask, channels, front, rear;
  std::array<int, 7> order;
};
constexpr int N = spNone;
// The index is the mode; modes 8 to 15 are modes 0 to 7 with an LFE channel added. Entries behind
// N are zero, which is also spL, so an order may be read only as far as its channel count.
const TLayout kLayouts[16] = {
    {4, 2, 2, 0, {spL, spR, N}},
    {2, 1, 1, 0, {spC, N}},
    {5, 2, 2, 0, {spL, spR, N}},
    {7, 3, 3, 0, {spL, spR, spC, N}},
    {69, 3, 2, 1, {spL, spR, spS, N}},
    {71, 4, 3, 1, {spL, spR, spC, spS, N}},
    {53, 4, 2, 2, {spL, spR, spSL, spSR, N}},
    {55, 5, 3, 2, {spL, spR, spC, spSL, spSR, N}},
    {12, 3, 2, 0, {spL, spR, spLFE, N}},
    {10, 2, 1, 0, {spC, spLFE, N}},
    {13, 3, 2, 0, {spL, spR, spLFE, N}},
    {15, 4, 3, 0, {spL, spR, spC, spLFE, N}},
    {77, 4, 2, 1, {spL, spR, spLFE, spS, N}},
    {79, 5, 3, 1, {spL, spR, spC, spLFE, spS, N}},
    {61, 5, 2, 2, {spL, spR, spLFE, spSL, spSR, N}},
    {63, 6, 3, 2, {spL, spR, spC, spLFE, spSL, spSR, N}},
};
const TLayout& layoutOf(int mode) { return kLayouts[mode & 15]; }

constexpr double k = 0.7071067811865476;
constexpr float kSingleHalfRoot = 0.70710677f;

}  // namespace

void TSpeakers::set_mode(int mode, int dolby) {
  // The counts are looked up from Fmode while mask and order are copies, so changing Fmode without
  // this method would leave them out of step.
  Fmode = mode;
  Fchannels = layoutOf(mode).mask;
  Forder = layoutOf(mode).order;
  Fdolby = dolby;
}

bool TSpeakers::Has(int position) const {
  for (int i = 0; i < nchans(); ++i)
    if (Forder[size_t(i)] == position) return true;
  return false;
}

int TSpeakers::nchans() const { return layoutOf(Fmode).channels; }
int TSpeakers::nfront() const { return layoutOf(Fmode).front; }
int TSpeakers::nrear() const { return layoutOf(Fmode).rear; }

// Three channels are taken as left, right and surround, not centre. Any count outside 1 to 6 gets
// mode 0, which has just two channels.
int ChannelsToSpeakerMode(int channels) {
  switch (channels) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 6;
    case 5: return 7;
    case 6: return 15;
    default: return 0;
  }
}

std::uint32_t WaveChannelMask(const TSpeakers& s) {
  // Indexed by position, where the centre comes before the right, hence 0x4 before 0x2. Mode 15
  // gives 0x3F, mode 4 gives 0x103.
  static const std::uint32_t kBits[spNone] = {0x1, 0x4, 0x2, 0x8, 0x10, 0x20, 0x100, 0x200, 0x400};
  std::uint32_t mask = 0;
  for (int i = 0; i < s.nchans(); ++i) mask |= kBits[s.Forder[size_t(i)]];
  return mask;
}

void TMixer::calc_matrix() {
  // A matrix left from other layouts would add to the new one: start from zero every time.
  for (auto& row : Fmatrix) row.fill(0.0f);
  auto& m = Fmatrix;
  const int inFront = Fin_mode.nfront(), inRear = Fin_mode.nrear();
  const int outFront = Fout_mode.nfront(), outRear = Fout_mode.nrear();
  const double clev = Fclev, slev = Fslev, lfelev = Flfelev;
  bool toStep4 = false;
  // A bitwise test: Dolby Surround (1) and Pro Logic II (3) share a bit, so an already encoded
  // pair passes straight through instead of being encoded again.
  if (Fin_mode.Fdolby & Fout_mode.Fdolby) {
    m[spL][spL] = m[spR][spR] = 1;
  } else if (Fout_mode.Fdolby) {
    if (inFront >= 2) m[spL][spL] = m[spR][spR] = 1;
    if (inFront != 2) m[spC][spL] = m[spC][spR] = float(0.7071 * clev);
    // A matrix-encoded surround goes into left and right with opposite signs, which is how a
    // decoder tells it from the centre, present in both with the same sign.
    if (inRear == 1) {
      m[spS][spL] = float(-0.7071 * slev);
      m[spS][spR] = float(0.7071 * slev);
    } else if (inRear == 2) {
      if (Fout_mode.Fdolby == 3) {
        m[spSL][spL] = float(-0.866 * slev), m[spSR][spL] = float(-0.5 * slev);
        m[spSL][spR] = float(0.5 * slev), m[spSR][spR] = float(0.866 * slev);
      } else {
        m[spSL][spL] = m[spSR][spL] = float(-slev);
        m[spSL][spR] = m[spSR][spR] = float(slev);
      }
    }
  } else {
    // Positions found in both layouts keep their place; the rules below then find a home for those
    // the output lacks.
    const std::pair<int, double> straight[] = {{spL, 1}, {spR, 1}, {spC, clev}, {spSL, slev}, {spSR, slev}, {spS, slev}};
    for (auto [p, level] : straight)
      if (Fin_mode.Has(p) && Fout_mode.Has(p)) m[p][p] = float(level);
    // For a mono output everything folds into the centre here, and toStep4 skips the rules for
    // wider outputs.
    if (outFront == 1) {
      if (inFront != 1) m[spL][spC] = m[spR][spC] = kSingleHalfRoot;
      if (inFront == 3) m[spC][spC] = float(clev * 1.4142135623730951);
      if (inRear == 1) {
        m[spS][spC] = float(slev * k);
      } else {
        for (int p : {int(spSL), int(spSR), int(spSideL), int(spSideR)}) m[p][spC] = float(slev * k);
      }
      toStep4 = true;
    }
    if (!toStep4) {
      if (outFront == 2) {
        if (inFront == 1) m[spC][spL] = m[spC][spR] = kSingleHalfRoot;
        if (inFront == 3) m[spC][spL] = m[spC][spR] = float(clev);
      }
      // A single surround is split over two channels at 0.7071 each, which keeps its power; two
      // surrounds going into one are taken at the same factor.
      if (inRear == 1) {
        if (outRear == 0) m[spS][spL] = m[spS][spR] = float(slev * k);
        if (outRear == 2) m[spS][spSL] = m[spS][spSR] = float(slev * k);
      } else if (inRear == 2) {
        if (outRear == 0) m[spSL][spL] = m[spSR][spR] = float(slev);
        if (outRear == 1) m[spSL][spS] = m[spSR][spS] = float(slev * k);
      }
    }
  }
  if (!Fout_mode.Fdolby) {
    // Widening needs an input without surrounds, and the voice control one with a left and right
    // but no centre of its own.
    const bool expand = Fexpand_stereo && inRear == 0, voice = Fvoice_control && inFront == 2;
    if (expand || voice) {
      if (voice && outFront != 2) m[spL][spC] = m[spR][spC] = float(clev * k);
      // The surrounds made from stereo are the difference of left and right, so whatever is equal
      // in both stays out of them.
      if (expand && inFront == 2 && outRear == 1) {
        m[spL][spS] = float(slev);
        m[spR][spS] = float(-slev);
      } else if (expand && inFront == 2 && outRear == 2) {
        m[spL][spSL] = float(0.5 * slev), m[spR][spSL] = float(-0.5 * slev);
        m[spL][spSR] = float(-0.5 * slev), m[spR][spSR] = float(0.5 * slev);
      }
      // Replaces the direct left and right levels by a direct and a crossed part. With clev and
      // slev at 1 these are 1 and 0, so stereo stays as it is. With both options on, clev 1 and
      // slev 0.5 they are 0.75 and 0.25, a narrower image; slev 1.5 gives 1.25 and -0.25, a wider
      // one.
      if (inFront != 1) {
        double c, x;
        if (expand && voice) c = (slev + clev) * 0.5, x = (slev - clev) * -0.5;
        else if (expand) c = (1 + slev) * 0.5, x = (slev - 1) * -0.5;
        else c = (1 + clev) * 0.5, x = (1 - clev) * -0.5;
        m[spL][spL] = m[spR][spR] = float(c);
        m[spR][spL] = m[spL][spR] = float(x);
      }
    }
  }
  // Applies to the Dolby cases as well: without an LFE output the channel goes to left and right,
  // or to the centre of a mono output.
  if (Fin_mode.Has(spLFE)) {
    if (Fout_mode.Has(spLFE)) m[spLFE][spLFE] = float(lfelev);
    else if (outFront >= 2) m[spLFE][spL] = m[spLFE][spR] = float(lfelev);
    else m[spLFE][spC] = float(lfelev);
  }
  if (Fmatrix_normal) normalize_matrix();
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) m[a][b] = std::clamp(m[a][b], -4.0f, 4.0f);
}

void TMixer::normalize_matrix() {
  // Scales by the output column with the largest sum. From 5.1 to stereo with all levels at 1,
  // left collects 1 from each of left, centre, left surround and LFE, so everything is divided by
  // 4. Without a positive sum the matrix stays as it is.
  float largest = 0;
  for (int b = 0; b < 10; ++b) {
    float sum = 0;
    for (int a = 0; a < 10; ++a) sum += Fmatrix[a][b];
    largest = std::max(largest, sum);
  }
  const float factor = largest > 0 ? 1.0f / largest : 1.0f;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) Fmatrix[a][b] *= factor;
}

void TMixer::mix(TMixsample_buffer_t& samples, int nsamples) {
  const int inCount = Fin_mode.nchans(), outCount = Fout_mode.nchans();
  // Turns positions into channel numbers once per block. Unused entries stay zero, so the fixed
  // six-channel loop below silences channels the output layout does not have.
  float w[6][6] = {};
  for (int i = 0; i < inCount && i < 6; ++i)
    for (int j = 0; j < outCount && j < 6; ++j) w[i][j] = Fmatrix[Fin_mode.Forder[size_t(i)]][Fout_mode.Forder[size_t(j)]];
  // One step per call, not per sample: the gain creeps back to Fmaster by 0.02 % a block and snaps
  // to it when close. From 0.5 to 1 takes about 3500 blocks.
  if (Fauto_gain && !Fnormalize) {
    if (std::fabs(Fgain / Fmaster - 1) <= 0.0003f) Fgain = Fmaster;
    else if (Fgain >= Fmaster) Fgain /= 1.0002f;
    else Fgain *= 1.0002f;
  }
  const float f = Fgain * Fdynrng;
  float peak = 0;
  float* const s[6] = {samples[0], samples[1], samples[2], samples[3], samples[4], samples[5]};
  for (int n = 0; n < nsamples; ++n) {
    // All six inputs are copied before the outputs overwrite the same arrays. So six valid arrays
    // are needed even for fewer channels.
    const float in[6] = {s[0][n], s[1][n], s[2][n], s[3][n], s[4][n], s[5][n]};
    for (int j = 0; j < 6; ++j) {
      const float out = (in[0] * w[0][j] + in[1] * w[1][j] + in[2] * w[2][j] + in[3] * w[3][j] + in[4] * w[4][j] +
                         in[5] * w[5][j]) *
                        f;
      peak = std::max(peak, std::fabs(out));
      s[j][n] = out;
    }
  }
  // With Flevel at 32767 the limit is about 23170. A peak of 32767 scales this block by 0.707 at
  // once, and the lowered gain carries over to the next blocks.
  const float limit = float(Flevel * k);
  if (Fauto_gain && limit < peak) {
    const float r = limit / peak;
    Fgain = std::max(Fgain * r, 0.1f);
    // Every channel of the output layout (see Has for why not by the mask).
    for (int j = 0; j < outCount && j < 6; ++j)
      for (int n = 0; n < nsamples; ++n) s[j][n] *= r;
  }
}

bool TMixer::PassesUnchanged() const {
  // Fmaster counts too: with another target the gain would move away from 1 in the coming blocks.
  if (Fgain * Fdynrng != 1.0f || Fmaster != 1.0f) return false;
  const int inCount = Fin_mode.nchans(), outCount = Fout_mode.nchans();
  if (inCount != outCount) return false;
  for (int i = 0; i < inCount; ++i)
    for (int j = 0; j < outCount; ++j)
      if (Fmatrix[Fin_mode.Forder[size_t(i)]][Fout_mode.Forder[size_t(j)]] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

int FoldTo51(std::int16_t* s, int frames, int channels) {
  if (channels <= 6) return channels;
  for (int f = 0; f < frames; ++f) {
    // Works in place from front to back: a frame of six never reaches past the wider frame it came
    // from, and o holds the result until that frame has been read.
    const std::int16_t* in = s + std::ptrdiff_t(f) * channels;
    std::int16_t o[6];
    for (int c = 0; c < 6; ++c) o[c] = in[c];
    if (channels >= 8) {
      o[4] = std::int16_t(std::clamp((in[4] + in[6]) / 2, -32768, 32767));
      o[5] = std::int16_t(std::clamp((in[5] + in[7]) / 2, -32768, 32767));
    } else {
      // 6.1: the back centre shared by both surrounds.
      o[4] = std::int16_t(std::clamp((in[5] + in[4]) / 2, -32768, 32767));
      o[5] = std::int16_t(std::clamp((in[6] + in[4]) / 2, -32768, 32767));
    }
    std::memcpy(s + std::ptrdiff_t(f) * 6, o, sizeof o);
  }
  return 6;
}

void TMixer::SetBoost(bool boost) {
  // Sets gain and target together, so the change is heard at once instead of creeping in. A
  // repeated call with the same value leaves a gain lowered by the limit alone.
  if (boost != FBoost) Fmaster = Fgain = boost ? 10.0f : 1.0f;
  FBoost = boost;
}

int DownMixToStereo16(int bits, int channels, int size, std::int16_t*& dest, const std::int16_t* src) {
  if (bits != 16 || channels <= 0 || size <= 0 || !src) return 0;
  // Bytes of an incomplete last frame are dropped. 4800 bytes of six channels are 400 frames and
  // give 1600 bytes of stereo.
  const int frames = size / (bits * channels / 8);
  TMixer mixer;
  mixer.Fin_mode.set_mode(ChannelsToSpeakerMode(channels), 0);
  mixer.Fout_mode.set_mode(2, 0);
  mixer.calc_matrix();
  // The caller owns this array and frees it with delete[]; an array passed in must hold two
  // samples per frame.
  if (!dest) dest = new std::int16_t[size_t(frames) * 2];
  std::vector<std::vector<float>> arrays(10, std::vector<float>(size_t(frames > 0 ? frames : 1)));
  // Channels past the layout's six (or past the stream's) stay silent.
  for (int c = 0; c < channels && c < 10; ++c)
    for (int n = 0; n < frames; ++n) arrays[size_t(c)][size_t(n)] = src[std::ptrdiff_t(n) * channels + c];
  TMixsample_buffer_t buffers;
  for (int c = 0; c < 10; ++c) buffers[size_t(c)] = arrays[size_t(c)].data();
  mixer.mix(buffers, frames);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < 2; ++c) {
      const long v = std::lrint(arrays[size_t(c)][size_t(n)]);
      dest[std::ptrdiff_t(n) * 2 + c] = std::int16_t(std::clamp(v, -32768L, 32767L));
    }
  return frames * 2 * bits / 8;
}

int MixInterleaved16(TMixer& mixer, std::vector<std::vector<float>>& work, const std::uint8_t* in, int bytes, int inCh,
                     std::uint8_t* out) {
  if (inCh <= 0) return 0;
  const int outCh = mixer.Fout_mode.nchans();
  const int frames = bytes / (inCh * 2);
  // Relies on calc_matrix having run for the present layouts. The unchanged path skips the float
  // conversion and the gain limit; memmove allows the buffers to overlap.
  if (inCh == outCh && mixer.PassesUnchanged()) {
    if (out != in) std::memmove(out, in, size_t(frames) * size_t(inCh) * 2);
    return frames * inCh * 2;
  }
  if (work.size() < 10) work.resize(10);
  for (auto& ch : work) {
    if (ch.size() < size_t(frames) * 2) ch.resize(size_t(frames) * 2);
    // The arrays still hold the previous block's output, which would otherwise show through in
    // channels the input does not fill.
    std::fill(ch.begin(), ch.begin() + frames, 0.0f);
  }
  const auto* s = reinterpret_cast<const std::int16_t*>(in);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < inCh && c < 10; ++c) work[size_t(c)][size_t(n)] = s[std::ptrdiff_t(n) * inCh + c];
  TMixsample_buffer_t buffers;
  for (int c = 0; c < 10; ++c) buffers[size_t(c)] = work[size_t(c)].data();
  mixer.mix(buffers, frames);
  // The input has been read completely by now, so out may be the same buffer. It must have room
  // for the output layout: 100 stereo frames are 400 bytes, in 5.1 they are 1200.
  auto* d = reinterpret_cast<std::int16_t*>(out);
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < outCh; ++c) {
      const long v = std::lrint(work[size_t(c)][size_t(n)]);
      d[std::ptrdiff_t(n) * outCh + c] = std::int16_t(std::clamp(v, -32768L, 32767L));
    }
  return frames * outCh * 2;
}
