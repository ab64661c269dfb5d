// Loading a TFastDIB: BMP by our own code, JPEG (JFIF) through libjpeg, PNG through TFastPNG, and any
// other format Qt's image readers know.
#include "foundation/graphics/FastDIB.h"
#include "foundation/graphics/FastPNG.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/ResourceStream.h"
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>
#include <jpeglib.h>

namespace {

[[noreturn]] void RaiseDIBInvalid() { throw EInvalidGraphic(QStringLiteral("DIB is invalid")); }

// 512 MiB stays below the signed 32-bit limit, so a size that passed this cap can be cast to
// std::int32_t for Read without overflowing.
constexpr std::int64_t MaxWholeStream = std::int64_t(512) << 20;

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The stream from `start` to its end, when that is of a size we are willing to hold.
QByteArray ReadWholeStream(TStream& stream, std::int64_t start) {
  stream.SetPosition(start);
  const std::int64_t size = stream.GetSize() - start;
  if (size <= 0 || size > MaxWholeStream) return {};
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  const std::int32_t got = stream.Read(data.data(), std::int32_t(size));
  data.truncate(std::max(got, 0));
  return data;
}

void SkipBytes(TStream& stream, std::int64_t count) {
  std::uint8_t buffer[4096];
  while (count > 0) {
    std::int32_t got = stream.Read(buffer, std::int32_t(std::min<std::int64_t>(count, sizeof buffer)));
    if (got <= 0) return;
    count -= got;
  }
}

std::uint32_t QuadToPixel(const RGBQUAD& q) {
  return std::uint32_t(q.rgbBlue) | (std::uint32_t(q.rgbGreen) << 8) | (std::uint32_t(q.rgbRed) << 16);
}

// Copies 1, 4 or 8-bit palette rows onto the bitmap the way a GDI blit does (fourth byte 0).
void BlitIndexed(TFastDIB& dib, const std::uint8_t* bits, int bitCount, std::size_t stride, bool bottomUp,
                 const RGBQUAD* table) {
  const int w = dib.Width(), h = dib.Height();
  for (int y = 0; y < h; ++y) {
    // The destination is filled from its top row down; a bottom-up source is read in reverse, so
    // with h = 3 the first scan line comes from source row 2.
    const std::uint8_t* row = bits + std::size_t(bottomUp ? h - 1 - y : y) * stride;
    std::uint32_t* dst = dib.GetScanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint8_t index;
      // The leftmost pixel sits in the highest bits of a byte: at 1 bit, x = 10 reads byte 1
      // shifted right by 5; at 4 bits, an even x takes the high nibble.
      if (bitCount == 1) index = (row[x >> 3] >> (7 - (x & 7))) & 1;
      else if (bitCount == 4) index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      else index = row[x];
      dst[x] = QuadToPixel(table[index]);
    }
  }
}

// Splits a mask into position and width so that a channel of any width can be brought to 8 bits.
// It expects the set bits to be contiguous: 0x03E0 gives shift 5 and bits 5.
struct TChannelMask {
  std::uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit TChannelMask(std::uint32_t m) : mask(m) {
    // Without this return a zero mask would keep the first loop searching for a set bit that does
    // not exist.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  std::uint32_t Extract(std::uint32_t pixel) const {
    if (!mask) return 0;
    std::uint32_t v = (pixel & mask) >> shift;
    // Wide channels lose their low bits and narrow ones are shifted up with zeros below, so a full
    // 5-bit value of 31 becomes 248.
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
  }
};

void BlitMasked16(TFastDIB& dib, const std::uint8_t* bits, std::size_t stride, bool bottomUp, const std::uint32_t* masks) {
  const TChannelMask red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int y = 0; y < dib.Height(); ++y) {
    const std::uint8_t* row = bits + std::size_t(bottomUp ? dib.Height() - 1 - y : y) * stride;
    std::uint32_t* dst = dib.GetScanLine(y);
    for (int x = 0; x < dib.Width(); ++x) {
      const std::uint32_t p = Le16(row + 2 * x);
      dst[x] = blue.Extract(p) | (green.Extract(p) << 8) | (red.Extract(p) << 16);
    }
  }
}

