/*
 * Crops, scales and converts a picture to BGRA in one swscale call. Both entry points first turn
 * down what the scaler should not be given, then work out plane pointers and pitches for the
 * crop's corner and pass them to one shared routine that writes into the destination. A refusal
 * returns false before any pixel is written. The scaling context belongs to the thread, so
 * concurrent calls need no lock for it.
 */
#include "platform/gfx/PictureScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <cstdint>
#include "platform/gfx/Direct3D9Impl.h"

namespace d3d9impl {

namespace {

// One context per thread: each streaming thread keeps its own picture sizes.
struct TScalerCache {
  // Owned here, since swscale frees or reuses the old context when asked for another; null until
  // the first scaling.
  SwsContext* Context = nullptr;
  ~TScalerCache() { sws_freeContext(Context); }
};
thread_local TScalerCache gCache;

// YV12 and IYUV share one format because they differ only in the order of their chroma planes,
// which the caller settles through the plane pointers.
AVPixelFormat pixelFormatOf(D3DFORMAT f) {
  if (f == D3DFourCC('Y', 'V', '1', '2') || f == D3DFourCC('I', 'Y', 'U', 'V')) return AV_PIX_FMT_YUV420P;
  if (f == D3DFourCC('N', 'V', '1', '2')) return AV_PIX_FMT_NV12;
  if (f == D3DFourCC('Y', 'U', 'Y', '2')) return AV_PIX_FMT_YUYV422;
  if (f == D3DFourCC('U', 'Y', 'V', 'Y')) return AV_PIX_FMT_UYVY422;
  if (f == D3DFourCC('Y', 'V', 'Y', 'U')) return AV_PIX_FMT_YVYU422;
  return AV_PIX_FMT_NONE;
}

// Whether sr of src and dr of dst are rectangles the scaler can be given: inside their surfaces,
// of another size, into 32 bits a pixel.
bool scalable(const TSurface& src, const QRect& sr, const TSurface& dst, const QRect& dr) {
  return FormatBytes(dst.Format()) == 4 && !sr.isEmpty() && !dr.isEmpty() && sr.size() != dr.size() &&
         QRect(0, 0, int(src.Width()), int(src.Height())).contains(sr) &&
         QRect(0, 0, int(dst.Width()), int(dst.Height())).contains(dr);
}

// The planes given scaled into dr of dst as BGRA, all of sr's rows.
bool scaleInto(AVPixelFormat format, const std::uint8_t* const planes[4], const int pitches[4], const QRect& sr,
               TSurface& dst, const QRect& dr, bool linear) {
  // The same context comes back while sizes, format and filter stay the same. A change in any of
  // them rebuilds it, so a thread alternating between two sizes pays for that on each call.
  gCache.Context = sws_getCachedContext(gCache.Context, sr.width(), sr.height(), format, dr.width(), dr.height(),
                                        AV_PIX_FMT_BGRA, linear ? SWS_BILINEAR : SWS_POINT, nullptr, nullptr, nullptr);
  if (!gCache.Context) return false;
  // The pointer is taken as the surface's first byte, so the rectangle's offset is added here:
  // with dr at (10, 3) and a pitch of 400 that is 3 * 400 + 10 * 4 = 1240 bytes.
  std::uint8_t* out = dst.BitsCovering(dr) + std::size_t(dr.top()) * dst.Pitch() + std::size_t(dr.left()) * 4;
  std::uint8_t* const outPlanes[4] = {out, nullptr, nullptr, nullptr};
  const int outPitches[4] = {int(dst.Pitch()), 0, 0, 0};
  sws_scale(gCache.Context, planes, pitches, 0, sr.height(), outPlanes, outPitches);
  return true;
}

}  // namespace

bool ScaleYuvInto(const TSurface& surface, const QRect& sr, TSurface& dst, const QRect& dr, bool linear) {
  // A held picture is read in place of the surface, so sr is checked against the held picture's
  // size.
  const TSurface& src = surface.Pending() ? *surface.Pending() : surface;
  const AVPixelFormat format = pixelFormatOf(src.Format());
  // At the picture's own size the surfaces' exact conversion serves.
  if (format == AV_PIX_FMT_NONE || !scalable(src, sr, dst, dr)) return false;
  const bool planar = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12;
  // Two columns share a chroma sample, and in the planar formats two rows do as well. An odd start
  // would fall inside such a pair: in YUY2, left 3 is byte 6, the middle of the group at bytes 4
  // to 7.
  if (sr.left() % 2 || (planar && sr.top() % 2)) return false;
  const std::uint8_t* bits = src.ReadBits();
  const std::size_t pitch = src.Pitch(), height = src.Height();
  const std::size_t x = std::size_t(sr.left()), y = std::size_t(sr.top());
  const std::uint8_t* planes[4] = {};
  int pitches[4] = {};
  if (format == AV_PIX_FMT_YUV420P) {
    const std::uint8_t* first = bits + pitch * height;
    // With a pitch of 640 and a height of 480, the first chroma plane starts at 307200 and the
    // second 320 * 240 bytes later, at 384000.
    const std::uint8_t* second = first + pitch / 2 * (height / 2);
    // YV12 stores V before U, while swscale expects Y, U, V.
    const bool yv12 = src.Format() == D3DFourCC('Y', 'V', '1', '2');
    planes[0] = bits + y * pitch + x;
    planes[1] = (yv12 ? second : first) + y / 2 * (pitch / 2) + x / 2;
    planes[2] = (yv12 ? first : second) + y / 2 * (pitch / 2) + x / 2;
    pitches[0] = int(pitch), pitches[1] = pitches[2] = int(pitch / 2);
  } else if (format == AV_PIX_FMT_NV12) {
    planes[0] = bits + y * pitch + x;
    // U and V alternate in one plane at full pitch, so the even x is also the byte offset of its
    // pair.
    planes[1] = bits + pitch * height + y / 2 * pitch + x;
    pitches[0] = pitches[1] = int(pitch);
  } else {
    planes[0] = bits + y * pitch + x * 2;
    pitches[0] = int(pitch);
  }
  return scaleInto(format, planes, pitches, sr, dst, dr, linear);
}

bool ScaleRgbInto(const TSurface& src, const QRect& sr, TSurface& dst, const QRect& dr, bool linear) {
  if (src.Pending() || FormatBytes(src.Format()) != 4 || IsYUV(src.Format()) || !scalable(src, sr, dst, dr)) return false;
  const std::uint8_t* planes[4] = {src.ReadBits() + std::size_t(sr.top()) * src.Pitch() + std::size_t(sr.left()) * 4};
  const int pitches[4] = {int(src.Pitch()), 0, 0, 0};
  return scaleInto(AV_PIX_FMT_BGRA, planes, pitches, sr, dst, dr, linear);
}

}  // namespace d3d9impl
