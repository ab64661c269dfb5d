/*
 * Writes the visible picture of each video sample, either as raw bytes or as one checksum line.
 * Add has layoutOf turn the media type into a TPictureLayout, then rgbRows or planarRows walks the
 * sample and hands tightly packed rows to a sink, which writes or hashes them. Open has to succeed
 * first, and the Add calls share the file, the header flag and the failure flag under one lock.
 */
#include "tools/graphplay/FrameMd5.h"

#include <QCryptographicHash>
#include <cstdlib>
#include <vector>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VideoSampleLayout.h"
#include "video/picture/ColorConvert.h"

namespace {

struct TPictureLayout {
  TVideoSampleLayout sample;
  int width = 0, height = 0;  // the visible picture
  // 0 marks a planar sample, which planarRows passes on without conversion.
  std::uint32_t code = 0;     // the colour conversion's code of a packed layout
  bool bottomUp = false;
};

bool layoutOf(const AM_MEDIA_TYPE& mt, TPictureLayout& l) {
  const BITMAPINFOHEADER* bih = nullptr;
  const RECT* rc = nullptr;
  if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    bih = &vi->bmiHeader, rc = &vi->rcSource;
  } else if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    auto* vi = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
    bih = &vi->bmiHeader, rc = &vi->rcSource;
  } else {
    return false;
  }
  l.sample = VideoSampleLayoutOf(mt.subtype, bih->biWidth, std::abs(bih->biHeight), bih->biBitCount);
  const TVideoSampleKind kind = l.sample.kind;
  if (kind == TVideoSampleKind::None) return false;
  if (mt.subtype == MEDIASUBTYPE_YUY2) l.code = csYUY2;
  else if (mt.subtype == MEDIASUBTYPE_YVYU) l.code = csYVYU;
  else if (mt.subtype == MEDIASUBTYPE_UYVY) l.code = csUYVY;
  else if (mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_ARGB32) l.code = csBGRA32In;
  else if (mt.subtype == MEDIASUBTYPE_RGB24) l.code = csBGR24DIB;
  else if (kind != TVideoSampleKind::Planar420) return false;
  // A positive biHeight means rows stored from the bottom up, but for RGB only; the YUV kinds
  // count as top-down whatever the sign.
  l.bottomUp = kind == TVideoSampleKind::Rgb && bih->biHeight > 0;
  l.height = std::abs(bih->biHeight);
  // biWidth is the stored row and rcSource the part to show: with 736 and a rectangle 720 wide the
  // width is 720, while the stride still covers 736. An empty rectangle means the full row.
  l.width = rc->right > rc->left ? rc->right - rc->left : bih->biWidth;
  return l.width > 0 && l.width <= bih->biWidth;
}

// The picture as ffmpeg's rgb24, top row first.
template <class Emit>
void rgbRows(Emit&& sink, const BYTE* data, const TPictureLayout& l) {
  const int bpp = l.sample.bytesPerPixel;
  // One buffer serves all rows, so a sink has to use the bytes before it returns.
  QByteArray line(l.width * 3, Qt::Uninitialized);
  for (int r = 0; r < l.height; ++r) {
    // In a bottom-up picture of 4 rows, r = 0 reads stored row 3.
    const BYTE* src = data + std::ptrdiff_t(l.bottomUp ? l.height - 1 - r : r) * std::ptrdiff_t(l.sample.lumaStride);
    for (int c = 0; c < l.width; ++c) {
      // Memory holds blue, green, red; the order is turned round and a fourth byte, if present, is
      // dropped.
      line[3 * c] = char(src[c * bpp + 2]);
      line[3 * c + 1] = char(src[c * bpp + 1]);
      line[3 * c + 2] = char(src[c * bpp]);
    }
    sink(line.constData(), line.size());
  }
}

// Planes as ffmpeg's yuv420p: Y, U, V without stride padding, chroma (w + 1) / 2 x (h + 1) / 2.
template <class Emit>
void planeRows(Emit&& sink, const BYTE* y, const BYTE* u, const BYTE* v, std::size_t yStride, std::size_t cStride,
               int width, int height) {
  // A 5 x 3 picture gives three rows of 5, then two rows of 3 for each chroma plane: 15 + 6 + 6 =
  // 27 bytes.
  for (int r = 0; r < height; ++r) sink(reinterpret_cast<const char*>(y + r * yStride), width);
  for (const BYTE* plane : {u, v})
    for (int r = 0; r < (height + 1) / 2; ++r) sink(reinterpret_cast<const char*>(plane + r * cStride), (width + 1) / 2);
}

