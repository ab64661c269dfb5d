/*
 * Works out strides, row counts and total size of an uncompressed picture from its subtype and
 * size. VideoSampleLayoutOf fills the record and Bytes adds up its planes by kind.
 */
#include "platform/dshow/VideoSampleLayout.h"

#include "platform/dshow/MediaGuids.h"

// A YV12 picture of 5 x 3 has 6-byte luma rows and two 3-byte rows in each chroma plane: 18 + 2 *
// 6 = 30.
std::size_t TVideoSampleLayout::Bytes() const {
  switch (kind) {
    case TVideoSampleKind::Planar420: return LumaBytes() + 2 * ChromaPlaneBytes();
    case TVideoSampleKind::SemiPlanar420: return LumaBytes() + ChromaPlaneBytes();
    case TVideoSampleKind::Packed422:
    case TVideoSampleKind::Rgb: return LumaBytes();
    case TVideoSampleKind::None: break;
  }
  return 0;
}

TVideoSampleLayout VideoSampleLayoutOf(const GUID& subtype, long width, long height, int bitCount) {
  TVideoSampleLayout l;
  // The upper bound keeps the int conversions in range. A negative height, as top-down bitmaps
  // have, yields kind None, so callers pass its magnitude.
  if (width <= 0 || height <= 0 || width > 0x10000 || height > 0x10000) return l;
  const int pairs = int((width + 1) & ~1L);
  l.rows = int(height);
  if (subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV ||
      subtype == MEDIASUBTYPE_NV12) {
    const bool nv12 = subtype == MEDIASUBTYPE_NV12;
    l.kind = nv12 ? TVideoSampleKind::SemiPlanar420 : TVideoSampleKind::Planar420;
    l.vFirst = subtype == MEDIASUBTYPE_YV12;
    l.rowPixels = pairs;
    l.lumaStride = std::size_t(pairs);
    // NV12 interleaves U and V, making its chroma row as long as a luma row.
    l.chromaStride = nv12 ? l.lumaStride : l.lumaStride / 2;
    l.chromaRows = int((height + 1) / 2);
  } else if (subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_YVYU || subtype == MEDIASUBTYPE_UYVY) {
    l.kind = TVideoSampleKind::Packed422;
    l.bytesPerPixel = 2;
    l.rowPixels = pairs;
    l.lumaStride = std::size_t(pairs) * 2;
  } else if (subtype == MEDIASUBTYPE_RGB32 || subtype == MEDIASUBTYPE_ARGB32 || subtype == MEDIASUBTYPE_RGB24 ||
             subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555) {
    const int bits = subtype == MEDIASUBTYPE_RGB24 ? 24 : subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555 ? 16 : 32;
    // Zero means the depth is unspecified. A fresh record is returned because l already has its
    // rows set.
    if (bitCount && bitCount != bits) return TVideoSampleLayout{};
    l.kind = TVideoSampleKind::Rgb;
    l.bytesPerPixel = bits / 8;
    l.rowPixels = int(width);
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    l.lumaStride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
  }
  return l;
}
