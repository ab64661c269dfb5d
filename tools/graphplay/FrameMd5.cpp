#include "tools/graphplay/FrameMd5.h"

#include <QCryptographicHash>
#include <cstdlib>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

struct TPictureLayout {
  int stride = 0, width = 0, height = 0;
  bool yv12 = false;     // V plane before U
  int rgbBytes = 0;      // packed RGB: bytes a pixel (blue first), else planar 4:2:0
  bool bottomUp = false;
};

bool layoutOf(const AM_MEDIA_TYPE& mt, TPictureLayout& l) {
  const bool rgb32 = mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_ARGB32;
  const bool rgb24 = mt.subtype == MEDIASUBTYPE_RGB24;
  if (mt.subtype != MEDIASUBTYPE_YV12 && mt.subtype != MEDIASUBTYPE_IYUV && mt.subtype != FourCCGuid("I420") && !rgb32 &&
      !rgb24)
    return false;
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
  l.height = std::abs(bih->biHeight);
  l.width = rc->right > rc->left ? rc->right - rc->left : bih->biWidth;
  if (rgb32 || rgb24) {
    l.rgbBytes = rgb32 ? 4 : 3;
    l.stride = (bih->biWidth * l.rgbBytes + 3) & ~3;
    l.bottomUp = bih->biHeight > 0;
    return bih->biWidth > 0 && l.height > 0 && l.width <= bih->biWidth;
  }
  l.stride = bih->biWidth;
  l.yv12 = mt.subtype == MEDIASUBTYPE_YV12;
  return l.stride > 0 && l.height > 0 && l.width <= l.stride;
}

// The picture as ffmpeg's rgb24, top row first.
template <class Emit>
void rgbRows(Emit&& sink, const BYTE* data, const TPictureLayout& l) {
  QByteArray line(l.width * 3, Qt::Uninitialized);
  for (int r = 0; r < l.height; ++r) {
    const BYTE* src = data + std::ptrdiff_t(l.bottomUp ? l.height - 1 - r : r) * l.stride;
    for (int c = 0; c < l.width; ++c) {
      line[3 * c] = char(src[c * l.rgbBytes + 2]);
      line[3 * c + 1] = char(src[c * l.rgbBytes + 1]);
      line[3 * c + 2] = char(src[c * l.rgbBytes]);
    }
    sink(line.constData(), line.size());
  }
}

// Planar 4:2:0 as ffmpeg's yuv420p: Y, U, V without stride padding.
template <class Emit>
void planarRows(Emit&& sink, const BYTE* data, const TPictureLayout& l) {
  for (int r = 0; r < l.height; ++r) sink(reinterpret_cast<const char*>(data + std::ptrdiff_t(r) * l.stride), l.width);
  const BYTE* first = data + std::ptrdiff_t(l.stride) * l.height;
  const BYTE* second = first + std::ptrdiff_t(l.stride / 2) * (l.height / 2);
  const BYTE* u = l.yv12 ? second : first;
  const BYTE* v = l.yv12 ? first : second;
  for (const BYTE* plane : {u, v})
    for (int r = 0; r < l.height / 2; ++r)
      sink(reinterpret_cast<const char*>(plane + std::ptrdiff_t(r) * (l.stride / 2)), l.width / 2);
}

}  // namespace

bool TPictureWriter::Open(const QString& path) {
  if (path == QLatin1String("-")) {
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
      std::fprintf(stderr, "graphplay: %s: the renderer took neither planar 4:2:0 nor packed RGB\n", FRaw ? "--rawvideo" : "--framemd5");
    FFailed = true;
    return false;
  }
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return false;
  const long long need = l.rgbBytes ? (long long)l.stride * l.height : (long long)l.stride * l.height * 3 / 2;
  if (sample->GetActualDataLength() < need) return false;
  if (FRaw) {
    auto write = [this](const char* p, qsizetype n) { std::fwrite(p, 1, std::size_t(n), FOut); };
    if (l.rgbBytes) rgbRows(write, data, l);
    else planarRows(write, data, l);
    return true;
  }
  QCryptographicHash md5(QCryptographicHash::Md5);
  auto hash = [&md5](const char* p, qsizetype n) { md5.addData(QByteArrayView(p, n)); };
  if (l.rgbBytes) rgbRows(hash, data, l);
  else planarRows(hash, data, l);
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT t = sample->GetTime(&start, &stop);
  const long long duration = t == S_OK ? stop - start : 0;
  if (!FHeader) {
    std::fprintf(FOut, "#format: frame checksums\n#version: 2\n#hash: MD5\n#tb 0: 1/10000000\n#media_type 0: video\n"
                       "#codec_id 0: rawvideo\n#dimensions 0: %dx%d\n#stream#, dts,        pts, duration,     size, hash\n",
                 l.width, l.height);
    FHeader = true;
  }
  const int size = l.rgbBytes ? l.width * l.height * 3 : l.width * l.height + 2 * (l.width / 2) * (l.height / 2);
  std::fprintf(FOut, "0, %10lld, %10lld, %8lld, %8d, %s\n", (long long)start, (long long)start, duration, size,
               md5.result().toHex().constData());
  return true;
}
