/*
 * Turns the bit fields of MPEG-1/2, H.264, HEVC and VC-1 headers into a TVideoSequenceInfo that
 * the caller owns. The memory readers all rest on GetBits, which yields zeros past the end, so a
 * short header does not make a parser read outside its data. The H.264 and HEVC parsers walk a
 * private copy, freed of emulation bytes, through a cursor, while the MPEG and VC-1 ones address
 * fixed offsets. For MPEG the order matters: the sequence header sets the base values, and the
 * extensions then add to them or depend on them.
 */
#include "demux/common/VideoSequenceHeaders.h"
#include <algorithm>
#include <climits>
#include <vector>
#include "codecs/bitstream/BitStream.h"

namespace {
// Frames per second x 10000, indexed by the 4-bit rate code: code 3 gives 250000, or 25 fps. All
// 16 codes have an entry, so the lookup needs no range check; 0 stands for no known rate.
constexpr double kMpegFps[16] = {0,      239760, 240000, 250000, 299700, 300000, 500000, 599400,
                                 600000, 150000, 50000,  100000, 120000, 150000, 0,      0};

struct TVc1Aspect {
  std::int32_t x, y;
};
// Indexed by the 4-bit aspect code. Code 15 announces an explicit ratio and is handled before the
// lookup, so 15 entries are enough.
constexpr TVc1Aspect kVc1Aspects[15] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},  {24, 11}, {20, 11},
                                        {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {0, 0}};
constexpr std::int32_t kVc1RateNumerators[8] = {0, 24000, 25000, 30000, 50000, 60000, 48000, 72000};

// Reads bits of a bounded buffer in order; bits past the end are zeros.
struct TBitCursor {
  const std::uint8_t* data;
  std::int32_t len;
  std::int32_t pos = 0;
  // GetBits delivers at most 8 bits, so wider fields are put together from pieces: Bits(24) makes
  // three reads. The position advances past the end too, which lets a parser notice afterwards
  // that the data ran out.
  std::uint32_t Bits(std::int32_t n) {
    std::uint32_t v = 0;
    while (n > 0) {
      const std::int32_t take = n > 8 ? 8 : n;
      v = (v << take) | GetBits(data, len, pos, take);
      pos += take;
      n -= take;
    }
    return v;
  }
  std::uint32_t UE() { return ReadExpGolomb(data, len, pos); }
  std::int32_t SE() { return ReadExpGolombSigned(data, len, pos); }
};

// Each optional group has a presence flag in front. Groups whose values are not kept must still be
// read, because the timing fields lie behind them at no fixed offset.
void parseH264Vui(TVideoSequenceInfo& info, TBitCursor& c) {
  if (c.Bits(1)) {
    info.aspect_code = std::int32_t(c.Bits(8));
    // Code 255 means that the ratio follows as two 16-bit numbers. With other codes aspect_x and
    // aspect_y stay as they were.
    if (info.aspect_code == 255) {
      info.aspect_x = std::int32_t(c.Bits(16));
      info.aspect_y = std::int32_t(c.Bits(16));
    }
  }
  if (c.Bits(1)) c.Bits(1);  // overscan
  if (c.Bits(1)) {           // video signal type
    c.Bits(4);
    if (c.Bits(1)) c.Bits(24);
  }
  if (c.Bits(1)) {  // chroma location
    c.UE();
    c.UE();
  }
  if (c.Bits(1)) {
    // Both are full 32-bit unsigned values kept in signed fields, hence the casts back below. A
    // time scale of 50 with 1 unit per tick gives 50 x 10000 / 1 / 2 = 250000, or 25 fps.
    info.num_units_in_tick = std::int32_t(c.Bits(32));
    info.time_scale = std::int32_t(c.Bits(32));
    c.Bits(1);  // fixed_frame_rate_flag
    // The VUI counts fields: a frame takes two ticks whether the rate is fixed or not.
    if (info.num_units_in_tick != 0 && info.time_scale != 0)
      info.fps = double(std::uint32_t(info.time_scale)) * 10000.0 / double(std::uint32_t(info.num_units_in_tick)) / 2;
  }
}

