/*
 * Decodes PNG byte vectors with TFastPNG and compares the resulting DIB with libpng's decoding of
 * the same bytes. Inputs come from WritePng, from PngFromRows where the exact sample bytes matter,
 * or from a valid file whose chunks are split, altered and joined again. PixelOf turns the
 * decoder's row, palette and alpha storage into plain R, G, B, A, which ExpectMatchesLibpng checks
 * pixel by pixel. The later tests fix how bad input ends: in an empty object, a partly black
 * picture or an exception.
 */
#include "foundation/graphics/FastPNG.h"
#include "TestSupport.h"
#include <png.h>
#include <zlib.h>
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace {

// An exception from the decoder passes through to the caller, and the unique_ptr frees the
// half-loaded object on the way.
std::unique_ptr<TFastPNG> Decode(const std::vector<std::uint8_t>& bytes) {
  auto png = std::make_unique<TFastPNG>();
  TestMemStream stream(bytes);
  png->LoadFromStream(stream);
  return png;
}

// The colour the decoded DIB shows at (x, y), as R, G, B, plus the alpha array's byte (255 without one).
std::array<int, 4> PixelOf(const TChunkIHDR& h, int x, int y) {
  const int height = int(h.IHDRData.Height);
  // Picture rows are stored bottom-up with padding, while the alpha array is top-down with one
  // byte per pixel and no padding. With height 3, y = 0 is therefore row 2 of the picture but
  // starts at alpha index 0.
  const std::uint8_t* row = h.ImageData.data() + std::size_t(height - 1 - y) * std::size_t(h.BytesPerRow);
  const int alpha = h.ImageAlpha.empty() ? 255 : h.ImageAlpha[std::size_t(y) * h.IHDRData.Width + std::size_t(x)];
  if (h.BitsPerPixel() == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x], alpha};
  int index;
  switch (h.BitsPerPixel()) {
    // The leftmost pixel is in the highest bits: x = 0 takes bit 7 of a 1-bit row, or the upper
    // half of the byte in a 4-bit row.
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
    default: index = row[x]; break;
  }
  const RGBQUAD& q = h.BitmapInfo.bmiColors[index];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue, alpha};
}

// A file gamma of 0 stands for no gAMA chunk and gives the identity table. For 1.0 the exponent is
// 1 / 2.2, which maps 128 to 186 and leaves 0 and 255 in place.
std::array<std::uint8_t, 256> GammaFor(double fileGamma) {
  std::array<std::uint8_t, 256> t;
  for (int i = 0; i < 256; ++i)
    t[i] = fileGamma > 0 ? std::uint8_t(std::nearbyint(255.0 * std::pow(i / 255.0, 1.0 / (2.2 * fileGamma)))) : std::uint8_t(i);
  return t;
}

// Every pixel equals libpng's, colour through the gamma table, alpha as stored.
void ExpectMatchesLibpng(const std::vector<std::uint8_t>& bytes, double fileGamma, const std::string& what) {
  const RgbaPicture oracle = DecodeWithLibpng(bytes);
  auto png = Decode(bytes);
  TChunkIHDR* h = png->Header();
  ASSERT_NE(h, nullptr) << what;
  ASSERT_EQ(int(h->IHDRData.Width), oracle.width) << what;
  ASSERT_EQ(int(h->IHDRData.Height), oracle.height) << what;
  const auto gamma = GammaFor(fileGamma);
  int mismatches = 0;
  for (int y = 0; y < oracle.height; ++y)
    for (int x = 0; x < oracle.width; ++x) {
      const std::uint8_t* o = &oracle.rgba[(std::size_t(y) * std::size_t(oracle.width) + std::size_t(x)) * 4];
      // The gamma table is applied to the colours only. For a picture without an alpha channel 255
      // is wanted, which PixelOf returns when the alpha array is empty.
      const std::array<int, 4> want = {gamma[o[0]], gamma[o[1]], gamma[o[2]], oracle.hasAlpha ? o[3] : 255};
      // The count goes up only for a differing pixel, and just the first three are reported one by
      // one, so a wholly wrong picture does not flood the log.
      if (PixelOf(*h, x, y) != want && mismatches++ < 3)
        ADD_FAILURE() << what << " at " << x << "," << y;
    }
  EXPECT_EQ(mismatches, 0) << what;
}

