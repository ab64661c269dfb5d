/*
 * Turns a media type into a checked frame description and moves frame bytes out of it, either as
 * RGB or in their own layout. FromMediaType fills the sizes, stride and row order that
 * ConvertVideoFrame and WriteFrameIntoSurface rely on for addressing. Both compare the buffer
 * length with FrameBytes before reading pixels. WriteFrameIntoSurface copies planes when the
 * surface shares the frame's layout and otherwise goes through ConvertVideoFrame. The DIB helpers
 * work on a finished picture and belong together, as the header promises the row order that the
 * copy produces.
 */
#include "platform/dshow/renderers/VideoFrameFormat.h"

#include <algorithm>
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VideoSampleLayout.h"

namespace {

// Bounds the size arithmetic: 16384 x 16384 pixels at 4 bytes are 1073741824 bytes, which still
// fits a 32-bit int.
constexpr int kMaxDimension = 16384;

enum class Layout { Rgb32, Yv12, Nv12, Yuy2, None };

Layout layoutOf(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_RGB32 || subtype == MEDIASUBTYPE_ARGB32) return Layout::Rgb32;
  if (subtype == MEDIASUBTYPE_YV12) return Layout::Yv12;
  if (subtype == MEDIASUBTYPE_NV12) return Layout::Nv12;
  if (subtype == MEDIASUBTYPE_YUY2) return Layout::Yuy2;
  return Layout::None;
}

inline uint8_t clip(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fixed-point arithmetic with 8 fraction bits; the 128 added to c rounds the result. White at y
// 235 with neutral chroma 128 gives 298 * 219 + 128 = 65390, and shifting by 8 yields 255. Values
// outside studio range can leave 0 to 255, hence the clip: y 0 gives -19, which becomes 0.
inline QRgb yuvToRgb(int y, int u, int v) {
  const int c = 298 * (y - 16) + 128;
  const int d = u - 128;
  const int e = v - 128;
  return qRgb(clip((c + 409 * e) >> 8), clip((c - 100 * d - 208 * e) >> 8), clip((c + 516 * d) >> 8));
}

// The fields both format blocks share.
template <class Header>
BITMAPINFOHEADER readCommon(const Header& vih, TVideoFrameFormat* f) {
  f->source = vih.rcSource;
  f->avgTimePerFrame = vih.AvgTimePerFrame;
  f->bitRate = vih.dwBitRate;
  f->bitErrorRate = vih.dwBitErrorRate;
  return vih.bmiHeader;
}

}  // namespace

size_t TVideoFrameFormat::FrameBytes() const {
  return layoutOf(subtype) == Layout::None ? 0 : VideoSampleLayoutOf(subtype, width, height, 0).Bytes();
}

// Fills a local copy and writes to fmt only on success, so a refused type leaves the caller's
// format untouched. A null fmt merely tests the type.
bool TVideoFrameFormat::FromMediaType(const AM_MEDIA_TYPE* pmt, TVideoFrameFormat* fmt) {
  if (!pmt || pmt->majortype != MEDIATYPE_Video || !pmt->pbFormat) return false;
  const Layout layout = layoutOf(pmt->subtype);
  if (layout == Layout::None) return false;
  TVideoFrameFormat f;
  BITMAPINFOHEADER bih{};
  if (pmt->formattype == FORMAT_VideoInfo && pmt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, pmt->pbFormat, sizeof(vih));
    bih = readCommon(vih, &f);
  } else if (pmt->formattype == FORMAT_VideoInfo2 && pmt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    VIDEOINFOHEADER2 vih;
    std::memcpy(&vih, pmt->pbFormat, sizeof(vih));
    bih = readCommon(vih, &f);
    // The ratio is unsigned in the block and int here; the cap keeps a huge value from turning
    // negative.
    f.aspectX = int(std::min<DWORD>(vih.dwPictAspectRatioX, 1 << 20));
    f.aspectY = int(std::min<DWORD>(vih.dwPictAspectRatioY, 1 << 20));
  } else {
    return false;
  }
  // The range check comes before the height is negated below, so the negation cannot overflow.
  if (bih.biWidth <= 0 || bih.biWidth > kMaxDimension || bih.biHeight == 0 || bih.biHeight < -kMaxDimension ||
      bih.biHeight > kMaxDimension)
    return false;
  f.subtype = pmt->subtype;
  f.width = bih.biWidth;
  f.height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
  // The sign of biHeight sets the row order for RGB only; YUV frames are read top row first with
  // either sign.
  f.bottomUp = layout == Layout::Rgb32 && bih.biHeight > 0;
  if (layout == Layout::Rgb32 && bih.biBitCount != 32) return false;
  f.stride = int(VideoSampleLayoutOf(f.subtype, f.width, f.height, 0).lumaStride);
  const RECT& r = f.source;
  const bool sourceGiven = r.right > r.left && r.bottom > r.top;
  // A source rectangle reaching outside the frame is replaced by the empty one, which stands for
  // the whole frame.
  if (sourceGiven && (r.left < 0 || r.top < 0 || r.right > f.width || r.bottom > f.height)) f.source = RECT{};
  if (fmt) *fmt = f;
  return true;
}

