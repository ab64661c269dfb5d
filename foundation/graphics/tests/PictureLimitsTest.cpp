// A picture larger than any screen needs is refused from its header, in every format the
// readers take, before its pixels are allocated; the longest side allowed still loads.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include "foundation/graphics/FastDIB.h"
#include "foundation/graphics/tests/TestSupport.h"

namespace {

// Encodes a one-colour picture in memory with Qt's own writer. A failed save is recorded as a test
// failure but does not stop the test, so the caller still gets whatever bytes were written.
std::vector<std::uint8_t> encoded(int width, int height, const char* format) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, format));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void putLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
// Most significant byte first: 0x0102 in two bytes is stored as 01 02. Bits above the given byte
// count are dropped.
void putBe(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * (bytes - 1 - i)));
}

// A small picture whose header is made to claim width x height.
std::vector<std::uint8_t> claiming(const char* format, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> b = encoded(8, 8, format);
  const std::string kind = format;
  if (kind == "BMP") {
    // A BMP keeps its width at offset 18 and its height at 22, after the 14-byte file header and
    // the 4-byte size of the info header.
    putLe32(b, 18, width);
    putLe32(b, 22, height);
  } else if (kind == "PNG") {
    std::vector<PngChunk> chunks = SplitPng(b);
    // The first chunk is IHDR, whose data begins with width and height. JoinPng computes a new
    // CRC, so the altered header is not rejected for its checksum instead of its size.
    putBe(chunks[0].data, 0, width, 4);
    putBe(chunks[0].data, 4, height, 4);
    b = JoinPng(chunks);
  } else if (kind == "JPG") {
    // Looks for the baseline or progressive frame header, starting after the two-byte start
    // marker. Marker, length and precision take five bytes, so height sits at i + 5 and width at i
    // + 7. Both are 16-bit fields, so the claimed sides must stay below 65536.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
      if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
        putBe(b, i + 5, height, 2);
        putBe(b, i + 7, width, 2);
        break;
      }
  } else {
    // The PPM header is plain text and is written directly; 64 zero bytes stand where far more
    // pixels are claimed.
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    b.assign(header.begin(), header.end());
    b.resize(b.size() + 64, 0);
  }
  return b;
}

TEST(PictureLimits, APictureLargerThanAScreenNeedsIsRefusedFromItsHeader) {
  for (const char* format : {"BMP", "PNG", "JPG", "PPM"}) {
    SCOPED_TRACE(format);
    const auto load = [](const std::vector<std::uint8_t>& bytes, TFastDIB& dib) {
      TestMemStream stream(bytes);
      dib.LoadFromStream(stream);
    };
    TFastDIB wide;
    load(encoded(int(MaxPictureSide), 1, format), wide);
    EXPECT_EQ(wide.Width(), MaxPictureSide);
    EXPECT_EQ(wide.Height(), 1);
    // One side too long, the other side too long, then too many pixels in total. Dividing and
    // adding one row always passes the total: with a limit of 10 pixels and a side of 4, 10 / 4 +
    // 1 = 3 rows make 12.
    for (const auto& [w, h] : {std::pair{MaxPictureSide + 1, std::int64_t(1)}, std::pair{std::int64_t(1), MaxPictureSide + 1},
                              std::pair{MaxPictureSide, MaxPicturePixels / MaxPictureSide + 1}}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      TFastDIB dib;
      EXPECT_THROW(load(claiming(format, std::uint32_t(w), std::uint32_t(h)), dib), EPictureTooLarge);
      // The refusal must also leave the picture without a size or pixels.
      EXPECT_TRUE(dib.Empty());
    }
  }
}

}  // namespace
