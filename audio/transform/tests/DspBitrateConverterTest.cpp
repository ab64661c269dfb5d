/*
 * Pins down the exact bytes and byte counts that sample format conversion yields. The first test
 * runs a table of single samples through a fresh converter each, building input and expected bytes
 * with the same small helpers. The second keeps one converter and switches its target between
 * calls, so its steps depend on order: each call must describe the format the previous one left in
 * the buffer.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <vector>
#include "audio/transform/DspBitrateConverter.h"

namespace {

// Converts the bytes of one sample (from bits/isFloat) to the target, returning the bytes.
std::vector<std::uint8_t> one(std::vector<std::uint8_t> in, int bits, bool isFloat, TDCBitRate to) {
  TDCBitrateConverter c;
  c.SetEnabled(true);
  c.SetBitRate(to);
  // The conversion runs in place and may widen the sample, as from 1 byte to 2 or from 2 to 4, so
  // the buffer needs spare room first.
  in.resize(8);
  const int n = c.Process(in.data(), bits / 8, bits, isFloat);
  // Cutting to the returned count makes a wrong size fail the vector comparison as well as wrong
  // bytes.
  in.resize(size_t(n));
  return in;
}

std::vector<std::uint8_t> f32(float f) {
  std::vector<std::uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}
// Low byte first: -2 becomes FE FF.
std::vector<std::uint8_t> s16(int v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
std::vector<std::uint8_t> s32(std::int32_t v) {
  std::vector<std::uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

TEST(DCBitrateConverter, Rules) {
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> in;
    int bits;
    bool isFloat;
    TDCBitRate to;
    std::vector<std::uint8_t> want;
  };
  // Narrowing truncates toward zero: 16-bit -1 gives 0 and so 128 in unsigned 8-bit, while -256
  // gives -1 and so 127. Likewise -196613 / 256 is -768.02, kept as -768 (00 FD FF); rounding down
  // would give -769. Widening 8-bit 255 gives (255 - 128) * 256 = 32512.
  const TCase cases[] = {
      {"float 1.0 to 16", f32(1.0f), 32, true, br16BitInteger, s16(32767)},
      {"float -1.0 to 16", f32(-1.0f), 32, true, br16BitInteger, s16(-32768)},
      {"float 1.5 to 16", f32(1.5f), 32, true, br16BitInteger, s16(32767)},
      {"float 1.0 to 32", f32(1.0f), 32, true, br32BitInteger, s32(2147483647)},
      {"float -1.0 to 32", f32(-1.0f), 32, true, br32BitInteger, s32(-2147483647)},
      {"float NaN to 16", f32(std::numeric_limits<float>::quiet_NaN()), 32, true, br16BitInteger, s16(0)},
      {"float infinity to 24", f32(std::numeric_limits<float>::infinity()), 32, true, br24BitInteger, {0xFF, 0xFF, 0x7F}},
      {"16 -1 to 8", s16(-1), 16, false, br8BitInteger, {128}},
      {"16 -256 to 8", s16(-256), 16, false, br8BitInteger, {127}},
      {"8 0 to 16", {0}, 8, false, br16BitInteger, s16(-32768)},
      {"8 255 to 16", {255}, 8, false, br16BitInteger, s16(32512)},
      {"24 lowest to 16", {0x00, 0x00, 0x80}, 24, false, br16BitInteger, s16(-32768)},
      {"16 to 24", s16(-2), 16, false, br24BitInteger, {0x00, 0xFE, 0xFF}},
      {"16 to float", s16(16384), 16, false, br32BitFloat, f32(0.5f)},
      {"32 to 24 truncates toward zero", s32(-196613), 32, false, br24BitInteger, {0x00, 0xFD, 0xFF}},
  };
  for (const TCase& c : cases) EXPECT_EQ(one(c.in, c.bits, c.isFloat, c.to), c.want) << c.name;
}

TEST(DCBitrateConverter, SizesRoundTripsAndCopies) {
  TDCBitrateConverter c;
  std::vector<std::int16_t> pcm(500);
  // The ramp runs from -32768 to 499 * 131 - 32768 = 32601, covering nearly the whole 16-bit
  // range.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(i * 131 - 32768);
  // Room for 500 samples of 4 bytes, the widest form the in-place steps reach.
  std::vector<std::uint8_t> buf(2000);
  std::memcpy(buf.data(), pcm.data(), 1000);
  EXPECT_EQ(c.Process(buf.data(), 1000, 16, false), 1000) << "disabled";
  c.SetEnabled(true);
  c.SetBitRate(br24BitInteger);
  std::vector<std::uint8_t> wide(1500);
  // 500 samples of 3 bytes. The separate destination leaves buf as it was for the calls below.
  EXPECT_EQ(c.Process(buf.data(), wide.data(), 1000, 16, false), 1500);
  c.SetBitRate(br8BitInteger);
  EXPECT_EQ(c.Process(buf.data(), wide.data(), 1000, 16, false), 500);
  // In place to float and back gives the same samples.
  c.SetBitRate(br32BitFloat);
  // Asserted, because the way back reads these 2000 bytes as floats.
  ASSERT_EQ(c.Process(buf.data(), 1000, 16, false), 2000);
  c.SetBitRate(br16BitInteger);
  ASSERT_EQ(c.Process(buf.data(), 2000, 32, true), 1000);
  EXPECT_EQ(std::memcmp(buf.data(), pcm.data(), 1000), 0);
  // Equal formats: copied to a destination, left alone without one.
  std::vector<std::uint8_t> copy(1000, 0);
  EXPECT_EQ(c.Process(buf.data(), copy.data(), 1000, 16, false), 1000);
  EXPECT_EQ(std::memcmp(copy.data(), pcm.data(), 1000), 0);
  EXPECT_EQ(c.Process(buf.data(), nullptr, 1000, 16, false), 1000);
}

}  // namespace