QImage ConvertVideoFrame(const TVideoFrameFormat& fmt, const uint8_t* data, size_t length) {
  const size_t need = fmt.FrameBytes();
  if (!data || need == 0 || length < need) return QImage();
  QImage img(fmt.width, fmt.height, QImage::Format_RGB32);
  if (img.isNull()) return img;
  const int w = fmt.width, h = fmt.height, s = fmt.stride;
  switch (layoutOf(fmt.subtype)) {
    case Layout::Rgb32:
      for (int y = 0; y < h; ++y) {
        // In a bottom-up frame of 480 rows, picture row 0 is read from buffer row 479.
        const uint8_t* row = data + size_t(fmt.bottomUp ? h - 1 - y : y) * size_t(s);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
      }
      break;
    case Layout::Yuy2:
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(s);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
          // Four bytes hold Y0 U Y1 V for two pixels. Pixel 5 uses the group at byte 8 and takes
          // its luma from pair[2], sharing U and V with pixel 4.
          const uint8_t* pair = row + (x / 2) * 4;
          out[x] = yuvToRgb(pair[(x & 1) * 2], pair[1], pair[3]);
        }
      }
      break;
    case Layout::Yv12: {
      const uint8_t* yPlane = data;
      // The chroma row count rounds up, so 5 luma rows have 3 chroma rows. V is stored before U,
      // and U is found only by stepping over all V rows.
      const size_t cs = size_t(s / 2), ch = size_t((h + 1) / 2);
      const uint8_t* vPlane = data + size_t(s) * size_t(h);
      const uint8_t* uPlane = vPlane + cs * ch;
      for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* yr = yPlane + size_t(y) * size_t(s);
        const uint8_t* ur = uPlane + size_t(y / 2) * cs;
        const uint8_t* vr = vPlane + size_t(y / 2) * cs;
        for (int x = 0; x < w; ++x) out[x] = yuvToRgb(yr[x], ur[x / 2], vr[x / 2]);
      }
      break;
    }
    case Layout::Nv12: {
      const uint8_t* uv = data + size_t(s) * size_t(h);
      for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* yr = data + size_t(y) * size_t(s);
        // U and V alternate in one plane with the luma stride: pixels 4 and 5 both read U at byte
        // 4 and V at byte 5.
        const uint8_t* cr = uv + size_t(y / 2) * size_t(s);
        for (int x = 0; x < w; ++x) out[x] = yuvToRgb(yr[x], cr[(x / 2) * 2], cr[(x / 2) * 2 + 1]);
      }
      break;
    }
    case Layout::None:
      return QImage();
  }
  return img;
}

BITMAPINFOHEADER DIBHeaderOf(const QImage& picture) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof(bih);
  bih.biWidth = picture.width();
  bih.biHeight = picture.height();  // bottom-up rows
  bih.biPlanes = 1;
  bih.biBitCount = 32;
  bih.biCompression = BI_RGB;
  bih.biSizeImage = DWORD(size_t(picture.width()) * 4 * size_t(picture.height()));
  return bih;
}

// The caller provides width x 4 x height bytes, the biSizeImage of DIBHeaderOf. For a 4x2 picture,
// row 1 goes to byte 0 and row 0 to byte 16.
void CopyRowsBottomUp(const QImage& picture, uint8_t* bits) {
  const size_t row = size_t(picture.width()) * 4;
  for (int y = picture.height() - 1; y >= 0; --y, bits += row) std::memcpy(bits, picture.constScanLine(y), row);
}

DWORD NativeSurfaceFourCC(const GUID& subtype) {
  if (subtype == MEDIASUBTYPE_YV12) return MAKEFOURCC('Y', 'V', '1', '2');
  if (subtype == MEDIASUBTYPE_NV12) return MAKEFOURCC('N', 'V', '1', '2');
  if (subtype == MEDIASUBTYPE_YUY2) return MAKEFOURCC('Y', 'U', 'Y', '2');
  return 0;
}

namespace {

// Copies row by row because the surface's pitch may differ from the frame's stride; the padding at
// the end of each surface row stays as it was.
void copyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcStride, int bytes, int rows) {
  for (int r = 0; r < rows; ++r)
    std::memcpy(dst + std::ptrdiff_t(r) * dstPitch, src + std::ptrdiff_t(r) * srcStride, std::size_t(bytes));
}

}  // namespace

bool WriteFrameIntoSurface(const TVideoFrameFormat& fmt, const uint8_t* data, size_t length, uint8_t* d, int pitch,
                           bool native) {
  if (length < fmt.FrameBytes()) return false;
  const int w = fmt.width, h = fmt.height, s = fmt.stride;
  if (native && fmt.subtype == MEDIASUBTYPE_YUY2) {
    copyRows(d, pitch, data, s, 2 * w, h);
  } else if (native && NativeSurfaceFourCC(fmt.subtype)) {
    copyRows(d, pitch, data, s, w, h);
    const uint8_t* chroma = data + std::size_t(s) * h;
    // Chroma follows h rows of the surface's own pitch. With 480 rows and a pitch of 1024 it
    // starts at byte 491520, while a frame with stride 640 has it at 307200.
    uint8_t* to = d + std::size_t(pitch) * h;
    if (fmt.subtype == MEDIASUBTYPE_NV12) {
      copyRows(to, pitch, chroma, s, w, h / 2);
    } else {
      copyRows(to, pitch / 2, chroma, s / 2, w / 2, h / 2);
      copyRows(to + std::size_t(pitch / 2) * (h / 2), pitch / 2, chroma + std::size_t(s / 2) * (h / 2), s / 2, w / 2,
               h / 2);
    }
  } else {
    // The converted image has its top row first, so a bottom-up RGB frame is also flipped here.
    const QImage frame = ConvertVideoFrame(fmt, data, length);
    if (frame.isNull()) return false;
    for (int y = 0; y < h; ++y) std::memcpy(d + std::size_t(y) * pitch, frame.constScanLine(y), std::size_t(w) * 4);
  }
  return true;
}
