// AAC configuration bytes and MPEG audio frame headers.
#include "demux/mp4/AudioFrameHeaders.h"
#include <cstdlib>

namespace {

// Packs an AAC profile, rate and channel count into two configuration bytes, and searches a buffer
// for an MPEG audio frame header. decode_mpa_header tries parseAt at one offset after another, and
// parseAt fills in the fields from the tables here. No state is kept between calls. A rate's place
// in this first table is the index stored in the AAC bytes.
constexpr std::int32_t kAacRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};

// In kbit/s, by MPEG-1 or later version, then layer, then the header's bitrate index.
constexpr std::int16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

constexpr std::int32_t kMpaRates[3] = {44100, 48000, 32000};

bool parseAt(const std::uint8_t* p, TMpaFrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const std::int32_t version = (p[1] >> 3) & 3;
  const std::int32_t layerBits = (p[1] >> 1) & 3;
  const std::int32_t rateIndex = (p[2] >> 2) & 3;
  const std::int32_t bitrateIndex = p[2] >> 4;
  // Turns away reserved values and index 0, which names no bitrate to work a length out from.
  // Index 15 would lie outside the table.
  if (version == 1 || layerBits == 0 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return false;
  h.version_bits = version;
  h.layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  h.bitrate = kBitrates[mpeg1 ? 0 : 1][h.layer - 1][bitrateIndex];
  // MPEG-2 halves the rate and MPEG-2.5 quarters it: 44100, 22050, 11025.
  h.samplerate = kMpaRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const std::int32_t padding = (p[2] >> 1) & 1;
  h.private_bit = p[2] & 1;
  h.mode = p[3] >> 6;
  h.mode_ext = (p[3] >> 4) & 3;
  h.copyright = (p[3] >> 3) & 1;
  h.original = (p[3] >> 2) & 1;
  h.emphasis = p[3] & 3;
  h.protection = p[1] & 1;
  h.channels = h.mode == 3 ? 1 : 2;
  if (h.layer == 1) {
    h.samples_per_frame = 384;
    h.length = (12000 * h.bitrate / h.samplerate + padding) * 4;
  } else if (h.layer == 2 || mpeg1) {
    h.samples_per_frame = 1152;
    // At 128 kbit/s and 44100 Hz: 18432000 / 44100 = 417 bytes, 418 with padding.
    h.length = 144000 * h.bitrate / h.samplerate + padding;
  } else {
    h.samples_per_frame = 576;
    h.length = 72000 * h.bitrate / h.samplerate + padding;
  }
  return h.length > 0;
}

}  // namespace

std::int32_t MakeAACConfig(std::uint8_t* dest, std::int32_t profile, std::int32_t rate, std::int32_t channels) {
  std::int32_t index = 0;
  for (std::int32_t i = 1; i < 13; ++i)
    if (std::abs(kAacRates[i] - rate) < std::abs(kAacRates[index] - rate)) index = i;
  const std::int32_t objectType = profile + 1;
  // Profile 1, 44100 Hz (index 4) and 2 channels give 0x12 0x10.
  dest[0] = std::uint8_t((objectType << 3) | (index >> 1));
  dest[1] = std::uint8_t(((index & 1) << 7) | ((channels & 15) << 3));
  return 2;
}

TMpaFrameHeader decode_mpa_header(const std::uint8_t* data, std::int64_t len) {
  TMpaFrameHeader h{};
  // Null data or fewer than four bytes give the zeroed header.
  for (std::int64_t i = 0; data && i + 4 <= len; ++i) {
    if (parseAt(data + i, h)) return h;
  }
  return TMpaFrameHeader{};
}