// The list's values are dropped; it is read just to move the cursor behind it. Once next becomes 0
// the stream codes no more deltas, so reading on would eat the following fields: a first delta of
// -8 ends the list after one code.
void skipScalingList(TBitCursor& c, std::int32_t size) {
  std::int32_t next = 8;
  for (std::int32_t j = 0; j < size; ++j) {
    next = (next + c.SE()) & 0xFF;
    if (next == 0) break;
  }
}
}  // namespace

// Takes the bits from a 16-bit window of two bytes. An offset of up to 7 within the byte plus 8
// bits is 15, so n must not exceed 8. For pos 6 and n 4 the window is shifted right by 16 - 6 - 4
// = 6.
std::uint32_t GetBits(const std::uint8_t* data, std::int32_t len, std::int32_t pos, std::int32_t n) {
  if (n <= 0 || pos < 0) return 0;
  const std::int32_t byte = pos >> 3;
  std::uint32_t w = 0;
  for (std::int32_t i = 0; i < 2; ++i) w = (w << 8) | (byte + i < len ? data[byte + i] : 0);
  return (w >> (16 - (pos & 7) - n)) & ((1u << n) - 1);
}

std::uint32_t GetBits16(const std::uint8_t* data, std::int32_t len, std::int32_t pos, std::int32_t n) {
  if (n <= 8) return GetBits(data, len, pos, n);
  return (GetBits(data, len, pos, 8) << (n - 8)) | GetBits(data, len, pos + 8, n - 8);
}

// The bits 00101 have two leading zeros, then the 1, then the suffix 01: (4 - 1) + 1 = 4. The
// bound on pos ends a run of zeros at the end of the data; pos then lies beyond len * 8.
std::uint32_t ReadExpGolomb(const std::uint8_t* data, std::int32_t len, std::int32_t& pos) {
  std::int32_t zeros = 0;
  while (pos < len * 8 && GetBits(data, len, pos, 1) == 0) {
    ++zeros;
    ++pos;
  }
  ++pos;  // the 1
  if (zeros > 31) return 0;
  std::uint32_t v = 0;
  for (std::int32_t i = 0; i < zeros; ++i) v = (v << 1) | GetBits(data, len, pos++, 1);
  return std::uint32_t((std::uint64_t(1) << zeros) - 1 + v);
}

// Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2. With at
// most 31 leading zeros the result fits 32 signed bits.
std::int32_t ReadExpGolombSigned(const std::uint8_t* data, std::int32_t len, std::int32_t& pos) {
  const std::uint32_t k = ReadExpGolomb(data, len, pos);
  return (k & 1) ? std::int32_t((k + 1) / 2) : -std::int32_t(k / 2);
}

// Same decoding as ReadExpGolomb, on a bit stream object; the Overrun test keeps zeros past the
// end from looping forever.
std::uint32_t BitStreamReadUE(TBitStream& bs) {
  std::int32_t zeros = 0;
  while (bs.BitRead(1) == 0 && !bs.Overrun()) ++zeros;
  if (zeros > 31) return 0;
  return std::uint32_t((std::uint64_t(1) << zeros) - 1 + std::uint64_t(bs.BitRead(zeros)));
}

std::int32_t BitStreamReadSE(TBitStream& bs) {
  const std::uint32_t k = BitStreamReadUE(bs);
  return (k & 1) ? std::int32_t((k + 1) / 2) : -std::int32_t(k / 2);
}

// 00 00 03 01 becomes 00 00 01. The output is no longer than the input, so dest needs room for
// count bytes at most, and dest may be src itself since writing does not overtake reading.
std::int32_t RemoveEmulationBytes(std::uint8_t* dest, std::uint8_t* src, std::int32_t count) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i + 2 < count && src[i] == 0 && src[i + 1] == 0 && src[i + 2] == 3) {
      dest[n++] = 0;
      dest[n++] = 0;
      i += 2;
      continue;
    }
    dest[n++] = src[i];
  }
  if (dest != src)
    for (std::int32_t i = 0; i < n; ++i) src[i] = dest[i];
  return n;
}

