/*
 * Saves pictures through TFastDIB's stream, file and clipboard paths and checks the bytes with
 * independent decoders, then feeds encoded pictures to its loaders. Sample fills a DIB with
 * repeatable noise, and IsPng, IsBmp and Le32 inspect what a writer made of it before pixels are
 * compared. Lossless formats are compared exactly, JPEG within a small tolerance. DIB pixels are
 * 32-bit values with blue in the low byte, so libpng's R, G, B, A bytes are reassembled before a
 * comparison.
 */
#include "foundation/graphics/FastDIB.h"
#include "foundation/graphics/FastPNG.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <random>

namespace {

// The fixed seed makes two calls with the same size give the same picture. The fourth byte is
// forced to 0xFF, so a test can tell whether a format keeps or drops it.
void Sample(TFastDIB& dib, int w, int h) {
  dib.SetSize(w, h);
  std::mt19937 rng(2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, rng() | 0xFF000000u);
}

// The bytes are widened before the shift, because a byte of 0x80 or more shifted by 24 as an int
// would reach the sign bit. The caller must know that at + 3 is inside the vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
}

bool IsPng(const std::vector<std::uint8_t>& b) { return b.size() > 8 && b[0] == 137 && b[1] == 'P'; }
bool IsBmp(const std::vector<std::uint8_t>& b) { return b.size() > 2 && b[0] == 'B' && b[1] == 'M'; }

std::vector<std::uint8_t> ReadFile(const QString& name) {
  QFile f(name);
  f.open(QIODevice::ReadOnly);
  QByteArray a = f.readAll();
  return std::vector<std::uint8_t>(a.begin(), a.end());
}

}  // namespace

TEST(FastDIBSave, BmpLayoutReadsBackInQt) {
  TFastDIB dib;
  Sample(dib, 5, 3);
  TestMemStream out;
  dib.SaveToStream(out);
  const auto& b = out.Bytes();
  // 120 bits of pixels plus 31 is 151, which holds 4 whole 32-bit words, so 15 colour bytes are
  // padded to 16.
  const std::uint32_t stride = 16;  // ((5 * 24 + 31) / 32) * 4
  // 54 is a 14-byte file header plus a 40-byte info header. This has to be an ASSERT, since the
  // field reads below index the vector unchecked.
  ASSERT_EQ(b.size(), 54u + stride * 3);
  EXPECT_TRUE(IsBmp(b));
  EXPECT_EQ(Le32(b, 2), 54u + stride * 3);
  EXPECT_EQ(Le32(b, 6), 0u);
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 5u);
  EXPECT_EQ(Le32(b, 22), 3u);
  // Two 16-bit fields read as one: the plane count 1 in the low half, 24 bits per pixel in the
  // high half.
  EXPECT_EQ(Le32(b, 26), 1u | (24u << 16));
  EXPECT_EQ(Le32(b, 30), 0u);
  EXPECT_EQ(Le32(b, 34), stride * 3);
  QImage back = QImage::fromData(b.data(), int(b.size()), "BMP");
  ASSERT_EQ(back.size(), QSize(5, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y) & ColourKeyMask, dib.GetPixel(x, y) & ColourKeyMask);

  WORD format = 0;
  QByteArray clip;
  dib.SaveToClipboardFormat(format, clip);
  EXPECT_EQ(format, 8);
  // The clipboard form is the same picture without the 14-byte file header, so it starts at the
  // info header.
  EXPECT_EQ(std::vector<std::uint8_t>(clip.begin(), clip.end()), std::vector<std::uint8_t>(b.begin() + 14, b.end()));

  TFastDIB empty;
  TestMemStream none;
  empty.SaveToStream(none);
  EXPECT_TRUE(none.Bytes().empty());
}

TEST(FastDIBSave, EncoderChoice) {
  TFastDIB dib;
  Sample(dib, 6, 4);
  struct Case { const char* extension; bool png; };
  // The extension is matched with its case: ".PNG" selects the PNG encoder, while ".png" falls
  // back to BMP, as an empty extension does.
  for (const Case& c : {Case{".PNG", true}, Case{".png", false}, Case{".BMP", false}, Case{"", false}}) {
    TestMemStream out;
    dib.SaveToStreamAs(out, c.extension);
    EXPECT_EQ(IsPng(out.Bytes()), c.png) << c.extension;
    EXPECT_EQ(IsBmp(out.Bytes()), !c.png) << c.extension;
  }
  // The system here has no TIFF writer: a BMP is written instead.
  if (!QImageWriter::supportedMimeTypes().contains("image/tiff")) {
    TestMemStream out;
    dib.SaveToStreamAs(out, ".TIF");
    EXPECT_TRUE(IsBmp(out.Bytes()));
  }
}

