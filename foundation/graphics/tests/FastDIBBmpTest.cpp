/*
 * Tests TFastDIB's BMP loading on files assembled in memory. A BmpRecipe describes a file,
 * BuildBmp turns it into bytes and Load feeds them to the picture through a memory stream. Results
 * are checked against Qt's own BMP reader, against pixel values worked out by hand, or, for
 * damaged input, against the expected error. The random generators have fixed seeds, so a failure
 * comes back on the next run.
 */
#include "foundation/graphics/FastDIB.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QImage>
#include <random>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The tests fill this by position, so a field added or moved in the middle shifts the values in
// their lists.
struct BmpRecipe {
  const char* what;
  int headerSize = 40;
  int width = 13, height = 7;  // negative height: top-down
  int bitCount = 24;
  std::uint32_t compression = 0;
  int paletteEntries = 0;  // written entries; 0 = 2^bitCount for palette depths
  std::uint32_t colorsUsed = 0;
  std::vector<std::uint32_t> masks;
  int gap = 0;                     // bytes between palette and pixels (named by the data offset)
  std::vector<std::uint8_t> data;  // pixel data; empty = random rows
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Assembles the info header, masks, palette and gap first, because the file header written in
// front of them needs their total size for its pixel offset.
std::vector<std::uint8_t> BuildBmp(const BmpRecipe& s, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> info;
  if (s.headerSize == 12) {
    // The 12-byte core header has 16-bit sizes and no compression, colour count or mask fields, so
    // a recipe's values for those don't reach the file.
    Put32(info, 12);
    Put16(info, std::uint32_t(s.width));
    Put16(info, std::uint32_t(s.height));
    Put16(info, 1);
    Put16(info, std::uint32_t(s.bitCount));
  } else {
    Put32(info, std::uint32_t(s.headerSize));
    Put32(info, std::uint32_t(s.width));
    Put32(info, std::uint32_t(s.height));
    Put16(info, 1);
    Put16(info, std::uint32_t(s.bitCount));
    Put32(info, s.compression);
    Put32(info, std::uint32_t(s.data.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.colorsUsed);
    Put32(info, 0);
    if (s.headerSize > 40) {
      // Headers above 40 bytes hold the four masks inside themselves, with missing ones written as
      // 0; a 40-byte header has them appended after it instead.
      for (int i = 0; i < 4; ++i) Put32(info, i < int(s.masks.size()) ? s.masks[std::size_t(i)] : 0);
      if (s.headerSize >= 108) Put32(info, 0x73524742);  // "sRGB"
      info.resize(std::size_t(s.headerSize), 0);
    } else if (s.compression == BI_BITFIELDS) {
      for (auto m : s.masks) Put32(info, m);
    }
  }
  // The number of entries written is separate from colorsUsed in the header, so a recipe with a
  // short palette must set both.
  const int entries = s.paletteEntries ? s.paletteEntries : (s.bitCount <= 8 ? 1 << s.bitCount : 0);
  for (int i = 0; i < entries; ++i) {
    for (int c = 0; c < 3; ++c) info.push_back(std::uint8_t(rng()));
    // Core-header palettes have three bytes per entry, the others four.
    if (s.headerSize != 12) info.push_back(0);
  }
  info.resize(info.size() + std::size_t(s.gap), 0xEE);
  std::vector<std::uint8_t> data = s.data;
  if (data.empty()) {
    // Rows are padded to four bytes: 13 pixels of 24 bits are 39 bytes, stored as 40.
    const std::size_t stride = std::size_t(((s.width * s.bitCount + 31) / 32) * 4);
    data.resize(stride * std::size_t(std::abs(s.height)));
    // Keeps random 8-bit pixels inside a short palette: with 10 colours used, the indexes run from
    // 0 to 9.
    const int indexLimit = s.colorsUsed ? int(s.colorsUsed) : 256;
    for (auto& b : data) b = std::uint8_t(s.bitCount == 8 ? int(rng() % unsigned(indexLimit)) : int(rng() & 0xFF));
  }
  std::vector<std::uint8_t> out = {'B', 'M'};
  Put32(out, std::uint32_t(14 + info.size() + data.size()));
  Put32(out, 0);
  Put32(out, std::uint32_t(14 + info.size()));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void Load(TFastDIB& dib, const std::vector<std::uint8_t>& bytes) {
  TestMemStream stream(bytes);
  dib.LoadFromStream(stream);
}

// Run-length pictures leave skipped pixels at index 0, where Qt's reader leaves them undefined:
// those are not compared (the RLE data here never writes index 0).
void ExpectMatchesQt(const std::vector<std::uint8_t>& bytes, const char* what, bool skipIndexZero) {
  // Palette entry 0 follows the 14-byte file header and a 40-byte info header. With other header
  // sizes this reads unrelated bytes, so skipIndexZero suits only 40-byte headers.
  const std::uint32_t indexZero = std::uint32_t(bytes[54]) | std::uint32_t(bytes[55]) << 8 | std::uint32_t(bytes[56]) << 16;
  QImage oracle = QImage::fromData(bytes.data(), int(bytes.size()), "BMP");
  ASSERT_FALSE(oracle.isNull()) << what;
  oracle = oracle.convertToFormat(QImage::Format_RGB32);
  TFastDIB dib;
  Load(dib, bytes);
  ASSERT_EQ(dib.Width(), oracle.width()) << what;
  ASSERT_EQ(dib.Height(), oracle.height()) << what;
  // Counts differing pixels so that only the first three are reported for a picture.
  int mismatches = 0;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x)
      if (!(skipIndexZero && dib.GetPixel(x, y) == indexZero) &&
          (dib.GetPixel(x, y) & ColourKeyMask) != (oracle.pixel(x, y) & ColourKeyMask) && mismatches++ < 3)
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << dib.GetPixel(x, y) << " vs "
                      << oracle.pixel(x, y);
  EXPECT_EQ(dib.TransparentColor(), dib.GetPixel(0, 0)) << what;
}

// RLE data exercising runs, literals (odd and even), an end of line, a delta and the end marker.
std::vector<std::uint8_t> RleData(bool rle4) {
  // Each byte holds two pixels: the run {3, 0x12} gives 1, 2, 1, and the literal of three takes 4,
  // 5, 6 from 0x45, 0x60, whose last half is unused.
  if (rle4) return {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 2, 1, 4, 0x9A, 0, 0, 5, 0xF1, 0, 1};
  return {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 0, 4, 5, 0, 1};
}

}  // namespace

TEST(FastDIBBmp, EveryDepthMatchesQtReader) {
  const std::vector<BmpRecipe> cases = {
      {"1-bit", 40, 13, 7, 1},
      {"4-bit", 40, 13, 7, 4},
      {"8-bit", 40, 13, 7, 8},
      {"8-bit 10 colours used", 40, 13, 7, 8, 0, 10, 10},
      {"16-bit 555", 40, 13, 7, 16},
      {"16-bit 565 bit fields", 40, 13, 7, 16, BI_BITFIELDS, 0, 0, {0xF800, 0x07E0, 0x001F}},
      {"24-bit", 40, 13, 7, 24},
      {"24-bit top-down", 40, 13, -7, 24},
      {"32-bit", 40, 13, 7, 32},
      {"8-bit top-down", 40, 5, -3, 8},
      {"core header 8-bit", 12, 13, 7, 8},
      {"core header 24-bit", 12, 13, 7, 24},
      {"core header 1-bit", 12, 9, 3, 1},
      {"v4 header 32-bit bit fields", 108, 13, 7, 32, BI_BITFIELDS, 0, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
      {"v5 header 24-bit", 124, 6, 4, 24},
      {"gap before pixels", 40, 13, 7, 8, 0, 0, 0, {}, 6},
      {"RLE8 with delta", 40, 8, 4, 8, BI_RLE8, 0, 0, {}, 0, RleData(false)},
      {"RLE4 with delta", 40, 8, 4, 4, BI_RLE4, 0, 0, {}, 0, RleData(true)},
  };
  unsigned seed = 1;
  for (const BmpRecipe& c : cases) ExpectMatchesQt(BuildBmp(c, seed++), c.what, c.compression == BI_RLE8 || c.compression == BI_RLE4);
}

TEST(FastDIBBmp, TopDownLoadsUpright) {
  BmpRecipe up{"bottom-up", 40, 4, 3, 24};
  // Four pixels of three bytes make 12, already a multiple of four, so the rows have no padding.
  up.data = std::vector<std::uint8_t>(12 * 3);
  for (std::size_t i = 0; i < up.data.size(); ++i) up.data[i] = std::uint8_t(i);
  BmpRecipe down = up;
  down.height = -3;
  for (int r = 0; r < 3; ++r)  // the same picture, rows stored the other way round
    std::copy_n(up.data.begin() + 12 * (2 - r), 12, down.data.begin() + 12 * r);
  TFastDIB a, b;
  Load(a, BuildBmp(up));
  Load(b, BuildBmp(down));
  ASSERT_EQ(b.Height(), 3);
  // Comparing the raw buffers shows that both files end up in the same row order in memory, not
  // just through GetPixel.
  EXPECT_EQ(std::memcmp(a.PBits(), b.PBits(), std::size_t(a.Size())), 0);
  // The last row starts at byte 24, so its first pixel is 0x18, 0x19, 0x1A with blue lowest.
  EXPECT_EQ(a.GetPixel(0, 0), 0x1A1918u);  // the file's last row is the top row
  EXPECT_EQ(a.GetPixel(0, 0) >> 24, 0u);
}

TEST(FastDIBBmp, Rle8DeltaMovesRightAndDown) {
  // Row 0 (bottom): two pixels of index 1, then delta (3, 1), then one pixel of index 2.
  BmpRecipe s{"delta", 40, 8, 3, 8, BI_RLE8, 3, 3};
  s.data = {2, 1, 0, 2, 3, 1, 1, 2, 0, 1};
  auto bytes = BuildBmp(s);
  // Palette entries 0..2 sit right after the 40-byte header.
  auto entry = [&](int i) {
    // Builds the value GetPixel should return, blue in the low byte and the top byte zero.
    const std::uint8_t* p = &bytes[14 + 40 + 4 * std::size_t(i)];
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
  };
  TFastDIB dib;
  Load(dib, bytes);
  // File row 0 is the bottom one, so in this picture of height 3 it is y = 2.
  EXPECT_EQ(dib.GetPixel(0, 2), entry(1));
  EXPECT_EQ(dib.GetPixel(1, 2), entry(1));
  // Pixels passed over by the delta, here and at (4, 1), must show palette entry 0.
  EXPECT_EQ(dib.GetPixel(2, 2), entry(0));
  EXPECT_EQ(dib.GetPixel(5, 1), entry(2));  // 2 + 3 right, one row up from the bottom
  EXPECT_EQ(dib.GetPixel(4, 1), entry(0));
}

TEST(FastDIBBmp, AlphaOf32BitFiles) {
  BmpRecipe s{"32", 40, 2, 1, 32};
  s.data = {1, 2, 3, 0x80, 4, 5, 6, 0xFF};
  TFastDIB dib;
  Load(dib, BuildBmp(s));
  ASSERT_TRUE(dib.HasAlpha());
  // The fourth byte of each file pixel becomes the top byte: 1, 2, 3, 0x80 reads as 0x80030201.
  EXPECT_EQ(dib.GetPixel(0, 0), 0x80030201u);
  EXPECT_EQ(dib.AlphaMap()[0], 0x80);
  EXPECT_EQ(dib.AlphaMap()[1], 0xFF);
  BmpRecipe rgb{"24", 40, 2, 1, 24};
  // Reuses the same object on purpose: the 24-bit load must drop the alpha left by the 32-bit one.
  Load(dib, BuildBmp(rgb));
  EXPECT_FALSE(dib.HasAlpha());
}

TEST(FastDIBBmp, DcIsReleasedAfterPaletteLoadsWhenNotWanted) {
  auto bytes = BuildBmp(BmpRecipe{"8", 40, 4, 4, 8});
  // The constructor argument decides whether the DC is kept after loading; the bitmap handle must
  // remain even without it.
  TFastDIB plain(false), withDC(true);
  Load(plain, bytes);
  Load(withDC, bytes);
  EXPECT_NE(plain.Handle(), nullptr);
  EXPECT_FALSE(plain.HasDC());
  EXPECT_TRUE(withDC.HasDC());
}

TEST(FastDIBBmp, BadStreams) {
  // Returns the error text, or an empty string when the load succeeds. EPictureTooLarge derives
  // from EInvalidGraphic, so its message comes back here too.
  auto invalid = [](const std::vector<std::uint8_t>& bytes) {
    TFastDIB dib;
    try {
      Load(dib, bytes);
    } catch (const EInvalidGraphic& e) {
      return e.Message();
    }
    return QString();
  };
  for (int n = 1; n < 14; ++n) EXPECT_EQ(invalid(std::vector<std::uint8_t>(std::size_t(n), 'B')), "DIB is invalid") << n;
  auto bmp = BuildBmp(BmpRecipe{"24", 40, 4, 4, 24});
  // Sixteen bytes are a whole file header and only half of the info header's size field.
  EXPECT_EQ(invalid(std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 16)), "DIB is invalid");
  auto oddHeader = bmp;
  // Byte 14 is the low byte of the info header size, turning 40 into 64.
  oddHeader[14] = 64;
  EXPECT_EQ(invalid(oddHeader), "DIB is invalid");
  auto huge = bmp;
  // Width starts at byte 18 and height at 22; setting the third byte of each turns 4 into
  // 0x7F0004, which is 8323076.
  huge[18 + 2] = huge[22 + 2] = 0x7F;  // 8 million square
  EXPECT_EQ(invalid(huge), "A picture of 8323076 x 8323076 pixels is too large");
  auto badDepth = bmp;
  // Byte 28 is the low byte of the bit count.
  badDepth[28] = 7;
  EXPECT_EQ(invalid(badDepth), "DIB is invalid");

  TFastDIB dib;
  dib.SetSize(2, 2);
  Load(dib, {});  // nothing read: left as it was
  EXPECT_EQ(dib.Width(), 2);
  Load(dib, std::vector<std::uint8_t>(14, 0));  // no format recognised: empty, no error
  EXPECT_TRUE(dib.Empty());

  // Every truncation and random damage ends in a clean error or a picture, never a crash.
  std::mt19937 rng(9);
  // One plain and one run-length file, since their pixels are decoded differently.
  for (const BmpRecipe& s : {BmpRecipe{"8", 40, 9, 5, 8}, BmpRecipe{"rle", 40, 8, 4, 8, BI_RLE8, 0, 0, {}, 0, RleData(false)}}) {
    const auto original = BuildBmp(s);
    // Tries each prefix from an empty stream to the complete file. Exceptions not derived from
    // Exception would escape the handler and fail the test.
    for (std::size_t n = 0; n <= original.size(); ++n) {
      TFastDIB d;
      try {
        Load(d, std::vector<std::uint8_t>(original.begin(), original.begin() + std::ptrdiff_t(n)));
      } catch (const Exception&) {
      }
    }
    for (int round = 0; round < 300; ++round) {
      auto bytes = original;
      // The three positions may coincide and a byte may get its old value, so some rounds damage
      // less.
      for (int k = 0; k < 3; ++k) bytes[rng() % bytes.size()] = std::uint8_t(rng());
      TFastDIB d;
      try {
        Load(d, bytes);
      } catch (const Exception&) {
      }
    }
  }
}

#include "platform/vcl/ResourceStream.h"

TEST(FastDIBBmp, BitmapResourcesLoadWithoutAFileHeader) {
  const std::vector<BmpRecipe> cases = {
      {"8-bit", 40, 13, 7, 8},
      {"core header 8-bit", 12, 13, 7, 8},
      {"16-bit 565 bit fields", 40, 13, 7, 16, BI_BITFIELDS, 0, 0, {0xF800, 0x07E0, 0x001F}},
      {"24-bit", 40, 13, 7, 24},
  };
  unsigned seed = 7;
  for (const BmpRecipe& c : cases) {
    const std::vector<std::uint8_t> file = BuildBmp(c, seed++);
    // A bitmap resource is the file without its first 14 bytes. That drops the pixel offset, so
    // the loader has to work out where the pixels start from the header, masks and palette.
    RegisterResource(RT_BITMAP, "Logo", QByteArray(reinterpret_cast<const char*>(file.data()) + 14, qsizetype(file.size()) - 14));
    TFastDIB fromFile, fromResource;
    Load(fromFile, file);
    // Registered as "Logo" and asked for as "LOGO": the lookup must ignore case.
    fromResource.LoadFromResourceName(nullptr, "LOGO");
    ASSERT_EQ(fromResource.Width(), fromFile.Width()) << c.what;
    ASSERT_EQ(fromResource.Height(), fromFile.Height()) << c.what;
    EXPECT_EQ(std::memcmp(fromResource.PBits(), fromFile.PBits(), std::size_t(fromFile.Size())), 0) << c.what;
  }
  // Removes the last registration, so the next load must fail and later tests don't find the
  // resource.
  UnregisterResource(RT_BITMAP, "Logo");
  TFastDIB missing;
  EXPECT_THROW(missing.LoadFromResourceName(nullptr, "Logo"), EResNotFound);
}