// A PNG of IHDR, one IDAT holding the given filtered rows, and IEND.
std::vector<std::uint8_t> PngFromRows(int w, int h, int colorType, int depth, std::vector<std::uint8_t> rows) {
  // Width and height are big-endian with the upper two bytes fixed at 0, so sizes up to 65535 fit.
  // The three closing zeros are compression, filter method and no interlacing.
  std::vector<std::uint8_t> ihdr = {0, 0, std::uint8_t(w >> 8), std::uint8_t(w), 0, 0, std::uint8_t(h >> 8), std::uint8_t(h),
                                    std::uint8_t(depth), std::uint8_t(colorType), 0, 0, 0};
  std::vector<std::uint8_t> z(compressBound(rows.size()));
  // zlen goes in as the buffer's capacity and comes back as the compressed length, to which z is
  // then cut.
  uLongf zlen = z.size();
  compress(z.data(), &zlen, rows.data(), rows.size());
  z.resize(zlen);
  return JoinPng({PngChunk{"IHDR", ihdr}, PngChunk{"IDAT", z}, PngChunk{"IEND", {}}});
}

}  // namespace

TEST(FastPNG, EveryColourTypeAndDepthMatchesLibpng) {
  const std::vector<std::pair<int, int>> pairs = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                                  {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // Widths such as 13 and 5 end a row inside a byte at low depths, and 1x1 leaves six of the seven
  // Adam7 passes empty.
  const std::vector<std::pair<int, int>> sizes = {{13, 11}, {1, 1}, {5, 3}, {64, 9}};
  unsigned seed = 1;
  for (auto [colorType, depth] : pairs)
    for (auto [w, h] : sizes)
      for (bool interlace : {false, true})
        for (bool extras : {false, true}) {
          static const int filters[] = {0, PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
          PngRecipe recipe{w, h, colorType, depth, interlace, extras ? 1.0 : 0, extras, seed};
          recipe.filter = filters[seed % 6];
          // The seed moves on only here, after the recipe and the filter choice have used its
          // present value.
          recipe.smooth = seed++ % 2;
          const std::string what = "type " + std::to_string(colorType) + " depth " + std::to_string(depth) + " " +
                                   std::to_string(w) + "x" + std::to_string(h) + (interlace ? " adam7" : "") +
                                   (extras ? " gAMA+tRNS" : "");
          ExpectMatchesLibpng(WritePng(recipe), extras ? 1.0 : 0, what);
        }
}

TEST(FastPNG, DibLayoutPerColourType) {
  struct Case { int colorType, depth, bits; bool alpha, extra; };
  for (const Case& c : {Case{6, 8, 24, true, false}, Case{2, 16, 24, false, true}, Case{0, 2, 4, false, false},
                        Case{3, 1, 1, false, false}, Case{4, 16, 8, true, true}}) {
    PngRecipe recipe{7, 5, c.colorType, c.depth};
    auto png = Decode(WritePng(recipe));
    TChunkIHDR* h = png->Header();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->BitsPerPixel(), c.bits);
    // For 4 bits, (28 + 31) / 32 = 1 word gives 4 bytes; for 24 bits, (168 + 31) / 32 = 6 words
    // give 24.
    EXPECT_EQ(h->BytesPerRow, ((7 * c.bits + 31) / 32) * 4);
    // The alpha array has one byte per pixel, 7 * 5 = 35, for 16-bit samples too.
    EXPECT_EQ(h->ImageAlpha.size(), c.alpha ? 35u : 0u);
    EXPECT_EQ(!h->ExtraImageData.empty(), c.extra);
  }
}

TEST(FastPNG, RgbaAlphaStartsWithTopLeftPixel) {
  const auto bytes = WritePng(PngRecipe{4, 3, 6, 8});
  const RgbaPicture oracle = DecodeWithLibpng(bytes);
  auto png = Decode(bytes);
  EXPECT_EQ(png->Header()->ImageAlpha[0], oracle.rgba[3]);
}

TEST(FastPNG, SixteenBitSamplesSplitIntoPictureAndLowBytes) {
  // Two RGB pixels of 16-bit samples, filter 0.
  const std::vector<std::uint8_t> row = {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04};
  auto png = Decode(PngFromRows(2, 1, 2, 16, row));
  TChunkIHDR* h = png->Header();
  ASSERT_NE(h, nullptr);
  // In both arrays the samples are turned from R, G, B to B, G, R: the first pixel's high bytes
  // 0x12, 0x56, 0x9A are stored as 0x9A, 0x56, 0x12.
  const std::vector<std::uint8_t> high = {0x9A, 0x56, 0x12, 0x03, 0x01, 0xDE}, low = {0xBC, 0x78, 0x34, 0x04, 0x02, 0xF0};
  EXPECT_EQ(std::vector<std::uint8_t>(h->ImageData.begin(), h->ImageData.begin() + 6), high);
  EXPECT_EQ(std::vector<std::uint8_t>(h->ExtraImageData.begin(), h->ExtraImageData.begin() + 6), low);
}

TEST(FastPNG, TwoBitGreyShowsFourLevels) {
  // 0x1B is 00 01 10 11 in binary, and a step between grey levels is 255 / 3 = 85.
  auto png = Decode(PngFromRows(4, 1, 0, 2, {0, 0x1B}));  // samples 0, 1, 2, 3
  const int levels[4] = {0, 85, 170, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelOf(*png->Header(), x, 0)[0], levels[x]);
}

TEST(FastPNG, IdatChunkingDoesNotChangePixels) {
  const auto original = WritePng(PngRecipe{17, 9, 6, 8, true});
  const auto idatSize = [&] {
    std::size_t n = 0;
    for (auto& c : SplitPng(original)) n += c.name == "IDAT" ? c.data.size() : 0;
    return n;
  }();
  struct Case { const char* what; std::vector<std::size_t> sizes; };
  // A zlib stream ends with a 4-byte checksum, so in the second case the last chunk arrives when
  // the pixel data is already complete.
  for (const Case& c : {Case{"one-byte chunks", {1}}, Case{"checksum-only last chunk", {idatSize - 4, 4}},
                        Case{"three chunks", {5, 11, 0}}}) {
    const auto bytes = JoinPng(ResplitIdat(SplitPng(original), c.sizes));
    ExpectMatchesLibpng(bytes, 0, c.what);
    auto png = Decode(bytes);
    // The loop went on to IEND: the extra IDAT chunks were skipped, not treated as failures.
    EXPECT_NE(png->Chunks().ItemFromClass<TChunkIEND>(), nullptr) << c.what;
  }
}

TEST(FastPNG, SilentEmptyResults) {
  auto bytes = WritePng(PngRecipe{});
  auto badSignature = bytes;
  badSignature[1] = 'Q';
  // A wrong signature, a first chunk other than IHDR and an empty stream raise no exception; the
  // chunk list just stays empty.
  EXPECT_EQ(Decode(badSignature)->Chunks().Count(), 0u);
  auto chunks = SplitPng(bytes);
  std::swap(chunks[0], chunks[1]);  // IDAT (or gAMA) first
  EXPECT_EQ(Decode(JoinPng(chunks))->Chunks().Count(), 0u);
  EXPECT_EQ(Decode({})->Chunks().Count(), 0u);
}

TEST(FastPNG, AncillaryChunksAreKeptUnknownCriticalEndsQuietly) {
  auto chunks = SplitPng(WritePng(PngRecipe{6, 4, 2, 8}));
  chunks.insert(chunks.begin() + 1, PngChunk{"tEXt", "Comment\0hello"_bytes});
  auto png = Decode(JoinPng(chunks));
  ExpectMatchesLibpng(JoinPng(chunks), 0, "with tEXt");
  ASSERT_NE(png->Chunks().GetItem(1), nullptr);
  EXPECT_EQ(png->Chunks().GetItem(1)->Name(), "tEXt");
  EXPECT_EQ(png->Chunks().GetItem(1)->Index(), 1);

  // An upper-case first letter marks a chunk as critical. Decoding stops at this one, before the
  // IDAT, so the header is there but its picture is still zero.
  chunks[1] = PngChunk{"ZZZZ", {1, 2, 3}};
  std::unique_ptr<TFastPNG> blank;
  ASSERT_NO_THROW(blank = Decode(JoinPng(chunks)));
  ASSERT_NE(blank->Header(), nullptr);
  EXPECT_EQ(blank->Header()->IHDRData.Width, 6u);
  for (auto b : blank->Header()->ImageData) ASSERT_EQ(b, 0);
}

TEST(FastPNG, CorruptIdatCrcLeavesLaterRowsBlack) {
  const auto original = WritePng(PngRecipe{16, 32, 2, 8, false, 0, false, 7, 0});
  auto chunks = ResplitIdat(SplitPng(original), {200});
  int idat = 0;
  for (auto& c : chunks)
    if (c.name == "IDAT" && ++idat == 3) c.badCrc = true;
  auto png = Decode(JoinPng(chunks));
  const RgbaPicture oracle = DecodeWithLibpng(original);
  TChunkIHDR* h = png->Header();
  const auto first = PixelOf(*h, 5, 0);
  EXPECT_EQ(first[0], oracle.rgba[20]);
  // Row 31 is the last one and was never reached; its alpha is 255 because an RGB picture has no
  // alpha array.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(PixelOf(*h, x, 31), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(FastPNG, InvalidTexts) {
  auto chunks = SplitPng(WritePng(PngRecipe{}));
  auto noIdat = chunks;
  std::erase_if(noIdat, [](const PngChunk& c) { return c.name == "IDAT"; });
  EXPECT_THROW(Decode(JoinPng(noIdat)), EInvalidGraphic);

  auto longTrns = chunks;
  // 257 is one byte more than the largest palette has entries.
  longTrns.insert(longTrns.begin() + 1, PngChunk{"tRNS", std::vector<std::uint8_t>(257, 1)});
  // EXPECT_THROW would check only the type, and the message text matters here too.
  try {
    Decode(JoinPng(longTrns));
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "PNG is invalid");
  }

  // A header asking for 65535 x 65535 pixels is refused before anything is allocated.
  auto huge = chunks;
  // Writes 0, 0, 0xFF, 0xFF to the width in bytes 0 to 3 and the height in bytes 4 to 7.
  for (int i = 0; i < 4; ++i) huge[0].data[i] = huge[0].data[4 + i] = i < 2 ? 0 : 0xFF;
  EXPECT_THROW(Decode(JoinPng(huge)), EPictureTooLarge);
}

