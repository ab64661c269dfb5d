/*
 * Checks the bit reader on short byte arrays and the header parser on headers built in memory.
 * TVol describes a header, volHeader() turns it into bits through TVolWriter, and the tests pass
 * the bytes to ParseMPEG4VOLHeader(). The field order in volHeader() has to follow the parser's
 * reads, because a single extra or missing bit shifts every later field.
 */
#include <gtest/gtest.h>
#include <vector>
#include "codecs/bitstream/BitStream.h"
#include "codecs/bitstream/Mpeg4VolHeader.h"

namespace {

TEST(BitStream, ReadsMostSignificantFirstAndCountsWholeBytes) {
  const std::uint8_t data[] = {0xAB, 0xCD, 0xEF};
  TBitStream bs(data, 3);
  // 0xAB is 10101011: the first three bits are 101, or 5, and the other five are 01011, or 11.
  EXPECT_EQ(bs.get_bits(3), 5u);
  EXPECT_EQ(bs.get_bits(5), 11u);
  EXPECT_EQ(bs.get_bits(8), 0xCDu);
  EXPECT_EQ(bs.GetPos(), 2);
  EXPECT_FALSE(bs.Overrun());
}

TEST(BitStream, PeekLeavesBitsUnread) {
  const std::uint8_t data[] = {0x5A, 0x11};
  TBitStream bs(data, 2);
  EXPECT_EQ(bs.BitRead(8, true), 0x5A);
  EXPECT_EQ(bs.BitRead(8, true), 0x5A);
  EXPECT_EQ(bs.get_bits(8), 0x5Au);
  EXPECT_EQ(bs.get_bits(8), 0x11u);
}

TEST(BitStream, AlignAndFlush) {
  const std::uint8_t data[] = {0xFF, 0x0F, 0xA0, 0x55};
  TBitStream bs(data, 4);
  bs.get_bits(3);
  // Five bits of 0xFF are pending; rounding that count down to a multiple of 8 drops them all.
  bs.BitByteAlign();
  EXPECT_EQ(bs.get_bits(8), 0x0Fu);
  bs.BitRead(4, true);  // loads 0xA0
  // The peek left all 8 bits of 0xA0 pending, so the flush skips the whole byte.
  bs.BitFlush();
  EXPECT_EQ(bs.get_bits(8), 0x55u);
}

TEST(BitStream, ReadsZerosPastTheEnd) {
  const std::uint8_t data[] = {0xFF};
  TBitStream bs(data, 1);
  EXPECT_EQ(bs.get_bits(12), 0xFF0u);
  EXPECT_TRUE(bs.Overrun());
  EXPECT_EQ(bs.BitRead(57), 0);
}

// Writes a video object layer header field by field.
class TVolWriter {
 public:
  void put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      // FBit is the next free position in the last byte, counted from its top bit; 0 means a new
      // byte is due.
      if (FBit == 0) FBytes.push_back(0);
      if ((value >> i) & 1) FBytes.back() |= std::uint8_t(0x80 >> FBit);
      FBit = (FBit + 1) & 7;
    }
  }
  std::vector<std::uint8_t> bytes() const { return FBytes; }

 private:
  std::vector<std::uint8_t> FBytes;
  int FBit = 0;
};

struct TVol {
  // incrementBits has to match the width the parser derives from the resolution; a fixedIncrement
  // of 0 writes the rate flag as 0 and no increment.
  int type = 1, aspect = 1, shape = 0, resolution = 25, fixedIncrement = 0, incrementBits = 0;
  int width = 352, height = 288, markerBeforeWidth = 1;
  bool vbv = false;
};