// Run-length data (8-bit or 4-bit) into one index byte per pixel, first row = the file's first row.
std::vector<std::uint8_t> DecodeRle(const std::uint8_t* data, std::size_t n, int width, int height, bool rle4) {
  // Starting from zeros means that pixels a delta jumps over, or that the data ends before
  // reaching, show palette entry 0.
  std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height), 0);
  std::int64_t x = 0, y = 0;
  auto put = [&](std::uint8_t v) {
    // Pixels outside the picture are dropped but x still advances, so an overlong run does not
    // wrap into the next row; y changes just at an end-of-line or delta code.
    if (x >= 0 && x < width && y >= 0 && y < height) out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
    ++x;
  };
  std::size_t i = 0;
  while (i + 1 < n && y < height) {
    const std::uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // In 4-bit data the value byte holds two indices used in turn: count 5 with value 0x12 gives
      // 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(rle4 ? ((k & 1) ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= n) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      const std::size_t bytes = rle4 ? (value + 1u) / 2u : value;
      for (int k = 0; k < value; ++k) {
        const std::size_t at = i + (rle4 ? std::size_t(k) / 2 : std::size_t(k));
        if (at >= n) break;
        put(rle4 ? ((k & 1) ? data[at] & 15 : data[at] >> 4) : data[at]);
      }
      // Literal data is padded to an even length: five 4-bit pixels fill 3 bytes, and i moves on
      // by 4. When the data was cut short, this carries i past n, which ends the outer loop.
      i += (bytes + 1) & ~std::size_t(1);
    }
  }
  return out;
}

}  // namespace

void TFastDIB::MakeWithDC(std::int32_t width, std::int32_t height) {
  Clear();
  // FUsingDC is raised just for the SetSize call and then returns to the caller's setting; FDC is
  // marked only if pixels exist afterwards.
  const bool usingDC = FUsingDC;
  FUsingDC = true;
  SetSize(width, height);
  FUsingDC = usingDC;
  if (FPBits) FDC = true;
}

void TFastDIB::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(stream);
}

