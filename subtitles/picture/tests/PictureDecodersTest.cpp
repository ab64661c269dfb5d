// The picture-subtitle decoders on units built byte by byte: DVD sub-picture colours, contrast,
// display time and run lengths; XSUB padding and field order; the scaler's premultiplied,
// inverted alpha; and the index file's lines.
#include <gtest/gtest.h>

#include <vector>
#include "subtitles/picture/SpuPacket.h"
#include "subtitles/picture/StretchSubImage.h"
#include "subtitles/picture/VobSubImage.h"
#include "subtitles/picture/VobSubIndexLines.h"
#include "subtitles/picture/XSubImage.h"

namespace {

// A 4 x 2 unit at (10, 20): line 0 four pixels of code 1 (two nibbles), line 1 filled with code 2
// by the four nibbles 0, 0, 0, 2; code 1 has contrast 11, code 2 contrast 15; the second control
// sequence stops the display after a delay of 90.
std::vector<std::uint8_t> spuUnit() {
  // Size 37, control sequences at offset 7, then the pixel data: 0x11 for the first field at
  // offset 4, and 0x00 0x02 for the second at offset 5.
  std::vector<std::uint8_t> u = {0, 37, 0, 7, 0x11, 0x00, 0x02};
  // Colours 0x0210 and contrast 0x0FB0 hold one nibble per code, code 0 lowest. The rectangle
  // packs 12-bit edges: 0x00A to 0x00D is 10 to 13 across, 0x014 to 0x015 is 20 to 21 down. The
  // sequence is 24 bytes long, so the next one starts at 7 + 24 = 31.
  const std::uint8_t first[] = {0, 0, 0, 31, 0x01, 0x03, 0x02, 0x10, 0x04, 0x0F, 0xB0,
                                0x05, 0x00, 0xA0, 0x0D, 0x01, 0x40, 0x15, 0x06, 0, 4, 0, 5, 0xFF};
  // The last sequence names its own offset, 31, as the next one.
  const std::uint8_t second[] = {0, 90, 0, 31, 0x02, 0xFF};
  u.insert(u.end(), std::begin(first), std::end(first));
  u.insert(u.end(), std::begin(second), std::end(second));
  return u;
}

TEST(VobSubImage, ColoursContrastDisplayTimeAndLineFills) {
  const std::vector<std::uint8_t> unit = spuUnit();
  ASSERT_EQ(unit.size(), 37u);
  std::uint32_t palette[16] = {};
  palette[1] = 0x00C8C8C8;  // grey 200: drawn pure white
  palette[2] = 0x000000FF;
  const std::uint32_t custom[4] = {};
  TVobSubImage image;
  ASSERT_TRUE(image.Decode(unit.data(), 37, 7, false, 0, palette, custom, false));
  // One delay unit is 1024 ticks of a 90 kHz clock, so 90 units are 90 * 1024 / 90 = 1024 ms.
  EXPECT_EQ(image.FSubdelay, 1024);
  EXPECT_EQ(image.FSubRect.left, 10);
  EXPECT_EQ(image.FSubRect.top, 20);
  // The unit stores the last column, 13; the rectangle's right edge is exclusive, hence 14.
  EXPECT_EQ(image.FSubRect.right, 14);
  EXPECT_EQ(image.FSubRect.bottom, 22);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(image.lpPixels[x], 0xFFFFFFFFu) << "contrast 11 is opaque, grey 200 white";
    EXPECT_EQ(image.lpPixels[4 + x], 0xFF0000FFu) << "the line is filled to its end";
  }
  // Trimmed, the picture keeps a transparent pixel on every side.
  ASSERT_TRUE(image.Decode(unit.data(), 37, 7, false, 0, palette, custom, true));
  EXPECT_EQ(image.FSubRect.left, 9);
  EXPECT_EQ(image.FSubRect.right, 15);
  EXPECT_EQ(image.lpPixels[0], 0u);
  // The trimmed picture is 15 - 9 = 6 pixels wide, so 6 + 1 is the second pixel of the second row,
  // just inside the transparent border.
  EXPECT_EQ(image.lpPixels[6 + 1], 0xFFFFFFFFu);
}