TEST(FastPNG, TransparencyChunk) {
  struct Case { int colorType, depth; bool bitTransparency; };
  for (const Case& c : {Case{3, 8, false}, Case{0, 8, true}, Case{2, 8, true}}) {
    auto png = Decode(WritePng(PngRecipe{5, 5, c.colorType, c.depth, false, 0, true}));
    auto* trns = png->Chunks().ItemFromClass<TChunktRNS>();
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->fBitTransparency, c.bitTransparency);
    if (c.colorType == 3) {
      EXPECT_EQ(trns->PaletteValues[1], 60);
      // Palette entries that the chunk does not list count as opaque.
      EXPECT_EQ(trns->PaletteValues[200], 255);
      auto* plte = png->Chunks().ItemFromClass<TChunkPLTE>();
      RGBQUAD first = plte->GetPaletteItem(0);
      // This colour has red in the low byte, the reverse of a DIB pixel, where blue is lowest.
      EXPECT_EQ(trns->TransparentColor(), first.rgbRed | (first.rgbGreen << 8) | (first.rgbBlue << 16));
      EXPECT_THROW(plte->GetPaletteItem(plte->Count()), EInvalidGraphic);
    }
    if (c.colorType == 2) {
      EXPECT_EQ(trns->TransparentColor(), 127u | (63u << 8) | (255u << 16));
    }
  }
}

