/*
 * Checks the window, clipping, sample packing, alignment and rounding helpers against fixed
 * values, mostly at their limits.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "audio/dsp/DspUtils.h"

namespace {

TEST(DspUtils, Windows) {
  struct TCase {
    TWindowMode mode;
    int index, size;
    double want;
  };
  // Hanning peaks at index 4 of 8, so its period is the size; Bartlett gives 0.5 at both 2 and 6
  // of 9, symmetric about index 4.
  const TCase cases[] = {
      {wmRectangular, 3, 8, 1},        {wmHanning, 0, 8, 0},          {wmHanning, 4, 8, 1},
      {wmBartlett, 0, 9, 0},           {wmBartlett, 2, 9, 0.5},       {wmBartlett, 6, 9, 0.5},
      {wmBartlett, 0, 1, 1},           {wmHamming, 0, 8, 0.08},       {wmGaussian, 4, 8, 1},
      {wmGaussian, 0, 8, std::exp(-5.0)}, {wmBlackman, 0, 8, 0},      {wmBlackman, 4, 8, 1},
      {wmBlackmanHarris, 0, 2, 0.35875 - 0.14128},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(ApplyWindow(c.index, c.size, c.mode, 2.0f), 2 * c.want, 1e-6) << c.mode << " " << c.index << "/" << c.size;
}

TEST(DspUtils, ClipsAndPackedSamples) {
  // The lower limit is -2147483647, so the range is symmetric and the smallest 32-bit value is
  // raised by one.
  EXPECT_EQ(ClipInteger(-2147483648LL), -2147483647);
  EXPECT_EQ(ClipInteger(1LL << 40), 2147483647);
  EXPECT_EQ(ClipSmallInt(40000), 32767);
  EXPECT_EQ(ClipSmallInt(-40000), -32768);
  EXPECT_EQ(ClipShortInt(-300), -128);
  EXPECT_EQ(ClipInt24(9000000), 8388607);
  EXPECT_EQ(ClipWord(-5), 0);
  EXPECT_EQ(ClipWord(70000), 65535);
  EXPECT_EQ(ClipFloat(1.5f), 1.0f);
  EXPECT_EQ(ClipFloat(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  std::uint8_t b[3];
  IntegerToInt24(-2, b);
  // -2 is 0xFFFFFE in 24 bits, stored low byte first.
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[2], 0xFF);
  // Bit 23 is the sign: 0xFFFFFE - 0x1000000 = -2.
  EXPECT_EQ(Int24ToInteger(0x00FFFFFE), -2);
  EXPECT_EQ(Int24ToInteger(0x007FFFFF), 8388607);
  EXPECT_FLOAT_EQ(Magnitude(3, 4), 5);
  alignas(16) static const char block[32] = {};
  EXPECT_TRUE(IsAligned16(block));
  EXPECT_FALSE(IsAligned16(block + 1));
  EXPECT_FALSE(IsAligned16(nullptr));
  // Halves go to the even neighbour.
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
}

}  // namespace