// Size fields are 12 bits each: the bytes 2D 02 40 give 0x2D0 = 720 by 0x240 = 576.
std::int32_t ParseMpegSequenceHeader(TVideoSequenceInfo& info, const std::uint8_t* d, std::int32_t len) {
  if (len < 8 || !(d[6] & 0x20)) return 1;
  info.width = (d[0] << 4) | (d[1] >> 4);
  info.height = ((d[1] & 0x0F) << 8) | d[2];
  info.aspect_code = d[3] >> 4;
  info.frame_rate_code = d[3] & 0x0F;
  info.fps = kMpegFps[info.frame_rate_code];
  // 18 bits in units of 400 bit/s; the largest value, 262143 x 400, still fits 32 bits.
  info.bitrate = std::int32_t(((d[4] << 10) | (d[5] << 2) | (d[6] >> 6)) * 400);
  // Values for a stream without extensions: full frames shown for one frame time. A sequence
  // extension clears mpeg1 later.
  info.mpeg1 = 1;
  info.picture_structure = 3;
  info.display_time = 100;
  return 0;
}

std::int32_t ParseMpegExtension(TVideoSequenceInfo& info, const std::uint8_t* d, std::int32_t len) {
  if (len < 1) return 0;
  if ((d[0] >> 4) == 1) return ParseMpegSequenceExtension(info, d, len);
  if ((d[0] >> 4) == 8) return ParseMpegPictureCodingExtension(info, d, len);
  return 0;
}

// Call it once after each ParseMpegSequenceHeader, since it adds to values already there. A
// refusal comes before the first write and leaves the record as it was.
std::int32_t ParseMpegSequenceExtension(TVideoSequenceInfo& info, const std::uint8_t* d, std::int32_t len) {
  if (len < 6) return 1;
  // Streams with size extensions are not taken.
  if (((d[1] >> 1) & 3) == 0 || (d[1] & 1) != 0 || d[2] >= 0x20 || (d[3] & 1) != 1) return 1;
  // The shift drops the marker bit, leaving the rate's high part in the low 12 bits.
  const std::uint32_t v = ((std::uint32_t(d[1]) << 16) | (d[2] << 8) | d[3]) >> 1;
  info.width += std::int32_t(((v >> 14) & 3) << 12);
  info.height += ((d[2] >> 5) & 3) << 12;
  // The extension holds the bit rate's 12 high bits above the header's 18, in 400 bit/s units.
  const std::int64_t rate = std::int64_t(info.bitrate) + (std::int64_t(v & 0xFFF) << 18) * 400;
  // The sum can exceed 32 bits: a high part of 21 alone is 21 x 262144 x 400, about 2.2 billion,
  // so it is capped.
  info.bitrate = std::int32_t(std::min<std::int64_t>(rate, INT32_MAX));
  info.progressive_sequence = (d[1] >> 3) & 1;
  info.mpeg1 = 0;
  info.profile = d[0] & 7;
  info.level = d[1] >> 4;
  return 0;
}

// display_time is in hundredths of a frame time: 150 is three fields, 50 a single field picture.
// progressive_sequence must already be set by the sequence extension, as it decides what a
// repeated field means.
std::int32_t ParseMpegPictureCodingExtension(TVideoSequenceInfo& info, const std::uint8_t* d, std::int32_t len) {
  if (len < 5) return 1;
  info.picture_structure = d[2] & 3;
  info.top_field_first = d[3] >> 7;
  info.repeat_first_field = (d[3] >> 1) & 1;
  info.progressive_frame = d[4] >> 7;
  info.display_time = 100;
  if (info.repeat_first_field) {
    if (info.progressive_sequence)
      info.display_time = info.top_field_first ? 300 : 200;
    else if (info.progressive_frame)
      info.display_time = 150;
  }
  if (info.picture_structure != 3) info.display_time /= 2;
  return 0;
}