TEST(FastPNG, GammaAppliesOnlyToLaterChunks) {
  auto chunks = SplitPng(WritePng(PngRecipe{4, 4, 3, 8, false, 1.0}));
  // Move gAMA after PLTE: the palette stays unmapped.
  auto gama = std::find_if(chunks.begin(), chunks.end(), [](auto& c) { return c.name == "gAMA"; });
  // The chunk is copied before the erase, which invalidates the iterator; PLTE is looked up only
  // afterwards for the same reason.
  PngChunk g = *gama;
  chunks.erase(gama);
  auto plte = std::find_if(chunks.begin(), chunks.end(), [](auto& c) { return c.name == "PLTE"; });
  chunks.insert(plte + 1, g);
  const auto bytes = JoinPng(chunks);
  // Gamma 0 is passed on purpose: the palette was read before gAMA, so its colours must match
  // libpng's unmapped ones. The table itself is still built, as the checks below show.
  ExpectMatchesLibpng(bytes, 0, "gAMA after PLTE");
  auto png = Decode(bytes);
  EXPECT_NE(png->GammaTable[128], 128);
  EXPECT_EQ(png->InverseGamma[png->GammaTable[128]], 128);
}

TEST(FastPNG, DamagedFilesNeverCrash) {
  const auto original = WritePng(PngRecipe{9, 7, 6, 16, true});
  // Cuts the file at each possible length, from nothing to one byte short.
  for (std::size_t n = 0; n < original.size(); ++n) {
    std::vector<std::uint8_t> cut(original.begin(), original.begin() + std::ptrdiff_t(n));
    try {
      // Only EInvalidGraphic and types derived from it are accepted; another exception would fail
      // the test.
      Decode(cut);
    } catch (const EInvalidGraphic&) {
    }
  }
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    auto bytes = original;
    // The 8 signature bytes are spared, since damage there would end the decoding at once and test
    // nothing further in.
    for (int k = 0; k < 3; ++k) bytes[8 + rng() % (bytes.size() - 8)] = std::uint8_t(rng());
    try {
      Decode(bytes);
    } catch (const EInvalidGraphic&) {
    }
  }
}