// A planar sample as it is; a packed one through the system's own conversion to 4:2:0.
template <class Emit>
void planarRows(Emit&& sink, const BYTE* data, const TPictureLayout& l) {
  const TVideoSampleLayout& s = l.sample;
  if (!l.code) {
    const BYTE* first = data + s.LumaBytes();
    const BYTE* second = first + s.ChromaPlaneBytes();
    planeRows(sink, data, s.vFirst ? second : first, s.vFirst ? first : second, s.lumaStride, s.chromaStride,
              l.width, l.height);
    return;
  }
  // The conversion's target gets an even stride: width 5 gives 6 for luma and 3 for chroma, and
  // planeRows then passes on only the 5 visible pixels of a row.
  const int stride = (l.width + 1) & ~1, chromaRows = (l.height + 1) / 2;
  std::vector<std::uint8_t> y(std::size_t(stride) * l.height), u(std::size_t(stride / 2) * chromaRows), v(u.size());
  TYV12Image picture;
  picture.y_plain = y.data(), picture.u_plain = u.data(), picture.v_plain = v.data();
  picture.Width = stride, picture.Height = l.height;
  ConvertToYV12(&picture, l.width, l.height, stride, data, s.rowPixels, l.code | (l.bottomUp ? csBottomUp : 0));
  planeRows(sink, y.data(), u.data(), v.data(), std::size_t(stride), std::size_t(stride / 2), l.width, l.height);
}

}  // namespace

bool TPictureWriter::Open(const QString& path) {
  if (path == QLatin1String("-")) {
    // FOwn stays false here, so the destructor flushes standard output and does not close it.
    FOut = stdout;
    return true;
  }
  FOut = std::fopen(path.toLocal8Bit().constData(), FRaw ? "wb" : "w");
  FOwn = FOut != nullptr;
  return FOut != nullptr;
}

TPictureWriter::~TPictureWriter() {
  if (FOwn) std::fclose(FOut);
  else if (FOut) std::fflush(FOut);
}

bool TPictureWriter::Add(IMediaSample* sample, const AM_MEDIA_TYPE& mt) {
  std::lock_guard g(FLock);
  if (!FOut || !mt.pbFormat) return false;
  TPictureLayout l;
  if (!layoutOf(mt, l)) {
    if (!FFailed)
      std::fprintf(stderr, "graphplay: %s: the renderer took neither 4:2:0, packed 4:2:2 nor packed RGB\n",
                   FRaw ? "--rawvideo" : "--framemd5");
    FFailed = true;
    return false;
  }
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return false;
  // A short sample is refused here, because the row functions go by the layout alone and would
  // read past its end.
  if (std::size_t(sample->GetActualDataLength()) < l.sample.Bytes()) return false;
  // Hashed RGB stays rgb24, as lossless as the picture came; everything else is 4:2:0.
  const bool rgb = !FRaw && l.sample.kind == TVideoSampleKind::Rgb;
  if (FRaw) {
    planarRows([this](const char* p, qsizetype n) { std::fwrite(p, 1, std::size_t(n), FOut); }, data, l);
    return true;
  }
  QCryptographicHash md5(QCryptographicHash::Md5);
  auto hash = [&md5](const char* p, qsizetype n) { md5.addData(QByteArrayView(p, n)); };
  if (rgb) rgbRows(hash, data, l);
  else planarRows(hash, data, l);
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT t = sample->GetTime(&start, &stop);
  // Only S_OK vouches for both times; a sample with a start but no stop gets duration 0.
  const long long duration = t == S_OK ? stop - start : 0;
  // Written with the first picture, as the dimensions are not known before.
  if (!FHeader) {
    std::fprintf(FOut, "#format: frame checksums\n#version: 2\n#hash: MD5\n#tb 0: 1/10000000\n#media_type 0: video\n"
                       "#codec_id 0: rawvideo\n#dimensions 0: %dx%d\n#stream#, dts,        pts, duration,     size, hash\n",
                 l.width, l.height);
    FHeader = true;
  }
  // Has to agree with the bytes the row functions emit: 5 x 3 is 45 as rgb24 and 27 as 4:2:0.
  const int size = rgb ? l.width * l.height * 3 : l.width * l.height + 2 * ((l.width + 1) / 2) * ((l.height + 1) / 2);
  std::fprintf(FOut, "0, %10lld, %10lld, %8lld, %8d, %s\n", (long long)start, (long long)start, duration, size,
               md5.result().toHex().constData());
  return true;
}