std::vector<std::uint8_t> volHeader(const TVol& v) {
  TVolWriter w;
  w.put(0, 1);
  w.put(v.type, 8);
  w.put(1, 1);  // is_object_layer_identifier
  w.put(2, 4);  // verid
  w.put(1, 3);
  w.put(v.aspect, 4);
  if (v.aspect == 15) {
    w.put(8, 8);
    w.put(9, 8);
  }
  w.put(1, 1);  // vol_control_parameters
  w.put(1, 3);
  w.put(v.vbv, 1);
  // Here -1 is a marker bit, and a positive entry is a field's width, filled with the low bits of
  // 0x1234.
  if (v.vbv)
    for (int bits : {15, -1, 15, -1, 15, -1, 3, 11, -1, 15, -1}) w.put(bits < 0 ? 1 : 0x1234 & ((1 << bits) - 1), bits < 0 ? 1 : bits);
  w.put(v.shape, 2);
  if (v.shape == 3) w.put(0, 4);
  w.put(1, 1);
  w.put(v.resolution, 16);
  w.put(1, 1);
  w.put(v.fixedIncrement != 0, 1);
  if (v.fixedIncrement) w.put(v.fixedIncrement, v.incrementBits);
  w.put(v.markerBeforeWidth, 1);
  w.put(v.width, 13);
  w.put(1, 1);
  w.put(v.height, 13);
  w.put(1, 1);
  w.put(0, 8);
  return w.bytes();
}

TEST(Mpeg4VolHeader, SizeAspectAndRate) {
  struct TCase {
    const char* name;
    TVol vol;
    int dispW, dispH;
    double fps;
  };
  TVol ntsc;
  ntsc.aspect = 2;
  ntsc.resolution = 30000;
  ntsc.fixedIncrement = 1001;
  ntsc.incrementBits = 15;
  TVol small;
  small.resolution = 16;
  small.fixedIncrement = 1;
  small.incrementBits = 4;
  small.vbv = true;
  TVol custom;
  custom.aspect = 15;
  custom.width = 640;
  custom.height = 480;
  const TCase cases[] = {
      {"ntsc 12:11", ntsc, 4224, 3168, 30000.0 * 10000 / 1001},
      {"4-bit increment with vbv parameters", small, 352, 288, 160000},
      {"own pixel aspect 8:9, no fixed rate", custom, 8 * 640, 9 * 480, -1},
  };
  for (const TCase& c : cases) {
    TMpeg4VolInfo info{};
    // Stays -1 when the header has no fixed rate, which shows that the parser left it alone.
    info.fps = -1;
    const std::vector<std::uint8_t> h = volHeader(c.vol);
    ASSERT_TRUE(ParseMPEG4VOLHeader(info, h.data(), std::int32_t(h.size()))) << c.name;
    EXPECT_EQ(info.width, c.vol.width) << c.name;
    EXPECT_EQ(info.height, c.vol.height) << c.name;
    EXPECT_EQ(info.disp_w, c.dispW) << c.name;
    EXPECT_EQ(info.disp_h, c.dispH) << c.name;
    EXPECT_DOUBLE_EQ(info.fps, c.fps) << c.name;
  }
}

TEST(Mpeg4VolHeader, Rejections) {
  TVol scalable, shaped, marker, empty;
  scalable.type = 18;
  shaped.shape = 3;
  marker.markerBeforeWidth = 0;
  empty.width = 0;
  for (const TVol& v : {scalable, shaped, marker, empty}) {
    TMpeg4VolInfo info{};
    const std::vector<std::uint8_t> h = volHeader(v);
    EXPECT_FALSE(ParseMPEG4VOLHeader(info, h.data(), std::int32_t(h.size())));
    EXPECT_EQ(info.width, 0);
  }
  // Every truncation of a good header fails without reading past it.
  const std::vector<std::uint8_t> good = volHeader(TVol{});
  // The default header needs 76 bits, so 10 bytes; the 8 trailing zero bits make the vector 11
  // long. The loop therefore stops at 9 bytes, the longest cut that must fail.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    TMpeg4VolInfo info{};
    EXPECT_FALSE(ParseMPEG4VOLHeader(info, cut.data(), std::int32_t(n))) << n << " bytes";
  }
}

}  // namespace