std::int32_t ParseH264Sps(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len) {
  if (len <= 0) return 0;
  // Stripping writes the result back over its source, so the caller's const data is copied first.
  std::vector<std::uint8_t> copy(data, data + len);
  std::vector<std::uint8_t> scratch(copy.size());
  const std::int32_t n = RemoveEmulationBytes(scratch.data(), copy.data(), len);
  info.fps = 0;
  info.num_units_in_tick = 0;
  info.time_scale = 0;
  TBitCursor c{copy.data(), n};
  const std::uint32_t profile = c.Bits(8);
  // Skips the constraint flags and the level, one byte each after the profile.
  c.pos = 24;
  c.UE();  // seq_parameter_set_id
  if (profile >= 100) {
    if (c.UE() == 3) c.Bits(1);
    c.UE();
    c.UE();
    c.Bits(1);
    if (c.Bits(1))
      for (std::int32_t i = 0; i < 8; ++i)
        if (c.Bits(1)) skipScalingList(c, i < 6 ? 16 : 64);
  }
  c.UE();  // log2_max_frame_num_minus4
  const std::uint32_t pocType = c.UE();
  if (pocType == 0) {
    c.UE();
  } else if (pocType == 1) {
    c.Bits(1);
    c.SE();
    c.SE();
    const std::uint32_t cycle = c.UE();
    // The count comes from the stream and can be huge in damaged data; the position test ends the
    // loop with the data.
    for (std::uint32_t i = 0; i < cycle && c.pos < n * 8; ++i) c.SE();
  }
  c.UE();  // num_ref_frames
  c.Bits(1);
  // Sizes are coded in 16-pixel macroblocks, less one: 119 gives 120 x 16 = 1920.
  info.width = std::int32_t((c.UE() + 1) * 16);
  const std::uint32_t mapUnits = c.UE() + 1;
  const std::uint32_t frameMbsOnly = c.Bits(1);
  // Without the frame-only flag a map unit covers two macroblock rows: 34 units give 2 x 16 x 34 =
  // 1088, as 68 do with it.
  info.height = std::int32_t((2 - frameMbsOnly) * 16 * mapUnits);
  if (!frameMbsOnly) c.Bits(1);
  c.Bits(1);  // direct_8x8_inference
  // The four crop offsets are passed over, so the size stays the coded one, 1088 lines for a
  // 1080-line picture.
  if (c.Bits(1))
    for (std::int32_t i = 0; i < 4; ++i) c.UE();
  if (c.Bits(1)) parseH264Vui(info, c);
  return c.pos;
}

