#pragma once
// Speaker layouts and the matrix mixer that turns one layout into another.
#include <array>
#include <cstdint>
#include <vector>

// Channel positions: the matrix index of a channel.
enum TSpeakerPosition : int { spL = 0, spC = 1, spR = 2, spLFE = 3, spSL = 4, spSR = 5, spS = 6, spSideL = 7, spSideR = 8,
                              spNone = 9 };

class TSpeakers {
 public:
  explicit TSpeakers(int mode = 2, int dolby = 0) { set_mode(mode, dolby); }
  void set_mode(int mode, int dolby);

  int nchans() const;
  int nfront() const;
  int nrear() const;
  int nside() const { return 0; }
  // Whether the layout has a channel at that position. Read from the channel order, not the
  // mask: the dual-channel layouts' masks (4 and 12) leave out their left channel.
  bool Has(int position) const;

  int Fmode = 2;
  int Fdolby = 0;      // matrix encoding of an output layout: 0 none, 1 Dolby Surround, 3 Pro Logic II
  int Fchannels = 5;   // the layout's channel mask
  std::array<int, 7> Forder{};  // positions in interleaved order, ended by spNone
};

// The layout of an interleaved stream of that many channels (others: dual channel).
int ChannelsToSpeakerMode(int channels);
// The WAVE channel mask (front left 1, front right 2, centre 4, LFE 8, back left 0x10, back
// right 0x20, back centre 0x100) of a layout, for the output formats that announce one.
std::uint32_t WaveChannelMask(const TSpeakers& s);

// Ten channel arrays of one block, in interleaved order; each as long as the block.
using TMixsample_buffer_t = std::array<float*, 10>;
using TMixmixer_matrix_t = std::array<std::array<float, 11>, 11>;  // [input position][output position]

class TMixer {
 public:
  void calc_matrix();
  void normalize_matrix();
  void mix(TMixsample_buffer_t& samples, int nsamples);
  void reset() {
    Fgain = Fmaster;
    Fdynrng = 1.0f;
  }
  void SetBoost(bool boost);
  // The matrix maps every input channel to itself at unity and the gain is unity: mixing would
  // change nothing, and the gain limit must not touch a full-scale signal either.
  bool PassesUnchanged() const;

  TSpeakers Fin_mode, Fout_mode;
  float Fclev = 1.0f, Fslev = 1.0f, Flfelev = 1.0f;
  float Flevel = 32767.0f;
  float Fdynrng = 1.0f;
  float Fmaster = 1.0f;
  float Fgain = 1.0f;
  bool Fauto_gain = true;
  bool Fnormalize = false;
  bool Fmatrix_normal = false;
  bool Fexpand_stereo = true;
  bool Fvoice_control = true;
  TMixmixer_matrix_t Fmatrix{};
  bool FBoost = false;
};

// Seven or eight interleaved 16-bit channels (WAVE order) folded in place into 5.1: the back and
// side pairs averaged into the surrounds. The frames keep their count; the channel count after.
int FoldTo51(std::int16_t* samples, int frames, int channels);

// Interleaved 16-bit frames of inCh channels through the mixer into its output layout (in and
// out may be the same buffer); work holds the ten channel arrays between calls. Rounded and
// clipped to 16 bits; the output bytes.
int MixInterleaved16(TMixer& mixer, std::vector<std::vector<float>>& work, const std::uint8_t* in, int bytes, int inCh,
                     std::uint8_t* out);

// Interleaved 16-bit audio of any layout down to stereo; dest is allocated (new[]) when null.
// The output size in bytes; 0 for sample widths other than 16 bits.
int DownMixToStereo16(int bits, int channels, int size, std::int16_t*& dest, const std::int16_t* src);