TEST(VobSubImage, DamagedUnitsEndCleanly) {
  const std::uint32_t palette[16] = {}, custom[4] = {};
  std::vector<std::uint8_t> unit = spuUnit();
  TVobSubImage image;
  // Results are not checked here, because some cuts may still give a picture; the calls only have
  // to return. The first cuts end before the control offset 7, the later ones inside the commands.
  for (std::size_t cut = 4; cut < unit.size(); ++cut) image.Decode(unit.data(), int(cut), 7, false, 0, palette, custom, true);
  unit[3] = 0xF0;  // control sequences past the end
  image.Decode(unit.data(), 37, 0xF0, false, 0, palette, custom, true);
  unit = spuUnit();
  // These bytes belong to the rectangle command; the right edge becomes 0xFFF = 4095 while the
  // pixel data is still three bytes long.
  unit[20] = 0xFF, unit[21] = 0xFF, unit[22] = 0xFF;  // a rectangle of the largest size
  image.Decode(unit.data(), 37, 7, false, 0, palette, custom, true);
}

TEST(XSubImage, WidthIsPaddedAndOddHeightsGetALineBelow) {
  // Width 61, height 5, the corners (0, 0) and (60, 4), two more bytes, then from byte 14 four
  // colours of three bytes: black, red, green, blue. That makes 26 bytes. Each row added below is
  // 14 zero length bits and two colour bits.
  std::vector<std::uint8_t> x = {61, 0, 5, 0, 0, 0, 0, 0, 60, 0, 4, 0, 0, 0,
                                 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  // Rows 0..4 each one run to the row's end in colours 1, 2, 3, 1, 2.
  for (int c : {1, 2, 3, 1, 2}) x.insert(x.end(), {0, std::uint8_t(c)});
  TXSubImage image;
  ASSERT_TRUE(image.Decode(x.data(), int(x.size())));
  EXPECT_EQ(image.FImfRect.right, 64);
  EXPECT_EQ(image.FDib->Width(), 64);
  EXPECT_EQ(image.FDib->Height(), 6);
  auto at = [&](int px, int line) { return image.FPBits[line * 64 + px]; };
  EXPECT_EQ(at(0, 0), 0xFFFF0000u) << "colours are stored red first";
  EXPECT_EQ(at(0, 2), 0xFF00FF00u);
  EXPECT_EQ(at(0, 1), 0xFF0000FFu);
  EXPECT_EQ(at(60, 3), 0xFFFF0000u);
  EXPECT_EQ(at(0, 5), 0xFF00FF00u);
  EXPECT_EQ(at(63, 0), 0u) << "padding stays transparent";
  // Cuts below 26 bytes are refused; longer ones run out of bits and leave the later rows
  // transparent.
  for (std::size_t cut = 0; cut < x.size(); ++cut) image.Decode(x.data(), int(cut));
}

TEST(StretchSubImage, PremultipliedInvertedAlphaAndRectanglesMovedInside) {
  std::vector<std::uint32_t> red(16, 0xFFFF0000u), half(16, 0x80FF0000u), clear(16, 0);
  std::vector<std::uint32_t> dst(64, 0x12345678u);
  TStretchScratch scratch;
  StretchSubImage(red.data(), 4, 4, dst.data(), 8, 8, 32, RECT{2, 2, 6, 6}, scratch);
  // 0xFD is 253: 255 * 255 / 256 gives 254, and the same weighting again gives 253. Full alpha
  // inverts to 0.
  EXPECT_EQ(dst[3 * 8 + 3], 0x00FD0000u);
  EXPECT_EQ(dst[1 * 8 + 1], 0x12345678u) << "outside the rectangle nothing changes";
  StretchSubImage(half.data(), 4, 4, dst.data(), 8, 8, 32, RECT{2, 2, 6, 6}, scratch);
  // 255 * 128 / 256 gives 127, and again 63 = 0x3F; the alpha is 255 - 128 = 0x7F.
  EXPECT_EQ(dst[3 * 8 + 3], 0x7F3F0000u) << "colour weighted by alpha twice, alpha inverted";
  StretchSubImage(clear.data(), 4, 4, dst.data(), 8, 8, 32, RECT{2, 2, 6, 6}, scratch);
  // The earlier red is gone, so pixels are replaced and not blended with what the destination
  // held.
  EXPECT_EQ(dst[3 * 8 + 3], 0xFF000000u);
  std::fill(dst.begin(), dst.end(), 0u);
  // The rectangle reaches two pixels past the 8 x 8 target and is expected at (4, 4) to (8, 8).
  StretchSubImage(red.data(), 4, 4, dst.data(), 8, 8, 32, RECT{6, 6, 10, 10}, scratch);
  EXPECT_EQ(dst[4 * 8 + 4], 0x00FD0000u) << "moved left and up, not cut";
  EXPECT_EQ(dst[3 * 8 + 3], 0u);
  // Bottom-up destinations count rows from the last one.
  std::fill(dst.begin(), dst.end(), 0u);
  StretchSubImage(red.data(), 4, 4, dst.data(), 8, -8, 32, RECT{0, 0, 2, 2}, scratch);
  // A negative height marks the bottom-up layout, so the picture's top row lies in memory row 7.
  EXPECT_EQ(dst[7 * 8 + 0], 0x00FD0000u);
  EXPECT_EQ(dst[0], 0u);
}

TEST(VobSubIndexLines, TimesLanguagesPalettesAndCustomColours) {
  EXPECT_EQ(ParseIdxTime(QStringLiteral(" 00:01:02:500")), 62500);
  // The unreadable minutes count as 0, which leaves one hour and one millisecond.
  EXPECT_EQ(ParseIdxTime(QStringLiteral("01:xx:00:001")), 3600001);
  EXPECT_EQ(LanguageNameOfCode(QStringLiteral(" EN")), QStringLiteral("English"));
  EXPECT_EQ(LanguageNameOfCode(QStringLiteral("iw")), QStringLiteral("Hebrew"));
  EXPECT_EQ(LanguageNameOfCode(QStringLiteral("--")), QStringLiteral("(Not detected)"));
  EXPECT_EQ(LanguageNameOfCode(QStringLiteral("qq")), QStringLiteral("(Not detected)"));
  TSubPalette p = DefaultSubPalette();
  EXPECT_EQ(p[0], 0x80808080u);
  EXPECT_EQ(p[15], 0xFFFFFFFFu);
  ParsePaletteLine(QStringLiteral("PALETTE: 000000, FF0000, 00FF00, 0000FF, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C"), p);
  EXPECT_EQ(p[1], 0xFFFF0000u) << "the fourth byte stays";
  // Short numbers fill the low digits, so C is 0x00000C, under the 0xFF top byte of the default
  // entry.
  EXPECT_EQ(p[15], 0xFF00000Cu);
  TCustomColours c;
  ASSERT_TRUE(ParseCustomColoursLine(QStringLiteral("CUSTOM COLORS: ON, TRIDX: 1000, COLORS: 000000, FFFFFF, 808080, 0000FF"), c));
  EXPECT_TRUE(c.on);
  EXPECT_EQ(c.tridx, 1);
  EXPECT_EQ(c.colours[0], 0x00000000u) << "a flagged colour is transparent";
  EXPECT_EQ(c.colours[1], 0xFFFFFFFFu);
  ASSERT_TRUE(ParseCustomColoursLine(QStringLiteral("CUSTOM COLORS: ON, TRIDX: 0000, COLORS: 0, 0, 0, 0"), c));
  EXPECT_FALSE(c.on) << "no transparency flag, no custom colours";
}

TEST(SpuPacket, SectorsAreCheckedAndJoined) {
  const std::vector<std::uint8_t> unit = spuUnit();
  std::vector<std::uint8_t> sector(2048, 0xFF);
  // A 14-byte pack header, then a private stream 1 packet of 0x07EC = 2028 bytes, which with the
  // 20 bytes before it fills the 2048-byte sector.
  const std::uint8_t head[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8, 0, 0, 1, 0xBD, 0x07, 0xEC,
                               0x81, 0x80, 0x05, 0x21, 0, 1, 0, 1, 0x20};
  std::copy(std::begin(head), std::end(head), sector.begin());
  // Header data length 5: the sub-stream number sits at byte 28, the unit follows it.
  std::copy(unit.begin(), unit.end(), sector.begin() + 29);
  TSpuPacket p = ReadSpuPacket(sector.data(), 2048, 0);
  ASSERT_EQ(p.packetSize, 37);
  EXPECT_EQ(p.dataSize, 7);
  // The 0xFF filler after the 37 bytes of the unit must not end up in the data.
  EXPECT_EQ(p.data, unit);
  EXPECT_TRUE(ReadSpuPacket(sector.data(), 2047, 0).data.empty()) << "a short sector";
  sector[17] = 0xBE;
  EXPECT_TRUE(ReadSpuPacket(sector.data(), 2048, 0).data.empty()) << "not private stream 1";
}

}  // namespace