namespace {
std::uint32_t le32at(const QByteArray& b, int at) {
  if (at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16at(const QByteArray& b, int at) {
  if (at + 2 > b.size()) return 0;
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
  return std::uint16_t(p[0] | p[1] << 8);
}

// A bitmap resource is a BMP without its file header: put one in front, with the pixel offset
// computed from the info header and the palette that follows it.
QByteArray withFileHeader(const QByteArray& dib) {
  if (dib.startsWith("BM")) return dib;
  const std::uint32_t headerSize = le32at(dib, 0);
  std::uint32_t tableBytes = 0;
  if (headerSize == 12) {
    const std::uint16_t bits = le16at(dib, 10);
    tableBytes = bits <= 8 ? (1u << bits) * 3 : 0;
  } else if (headerSize >= 40 && headerSize <= 124) {
    const std::uint16_t bits = le16at(dib, 14);
    const std::uint32_t compression = le32at(dib, 16);
    const std::uint32_t used = le32at(dib, 32);
    // Colour counts are capped at 256 as in LoadBmp, so the offset computed here agrees with the
    // bytes LoadBmp consumes. A 4-bit picture with a count of 0 has 16 entries, 64 bytes, and
    // after a 40-byte header its pixels start at 14 + 40 + 64 = 118.
    const std::uint32_t colours = used ? std::min<std::uint32_t>(used, 256) : bits <= 8 ? (1u << bits) : 0;
    tableBytes = colours * 4 + (headerSize == 40 && compression == 3 ? 12 : 0);
  }
  const std::uint32_t size = 14 + std::uint32_t(dib.size());
  const std::uint32_t offset = std::min<std::uint32_t>(14 + headerSize + tableBytes, size);
  QByteArray out("BM", 2);
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  put32(size);
  put32(0);
  put32(offset);
  return out + dib;
}
}  // namespace

void TFastDIB::LoadFromResourceName(HINSTANCE instance, const QString& name) {
  TResourceStream resource(instance, name, RT_BITMAP);
  QByteArray dib(std::int64_t(resource.GetSize()), Qt::Uninitialized);
  resource.ReadBuffer(dib.data(), std::int32_t(dib.size()));
  const QByteArray bmp = withFileHeader(dib);
  TPointerStream stream(bmp.constData(), bmp.size());
  LoadFromStream(stream);
}

void TFastDIB::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.GetPosition();
  std::uint8_t fileHeader[14];
  const std::int32_t got = stream.Read(fileHeader, 14);
  // An exhausted stream leaves the present picture untouched, while 1 to 13 bytes count as a
  // damaged file and raise.
  if (got <= 0) return;
  if (got < 14) RaiseDIBInvalid();
  if (fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    LoadBmp(stream, fileHeader);
    FTransparentColor = Empty() ? FTransparentColor : FPBits[0];
    return;
  }
  // In a JFIF file the identifier follows the start marker, the segment marker and a 2-byte
  // length, so it sits 6 bytes in. A JPEG without it goes on to the branches below and ends up
  // with Qt's readers.
  if (std::memcmp(fileHeader + 6, "JFIF", 4) == 0) {
    LoadJpeg(ReadWholeStream(stream, start));
    return;
  }
  // Clearing first makes Empty() below a reliable sign that LoadPng produced nothing. Data without
  // a PNG signature returns quietly and goes to Qt, whereas an exception from LoadPng ends the
  // whole load.
  Clear();
  stream.SetPosition(start);
  LoadPng(stream);
  if (Empty()) LoadOther(ReadWholeStream(stream, start));
}

void TFastDIB::LoadBmp(TStream& stream, const std::uint8_t* fileHeader) {
  std::uint8_t info[124] = {};
  const std::int32_t got = stream.Read(info, 4);
  if (got == 0) return;
  if (got < 4) RaiseDIBInvalid();
  const std::uint32_t headerSize = Le32(info);
  // Besides the 12- and 40-byte headers, the later 52/56/108/124-byte ones keep the 40-byte layout first.
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    RaiseDIBInvalid();
  stream.ReadBuffer(info + 4, std::int32_t(headerSize - 4));
  // Counts the bytes from the start of the file header, the same origin as the pixel offset stored
  // there; each later read of masks or palette has to add to it.
  std::int64_t consumed = 14 + headerSize;

  std::int64_t width, height;
  int bitCount;
  std::uint32_t compression = BI_RGB, colorsUsed = 0, imageSize = 0;
  int entrySize = 4;
  if (headerSize == 12) {
    width = Le16(info + 4);
    height = std::int16_t(Le16(info + 6));
    bitCount = Le16(info + 10);
    entrySize = 3;
  } else {
    width = std::int32_t(Le32(info + 4));
    height = std::int32_t(Le32(info + 8));
    bitCount = Le16(info + 14);
    compression = Le32(info + 16);
    imageSize = Le32(info + 20);
    colorsUsed = Le32(info + 32);
  }
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (compression == BI_BITFIELDS) {
    if (headerSize == 40) {
      std::uint8_t m[12];
      stream.ReadBuffer(m, 12);
      consumed += 12;
      for (int i = 0; i < 3; ++i) masks[i] = Le32(m + 4 * i);
    } else {
      for (int i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
    }
  }
  const bool validDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                          bitCount == 32;
  const bool validCompression = compression == BI_RGB || (compression == BI_RLE8 && bitCount == 8) ||
                                (compression == BI_RLE4 && bitCount == 4) ||
                                (compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32));
  const bool topDown = height < 0;
  // A negative height marks rows stored top-down. Both values are 64-bit, so negating the lowest
  // 32-bit height does not overflow.
  const std::int64_t rows = topDown ? -height : height;
  if (!validDepth || !validCompression || width <= 0 || rows <= 0) RaiseDIBInvalid();
  if (!PictureSizeAllowed(width, rows)) RaisePictureTooLarge(width, rows);

  RGBQUAD palette[256] = {};
  // A stated colour count is honoured at every depth, since even a 24-bit file may carry a palette
  // that must be read past to reach the pixels.
  std::uint32_t entries = colorsUsed ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0u);
  const std::uint32_t toRead = std::min<std::uint32_t>(entries, 256);
  for (std::uint32_t i = 0; i < toRead; ++i) {
    std::uint8_t e[4];
    stream.ReadBuffer(e, entrySize);
    palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  consumed += std::int64_t(toRead) * entrySize;
  // Honour the file's pixel offset when it lies beyond the palette (gaps, colour counts above 256).
  const std::int64_t dataOffset = Le32(fileHeader + 10);
  // For 300 colours after a 40-byte header, 256 are read and consumed is 1078; an offset of 1254
  // then skips the other 176 bytes. A smaller offset is ignored and pixels are read from the
  // current position.
  if (dataOffset > consumed) SkipBytes(stream, dataOffset - consumed);

  const int w = int(width), h = int(rows);
  const std::size_t stride = std::size_t(DibStride(width, bitCount));
  if (bitCount == 32 || bitCount == 24) {
    SetSize(w, h);
    FAlphaMap.reset();  // a same-sized earlier picture must not lend its alpha
    std::vector<std::uint8_t> row(stride);
    for (int i = 0; i < h; ++i) {
      stream.ReadBuffer(row.data(), std::int32_t(stride));
      std::uint32_t* dst = GetScanLine(topDown ? i : h - 1 - i);
      if (bitCount == 32) {
        std::memcpy(dst, row.data(), std::size_t(w) * 4);
      } else {
        for (int x = 0; x < w; ++x)
          dst[x] = std::uint32_t(row[3 * x]) | (std::uint32_t(row[3 * x + 1]) << 8) | (std::uint32_t(row[3 * x + 2]) << 16);
      }
    }
    if (bitCount == 32) {
      std::uint8_t* alpha = EnsureAlphaMap();
      for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) alpha[i] = std::uint8_t(FPBits[i] >> 24);
    }
    return;
  }