TEST(FastDIBSave, PngAndJpegFilesReadBack) {
  QTemporaryDir dir;
  TFastDIB dib;
  Sample(dib, 9, 7);
  // Through SaveToFile a lower-case extension does produce a PNG, unlike the same text given to
  // SaveToStreamAs.
  const QString pngName = dir.filePath("x.png");
  dib.SaveToFile(pngName);
  const RgbaPicture back = DecodeWithLibpng(ReadFile(pngName));
  ASSERT_EQ(back.width, 9);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const std::uint8_t* p = &back.rgba[std::size_t(y * 9 + x) * 4];
      EXPECT_EQ(std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16,
                dib.GetPixel(x, y) & ColourKeyMask);
    }

  // JPEG: a flat picture survives closely; the quality setting changes the size.
  TFastDIB flat;
  flat.SetSize(32, 16);
  flat.FillRect(0, 0, 32, 16, 0x00336699);
  const QString jpgName = dir.filePath("x.jpg");
  flat.SaveToFile(jpgName);
  QImage jpeg(jpgName, "JPG");
  ASSERT_EQ(jpeg.size(), QSize(32, 16));
  EXPECT_NEAR(qRed(jpeg.pixel(5, 5)), 0x33, 3);
  EXPECT_NEAR(qBlue(jpeg.pixel(5, 5)), 0x99, 3);

  TFastDIB noisy;
  // Noise compresses badly, so the quality setting has a large effect on the size.
  Sample(noisy, 64, 64);
  TestMemStream high, low;
  noisy.SaveToStreamAs(high, ".JPG");
  noisy.SetQuality(10);
  noisy.SaveToStreamAs(low, ".JPG");
  EXPECT_LT(low.Bytes().size(), high.Bytes().size() / 2);

  const QString bmpName = dir.filePath("x.bmp");
  dib.SaveToFile(bmpName);
  EXPECT_TRUE(IsBmp(ReadFile(bmpName)));
  TFastDIB loaded;
  loaded.LoadFromFile(bmpName);
  ASSERT_EQ(loaded.Width(), 9);
  // The 24-bit file has no fourth byte, so it comes back as 0. Comparing the pixel arrays directly
  // also shows that the file's bottom-up rows were put back in order.
  for (int i = 0; i < 9 * 7; ++i) EXPECT_EQ(loaded.PBits()[i], dib.PBits()[i] & ColourKeyMask);
  TFastPNG png;
  png.LoadFromFile(pngName);
  ASSERT_NE(png.Header(), nullptr);
  EXPECT_EQ(png.Header()->IHDRData.Width, 9u);
  EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.bmp")), EFOpenError);
}

TEST(FastDIBLoad, JpegPngAndOtherFormats) {
  QImage picture(21, 13, QImage::Format_RGB32);
  picture.fill(QColor(200, 100, 50));
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG", 95));
  }
  ASSERT_EQ(jpeg.mid(6, 4), "JFIF");
  TFastDIB dib;
  TestMemStream js(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
  dib.LoadFromStream(js);
  ASSERT_EQ(dib.Width(), 21);
  ASSERT_EQ(dib.Height(), 13);
  EXPECT_NEAR(int((dib.GetPixel(3, 3) >> 16) & 0xFF), 200, 3);
  EXPECT_EQ(dib.GetPixel(3, 3) >> 24, 0u);
  EXPECT_TRUE(dib.HasDC());
  // A damaged JPEG gives a picture or nothing, never a crash.
  for (qsizetype n : {qsizetype(20), jpeg.size() / 2}) {
    TestMemStream cut(std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + n));
    TFastDIB d;
    EXPECT_NO_THROW(d.LoadFromStream(cut));
  }

  // PNG: RGBA keeps its alpha in the fourth byte and the alpha map; palette pictures get 0 there.
  const auto rgba = WritePng(PngRecipe{5, 4, 6, 8});
  const RgbaPicture oracle = DecodeWithLibpng(rgba);
  TestMemStream ps(rgba);
  dib.LoadFromStream(ps);
  ASSERT_EQ(dib.Width(), 5);
  EXPECT_EQ(dib.GetPixel(0, 0), std::uint32_t(oracle.rgba[2]) | std::uint32_t(oracle.rgba[1]) << 8 |
                                    std::uint32_t(oracle.rgba[0]) << 16 | std::uint32_t(oracle.rgba[3]) << 24);
  ASSERT_TRUE(dib.HasAlpha());
  const auto palette = WritePng(PngRecipe{5, 4, 3, 4});
  const RgbaPicture pOracle = DecodeWithLibpng(palette);
  TFastDIB pal;
  TestMemStream pp(palette);
  pal.LoadFromStream(pp);
  // This is the last pixel: (3 * 5 + 4) * 4 = 76 is the offset of its red byte.
  EXPECT_EQ(pal.GetPixel(4, 3), std::uint32_t(pOracle.rgba[78]) | std::uint32_t(pOracle.rgba[77]) << 8 |
                                    std::uint32_t(pOracle.rgba[76]) << 16);
  EXPECT_FALSE(pal.HasAlpha());
  const auto greyAlpha = WritePng(PngRecipe{3, 3, 4, 8});
  TestMemStream gs(greyAlpha);
  // Loading over the palette picture shows that the alpha map appears with the new picture. For
  // grey with alpha, the alpha is in the map only and the fourth byte stays 0.
  pal.LoadFromStream(gs);
  EXPECT_TRUE(pal.HasAlpha());
  EXPECT_EQ(pal.GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pal.AlphaMap()[0], DecodeWithLibpng(greyAlpha).rgba[3]);

  // Anything else goes to the general image readers (here a PPM).
  QByteArray ppm;
  {
    QBuffer buffer(&ppm);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PPM"));
  }
  TestMemStream os(std::vector<std::uint8_t>(ppm.begin(), ppm.end()));
  TFastDIB other;
  other.LoadFromStream(os);
  ASSERT_EQ(other.Width(), 21);
  // PPM is lossless, so the colour is exact: 200, 100, 50 is 0xC8, 0x64, 0x32.
  EXPECT_EQ(other.GetPixel(1, 1) & ColourKeyMask, 0xC86432u);
}
