/*
 * Reads the layer header strictly in bitstream order: one TBitStream is shared by the parser and
 * its helpers, and each field's position depends on those before it. Optional groups are consumed
 * even when their values are unused. Marker bits must be 1; as bits past the end read as zero, a
 * cut header fails at a marker or at an Overrun() check.
 */
#include "codecs/bitstream/Mpeg4VolHeader.h"
#include "codecs/bitstream/BitStream.h"

namespace {
// Bits needed for values up to v - 1, at least 1.
int incrementBits(std::uint32_t resolution) {
  // 30000 gives 29999, which takes 15 bits; 16 gives 15, which takes 4, not 5. Resolutions 0 and 1
  // still give 1.
  int bits = 0;
  for (std::uint32_t v = resolution > 0 ? resolution - 1 : 0; v; v >>= 1) ++bits;
  return bits < 1 ? 1 : bits;
}

void pixelAspect(TBitStream& bs, int code, int* pw, int* ph) {
  static const int kAspect[6][2] = {{0, 0}, {1, 1}, {12, 11}, {10, 11}, {16, 11}, {40, 33}};
  // Codes 0 and 6 to 14 give 0:0, so the header still parses but with a display size of 0.
  if (code >= 1 && code <= 5) {
    *pw = kAspect[code][0];
    *ph = kAspect[code][1];
  } else if (code == 15) {
    *pw = static_cast<int>(bs.get_bits(8));
    *ph = static_cast<int>(bs.get_bits(8));
  } else {
    *pw = *ph = 0;
  }
}

bool vbvParameters(TBitStream& bs) {
  // first_half_bit_rate, latter_half_bit_rate, first_half_vbv_buffer_size, latter_half (3),
  // first_half_vbv_occupancy, latter_half_vbv_occupancy, each group closed by a marker.
  static const int kFields[][2] = {{15, 1}, {15, 1}, {15, 1}, {3, 0}, {11, 1}, {15, 1}};
  // With all markers set this consumes 79 bits.
  for (const auto& f : kFields) {
    bs.get_bits(f[0]);
    if (f[1] && !bs.get_bits(1)) return false;
  }
  return true;
}
}  // namespace

bool ParseMPEG4VOLHeader(TMpeg4VolInfo& info, const std::uint8_t* data, std::int32_t len) {
  if (!data || len <= 0) return false;
  TBitStream bs(data, len);
  bs.get_bits(1);  // random_accessible_vol
  if (bs.get_bits(8) == 18) return false;  // fine granularity scalable
  int verid = 1;
  if (bs.get_bits(1)) {
    verid = static_cast<int>(bs.get_bits(4));
    bs.get_bits(3);  // priority
  }
  int pw, ph;
  pixelAspect(bs, static_cast<int>(bs.get_bits(4)), &pw, &ph);
  if (bs.get_bits(1)) {  // vol_control_parameters
    bs.get_bits(3);      // chroma_format, low_delay
    if (bs.get_bits(1) && !vbvParameters(bs)) return false;
  }
  const std::uint32_t shape = bs.get_bits(2);
  if (shape == 3 && verid != 1) bs.get_bits(4);
  if (!bs.get_bits(1)) return false;
  const std::uint32_t resolution = bs.get_bits(16);
  if (!bs.get_bits(1)) return false;
  if (bs.get_bits(1)) {  // fixed_vop_rate
    const std::uint32_t increment = bs.get_bits(incrementBits(resolution));
    if (bs.Overrun()) return false;
    // 30000 and 1001 give about 299700, that is 29.97 frames per second.
    if (increment != 0) info.fps = double(resolution) * 10000.0 / double(increment);
  }
  if (shape != 0) return false;
  if (!bs.get_bits(1)) return false;
  const std::int32_t width = static_cast<std::int32_t>(bs.get_bits(13));
  if (!bs.get_bits(1)) return false;
  const std::int32_t height = static_cast<std::int32_t>(bs.get_bits(13));
  if (!bs.get_bits(1)) return false;
  if (bs.Overrun() || width == 0 || height == 0) return false;
  // The sizes are stored only after every check has passed.
  info.width = width;
  info.height = height;
  info.disp_w = pw * width;
  info.disp_h = ph * height;
  return true;
}