  MakeWithDC(w, h);
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    // The run-length byte count comes from the file: never trust it beyond what the stream holds.
    const std::int64_t left = std::max<std::int64_t>(0, stream.GetSize() - stream.GetPosition());
    const std::int64_t count = imageSize ? std::min<std::int64_t>(imageSize, left) : left;
    std::vector<std::uint8_t> data(std::size_t(std::min<std::int64_t>(count, MaxWholeStream)));
    data.resize(std::size_t(std::max(0, stream.Read(data.data(), std::int32_t(data.size())))));
    const auto indices = DecodeRle(data.data(), data.size(), w, h, compression == BI_RLE4);
    // The decoder has already unpacked 4-bit data, so both kinds are drawn as 8-bit rows of
    // exactly w bytes without padding.
    BlitIndexed(*this, indices.data(), 8, std::size_t(w), !topDown, palette);
  } else {
    std::vector<std::uint8_t> bits(stride * std::size_t(h));
    stream.ReadBuffer(bits.data(), std::int32_t(bits.size()));
    if (bitCount == 16) BlitMasked16(*this, bits.data(), stride, !topDown, masks);
    else BlitIndexed(*this, bits.data(), bitCount, stride, !topDown, palette);
  }
  ReleaseDCIfUnused();
}

void TFastDIB::LoadPng(TStream& stream) {
  TFastPNG png;
  png.LoadFromStream(stream);
  TChunkIHDR* header = png.Header();
  // No usable header means either data that is not PNG or a header whose buffers were never
  // allocated; the DIB stays empty and LoadFromStream tries Qt next. A picture cut off in its
  // pixel data passes, showing the rows decoded so far.
  if (!header || header->ImageData.empty()) return;
  const int w = int(header->IHDRData.Width), h = int(header->IHDRData.Height);
  const std::uint8_t colorType = header->IHDRData.ColorType;
  const std::size_t stride = std::size_t(header->BytesPerRow);
  if (colorType == 2 || colorType == 6) {
    SetSize(w, h);
    const bool alpha = colorType == 6;
    for (int y = 0; y < h; ++y) {
      // TFastPNG keeps colour rows bottom-up and alpha rows top-down, hence the different row
      // indices on this line and the next.
      const std::uint8_t* row = header->ImageData.data() + std::size_t(h - 1 - y) * stride;
      const std::uint8_t* a = alpha ? header->ImageAlpha.data() + std::size_t(y) * std::size_t(w) : nullptr;
      std::uint32_t* dst = GetScanLine(y);
      for (int x = 0; x < w; ++x)
        dst[x] = std::uint32_t(row[3 * x]) | (std::uint32_t(row[3 * x + 1]) << 8) |
                 (std::uint32_t(row[3 * x + 2]) << 16) | (std::uint32_t(a ? a[x] : 255) << 24);
    }
    if (alpha) std::memcpy(EnsureAlphaMap(), header->ImageAlpha.data(), header->ImageAlpha.size());
    return;
  }
  MakeWithDC(w, h);
  BlitIndexed(*this, header->ImageData.data(), header->BitsPerPixel(), stride, true, header->BitmapInfo.bmiColors);
  if (colorType == 4) std::memcpy(EnsureAlphaMap(), header->ImageAlpha.data(), header->ImageAlpha.size());
  ReleaseDCIfUnused();
}

