// Saving a TFastDIB: BMP by our own code; PNG and JPEG through libpng and libjpeg; TIFF through Qt's
// writer when the system has one.
#include "foundation/graphics/FastDIB.h"
#include "platform/vcl/HandleStream.h"
#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <jpeglib.h>
#include <png.h>

namespace {

void PutLe16(QByteArray& out, std::uint32_t v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
void PutLe32(QByteArray& out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

void WriteAll(TStream& stream, const QByteArray& bytes) {
  stream.WriteBuffer(bytes.constData(), std::int32_t(bytes.size()));
}

// Top-down rows of R, G, B bytes: what both encoders take.
std::vector<std::uint8_t> RgbRows(const TFastDIB& dib) {
  // Packed without row padding, so row y starts at y * width * 3; both encoders below index rows
  // that way. The pixel's fourth byte is left out.
  std::vector<std::uint8_t> rgb(std::size_t(dib.Width()) * std::size_t(dib.Height()) * 3);
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < dib.Height(); ++y) {
    const std::uint32_t* row = dib.GetScanLineReadOnly(y);
    for (int x = 0; x < dib.Width(); ++x) {
      *out++ = std::uint8_t(row[x] >> 16);
      *out++ = std::uint8_t(row[x] >> 8);
      *out++ = std::uint8_t(row[x]);
    }
  }
  return rgb;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
// Nothing is buffered, yet the callback is needed: given a null one, libpng may fall back to a
// flush that treats the I/O pointer as a FILE.
void PngFlush(png_structp) {}

QByteArray EncodePng(const TFastDIB& dib) {
  QByteArray out;
  std::vector<std::uint8_t> rgb = RgbRows(dib);
  std::vector<png_bytep> rows(std::size_t(dib.Height()));
  // These pointers lead into rgb, which must stay alive and unresized until png_write_image is
  // done.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * std::size_t(dib.Width()) * 3;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here. The containers are built before this point, so the
  // jump does not pass over their constructors or destructors.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(dib.Width()), png_uint_32(dib.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct TJpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg's default handler ends the process; this one returns to EncodeJpeg's setjmp instead.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1); }

QByteArray EncodeJpeg(const TFastDIB& dib, int quality) {
  std::vector<std::uint8_t> rgb = RgbRows(dib);
  // With a null buffer and size 0, jpeg_mem_dest allocates with malloc and grows the block itself,
  // which is why std::free releases it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(dib.Width());
  info.image_height = JDIMENSION(dib.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = rgb.data() + std::size_t(info.next_scanline) * std::size_t(dib.Width()) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // Must come after jpeg_finish_compress, which writes out the last data and sets buffer and size.
  // The bytes are copied, so the block can then be freed.
  QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

QString EncoderForExtension(const QString& extension) {
  // Extensions must arrive in upper case with the dot. Any other, such as .GIF, gives an empty
  // string, and SaveToStreamAs then writes a BMP.
  if (extension == QLatin1String(".PNG")) return QStringLiteral("image/png");
  if (extension == QLatin1String(".JPG")) return QStringLiteral("image/jpeg");
  if (extension == QLatin1String(".TIF")) return QStringLiteral("image/tiff");
  return {};
}

}  // namespace

QByteArray TFastDIB::EncodeBmp24() {
  if (Empty()) return {};
  AttachDC();
  const std::uint32_t stride = std::uint32_t(DibStride(FWidth, 24));
  const std::uint32_t imageSize = stride * std::uint32_t(FHeight);
  QByteArray out;
  out.reserve(qsizetype(54 + imageSize));
  out.append("BM");
  PutLe32(out, 14 + 40 + imageSize);
  PutLe32(out, 0);
  PutLe32(out, 54);
  PutLe32(out, 40);
  PutLe32(out, std::uint32_t(FWidth));
  // A positive height declares bottom-up rows, which the loop below must match by starting with
  // the last scan line.
  PutLe32(out, std::uint32_t(FHeight));
  PutLe16(out, 1);
  PutLe16(out, 24);
  PutLe32(out, BI_RGB);
  PutLe32(out, imageSize);
  // The two resolution fields and the two colour counts, all left at 0.
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);
  // Reused for every row; only the first 3 * FWidth bytes are overwritten, so the padding stays 0.
  // A width of 5 uses 15 of 16 bytes.
  std::vector<char> row(stride, 0);
  for (int y = FHeight - 1; y >= 0; --y) {
    const std::uint32_t* src = GetScanLineReadOnly(y);
    for (int x = 0; x < FWidth; ++x) {
      row[std::size_t(3 * x)] = char(src[x]);
      row[std::size_t(3 * x + 1)] = char(src[x] >> 8);
      row[std::size_t(3 * x + 2)] = char(src[x] >> 16);
    }
    out.append(row.data(), qsizetype(stride));
  }
  return out;
}

void TFastDIB::SaveToStream(TStream& stream) {
  const QByteArray bytes = EncodeBmp24();
  if (!bytes.isEmpty()) WriteAll(stream, bytes);
}

bool TFastDIB::SaveWithEncoder(TStream& stream, const QString& mimeType) {
  if (Empty()) return true;
  QByteArray bytes;
  if (mimeType == QLatin1String("image/png")) {
    bytes = EncodePng(*this);
  } else if (mimeType == QLatin1String("image/jpeg")) {
    bytes = EncodeJpeg(*this, FQuality);
  } else {
    // Tested before anything is written, so that false leaves the stream untouched and
    // SaveToStreamAs can write a BMP into it.
    if (!QImageWriter::supportedMimeTypes().contains(mimeType.toLatin1())) return false;
    // Wraps the DIB's own pixels without copying them; Format_RGB32 makes Qt ignore the fourth
    // byte.
    QImage picture = QImage(reinterpret_cast<const uchar*>(FPBits), FWidth, FHeight, qsizetype(FWidth) * 4,
                            QImage::Format_RGB32);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.write(picture);
  }
  if (!bytes.isEmpty()) WriteAll(stream, bytes);
  return true;
}

void TFastDIB::SaveToStreamAs(TStream& stream, const QString& extension) {
  const QString mime = EncoderForExtension(extension);
  if (mime.isEmpty() || !SaveWithEncoder(stream, mime)) SaveToStream(stream);
}

void TFastDIB::SaveToFile(const QString& fileName) {
  TFileStream stream(fileName, fmCreate);
  // The last four characters serve as the extension, so picture.png gives .PNG.
  SaveToStreamAs(stream, fileName.right(4).toUpper());
}

void TFastDIB::SaveToClipboardFormat(WORD& format, QByteArray& data) {
  format = 8;
  // Drops the 14-byte file header, leaving the info header first. An empty picture gives empty
  // data although format is still set.
  data = EncodeBmp24().mid(14);
}