std::int32_t ParseHevcSps(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len) {
  // Cleared first, so that each early return leaves a size of 0 x 0.
  info.width = info.height = 0;
  if (len <= 0) return 0;
  std::vector<std::uint8_t> copy(data, data + len);
  std::vector<std::uint8_t> scratch(copy.size());
  const std::int32_t n = RemoveEmulationBytes(scratch.data(), copy.data(), len);
  TBitCursor c{copy.data(), n};
  c.Bits(4);  // sps_video_parameter_set_id
  const std::uint32_t subLayers = c.Bits(3);
  c.Bits(1);
  c.pos += 96;  // the general profile, tier and level
  std::uint32_t profilePresent = 0, levelPresent = 0;
  // The flags of all sub-layers come before their data, so they are collected as bit masks, one
  // bit per sub-layer.
  for (std::uint32_t i = 0; i < subLayers; ++i) {
    profilePresent |= c.Bits(1) << i;
    levelPresent |= c.Bits(1) << i;
  }
  // Padding fills the flag pairs up to eight: 2 sub-layers are followed by 12 bits. Then each
  // sub-layer takes 88 bits of profile and 8 of level, where flagged.
  if (subLayers > 0) c.pos += 2 * std::int32_t(8 - subLayers);
  for (std::uint32_t i = 0; i < subLayers; ++i) c.pos += (profilePresent >> i & 1 ? 88 : 0) + (levelPresent >> i & 1 ? 8 : 0);
  c.UE();  // sps_seq_parameter_set_id
  const std::uint32_t chroma = c.UE();
  if (chroma == 3) c.Bits(1);
  std::int32_t width = std::int32_t(c.UE()), height = std::int32_t(c.UE());
  if (c.Bits(1)) {  // the conformance window, in chroma samples
    // Offsets count chroma samples, which span two luma samples where chroma is halved: in 4:2:0,
    // 1088 lines with a bottom offset of 4 become 1088 - 2 x 4 = 1080.
    const std::int32_t sx = chroma == 1 || chroma == 2 ? 2 : 1, sy = chroma == 1 ? 2 : 1;
    const std::int32_t left = std::int32_t(c.UE()), right = std::int32_t(c.UE());
    const std::int32_t top = std::int32_t(c.UE()), bottom = std::int32_t(c.UE());
    width -= sx * (left + right);
    height -= sy * (top + bottom);
  }
  // A position past the end means that some fields were zeros made up by the reader, so the size
  // is not stored.
  if (c.pos > n * 8 || width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
  info.width = width;
  info.height = height;
  return c.pos;
}

// Unlike the MPEG and H.264 parsers, this one leaves plain frames per second in fps, and 0 when
// the header gives no usable rate.
std::int32_t ParseVC1SequenceHeader(TVideoSequenceInfo& info, const std::uint8_t* d, std::int32_t len) {
  info.width = info.height = 0;
  info.fps = 0;
  if (GetBits(d, len, 0, 2) != 3) return 0;
  // Coded in pairs of pixels, less one pair: 959 gives 959 x 2 + 2 = 1920.
  info.width = std::int32_t(GetBits16(d, len, 16, 12) * 2 + 2);
  info.height = std::int32_t(GetBits16(d, len, 28, 12) * 2 + 2);
  if (!GetBits(d, len, 46, 1)) return 1;
  std::int32_t pos = 75;  // past the two 14-bit display sizes
  if (GetBits(d, len, pos++, 1)) {
    const std::uint32_t code = GetBits(d, len, pos, 4);
    pos += 4;
    if (code == 15) {
      info.aspect_x = std::int32_t(GetBits(d, len, pos, 8) + 1);
      info.aspect_y = std::int32_t(GetBits(d, len, pos + 8, 8) + 1);
      pos += 16;
    } else {
      info.aspect_x = kVc1Aspects[code].x;
      info.aspect_y = kVc1Aspects[code].y;
    }
  }
  if (GetBits(d, len, pos++, 1)) {
    // This flag selects the form of the rate: 16 bits in 1/32 fps (799 gives 800 / 32 = 25), or a
    // numerator and denominator code (1 and 2 give 24000 / 1001, about 23.976).
    if (GetBits(d, len, pos++, 1)) {
      info.fps = (GetBits16(d, len, pos, 16) + 1) / 32.0;
    } else {
      const std::uint32_t num = GetBits(d, len, pos, 8), den = GetBits(d, len, pos + 8, 4);
      if ((den == 1 || den == 2) && num > 0 && num < 8) info.fps = kVc1RateNumerators[num] / (den == 1 ? 1000.0 : 1001.0);
    }
  }
  return 1;
}

// Code 1 means square samples, which name no display ratio, so it ends in the default 0:0 like
// unknown codes.
void MpegAspectOfCode(std::int32_t code, std::int32_t& x, std::int32_t& y) {
  switch (code) {
    case 2: case 8: case 12: x = 4; y = 3; break;
    case 3: case 6: x = 16; y = 9; break;
    case 4: x = 221; y = 100; break;
    default: x = 0; y = 0; break;
  }
}