namespace {

// mgr must stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts that
// to the whole struct to find jump.
struct TJpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1); }
void JpegNoMessage(j_common_ptr) {}

}  // namespace

void TFastDIB::LoadJpeg(const QByteArray& data) {
  if (data.isEmpty()) return;
  // Zeroed so that jpeg_destroy_decompress can be called even if the error strikes while the
  // decompressor is being created.
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegErrorExit;
  error.mgr.output_message = JpegNoMessage;
  // Has to be armed before the first libjpeg call that can fail. A fatal decoding error comes back
  // here, and Clear drops rows already drawn, so the result is an empty picture, not an exception.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    Clear();
    return;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (!PictureSizeAllowed(info.image_width, info.image_height)) {
    const std::int64_t width = info.image_width, height = info.image_height;
    jpeg_destroy_decompress(&info);
    RaisePictureTooLarge(width, height);
  }
  // A libjpeg-turbo colour space with 4 bytes per pixel, blue first, which lets scan lines be
  // decoded straight into the DIB. It has to be set after jpeg_read_header, which chooses a
  // default, and before jpeg_start_decompress.
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  MakeWithDC(int(info.output_width), int(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(GetScanLine(int(info.output_scanline)));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Drawn pictures leave the fourth byte 0, as a GDI blit does.
  for (std::size_t i = 0; i < std::size_t(FWidth) * std::size_t(FHeight); ++i) FPBits[i] &= 0x00FFFFFF;
}

void TFastDIB::LoadOther(const QByteArray& data) {
  if (data.isEmpty()) return;
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Asks for the size before decoding so that an oversize picture is refused early; a format whose
  // reader cannot tell reports an invalid size and skips this test.
  const QSize size = reader.size();
  if (size.width() > 0 && size.height() > 0 && !PictureSizeAllowed(size.width(), size.height()))
    RaisePictureTooLarge(size.width(), size.height());
  QImage picture = reader.read();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  // ARGB32 holds each pixel as the same 32-bit value as the DIB, blue lowest, so whole rows can be
  // copied; the alpha ends up in the pixel's top byte.
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  MakeWithDC(picture.width(), picture.height());
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(GetScanLine(y), picture.constScanLine(y), std::size_t(FWidth) * 4);
}
