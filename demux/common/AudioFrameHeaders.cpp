/*
 * Reads and writes the bit fields of AAC and MPEG audio headers. The AAC side maps between rates
 * and sampling indexes and packs them into a decoder configuration. The MPEG side has one parser,
 * ParseMpegAudioHeader, on which the two short checks at the end rely. The functions keep no
 * state, so they can be called in any order.
 */
#include "demux/common/AudioFrameHeaders.h"
#include <cstring>

namespace {

constexpr std::int32_t kAacRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

}  // namespace

// Lowest rates of each sampling index, as the AAC encoders round.
std::int32_t AacRateIndex(std::int32_t rate) {
  // Each entry is the lower bound of its index, so odd rates land on a near neighbour: 44000 is
  // below 46009 but not below 37566 and gives index 4, the one for 44100.
  constexpr std::int32_t kThresholds[11] = {92017, 75132, 55426, 46009, 37566, 27713, 23004, 18783, 13856, 11502, 9391};
  for (std::int32_t i = 0; i < 11; ++i)
    if (rate >= kThresholds[i]) return i;
  return 11;
}

namespace {

// kbit/s: [MPEG-1, lower rates][layer - 1][index]
constexpr std::int16_t kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Three rates per version, in header order: MPEG-1 from 0, MPEG-2 from 3, MPEG-2.5 from 6. MPEG-2
// with rate index 1 reads entry 4, 24000.
constexpr std::int32_t kMpaRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

}  // namespace

std::int32_t AacSampleRate(std::int32_t index) { return index >= 0 && index < 12 ? kAacRates[index] : 0; }

std::int32_t MakeAACConfig(std::uint8_t* dest, std::int32_t profile, std::int32_t rate, std::int32_t channels) {
  const std::int32_t index = AacRateIndex(rate);
  const std::int32_t objectType = (profile < 0 ? -profile : profile) + 1;
  // Five bits of object type, four of index, four of channels. Profile 1 at 44100 Hz in stereo has
  // type 2 and index 4, which gives 12h 10h.
  dest[0] = std::uint8_t((objectType << 3) | (index >> 1));
  dest[1] = std::uint8_t(((index & 1) << 7) | ((channels & 15) << 3));
  if (profile >= 0) return 2;
  // Sync extension 2B7h, object type 5 (SBR), the doubled rate's index.
  dest[2] = 0x56;
  dest[3] = 0xE5;
  dest[4] = std::uint8_t(0x80 | (AacRateIndex(2 * rate) << 3));
  return 5;
}

std::int32_t ParseADTSHeader(const std::uint8_t* p, std::int32_t* rate, std::int32_t* blocks) {
  if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) return 0;
  const std::int32_t index = (p[2] >> 2) & 15;
  if (index > 11) return 0;
  if (rate) *rate = kAacRates[index];
  // The sixth index byte is read only when blocks is wanted; the field stores the block count less
  // one.
  if (blocks) *blocks = (p[6] & 3) + 1;
  return ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
}

std::int32_t ParseMpegAudioHeader(const std::uint8_t* data, std::int32_t len, TMpaFrameHeader* out) {
  if (!data || len < 4) return -1;
  std::int32_t at = 0;
  // The search stops at the last position where four bytes still fit, and the test below then
  // decides on that position. The search wants F0h or more in the second byte, while the test also
  // takes E0h to EFh.
  if (len > 4) {
    while (at < len - 4 && !(data[at] == 0xFF && data[at + 1] >= 0xF0)) ++at;
  }
  const std::uint8_t* p = data + at;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return -1;
  TMpaFrameHeader h;
  h.version_bits = (p[1] >> 3) & 3;
  const std::int32_t layerBits = (p[1] >> 1) & 3;
  const std::int32_t bitrateIndex = p[2] >> 4;
  const std::int32_t rateIndex = (p[2] >> 2) & 3;
  if (h.version_bits == 1 || layerBits == 0 || rateIndex == 3) return -1;
  const bool mpeg1 = h.version_bits == 3;
  const std::int32_t lsf = mpeg1 ? 0 : 1;
  h.layer = 4 - layerBits;
  h.samplerate = kMpaRates[rateIndex + (mpeg1 ? 0 : h.version_bits == 2 ? 3 : 6)];
  h.bitrate = kBitrates[lsf][h.layer - 1][bitrateIndex];
  if (h.bitrate == 0) return -1;  // free format
  // This is the raw header bit, which is 1 when no CRC follows.
  h.protection = p[1] & 1;
  h.padding = (p[2] >> 1) & 1;
  h.private_bit = p[2] & 1;
  h.mode = p[3] >> 6;
  h.mode_ext = (p[3] >> 4) & 3;
  h.copyright = (p[3] >> 3) & 1;
  h.original = (p[3] >> 2) & 1;
  h.emphasis = p[3] & 3;
  h.channels = h.mode == 3 ? 1 : 2;
  const std::int32_t pad = h.padding ? 1 : 0;
  if (h.layer == 1) {
    h.length = (12000 * h.bitrate / h.samplerate + pad) * 4;
    h.samples_per_frame = 384;
  } else if (h.layer == 2) {
    h.length = 144000 * h.bitrate / h.samplerate + pad;
    h.samples_per_frame = 1152;
  } else {
    // The shift doubles the divisor for the lower rates, whose layer 3 frames hold 576 samples
    // instead of 1152. 128 kbit/s at 44100 Hz gives 417 bytes, 64 kbit/s at 22050 Hz gives 208,
    // both before padding.
    h.length = 144000 * h.bitrate / (h.samplerate << lsf) + pad;
    h.samples_per_frame = h.samplerate >= 32000 ? 1152 : 576;
  }
  if (out) *out = h;
  return h.length;
}

bool IsMpegAudioHeader(std::uint32_t value) {
  // A cheap filter before the full parse: the low byte must be FFh, the next must have its top
  // three bits set, and the bitrate and rate indexes must not be all ones together.
  if ((value & 0xE0FF) != 0xE0FF || ((value >> 18) & 0x3F) == 0x3F) return false;
  std::uint8_t b[4];
  std::memcpy(b, &value, 4);
  return ParseMpegAudioHeader(b, 4, nullptr) > 0;
}

std::int32_t MpegAudioFrameLength(const std::uint8_t* header4) { return ParseMpegAudioHeader(header4, 4, nullptr); }
