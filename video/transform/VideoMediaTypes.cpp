/*
 * Compares two media types and reads picture size and aspect from a type's format block. The
 * aspect function takes what the header structure holds, lets an MPEG sequence header override it,
 * and reduces the ratio last. Its reads are checked against cbFormat first, so a short block gives
 * less information instead of an overrun.
 */
#include "video/transform/VideoMediaTypes.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

bool IsEqualMediaTypeFormat(const AM_MEDIA_TYPE& saved, const AM_MEDIA_TYPE& candidate, const BYTE* savedFormat) {
  if ((saved.bFixedSizeSamples != 0) != (candidate.bFixedSizeSamples != 0)) return false;
  if ((saved.bTemporalCompression != 0) != (candidate.bTemporalCompression != 0)) return false;
  if (saved.lSampleSize != candidate.lSampleSize || saved.cbFormat != candidate.cbFormat) return false;
  if (saved.majortype != candidate.majortype || saved.subtype != candidate.subtype ||
      saved.formattype != candidate.formattype)
    return false;
  // savedFormat must hold at least n bytes. Two 3000-byte blocks that differ only at byte 2000
  // still count as equal.
  const ULONG n = saved.cbFormat < 1024 ? saved.cbFormat : 1024;
  if (n == 0) return true;
  if (!savedFormat || !candidate.pbFormat) return false;
  return std::memcmp(savedFormat, candidate.pbFormat, n) == 0;
}

namespace {

// ISO/IEC 11172-2 pel aspect ratios by code (0 and 15 count as 1.0).
constexpr double kMpeg1PelAspect[16] = {1.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                        0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 1.0};

template <class T>
bool read(const AM_MEDIA_TYPE& mt, size_t offset, T& out) {
  if (!mt.pbFormat || mt.cbFormat < offset + sizeof(T)) return false;
  std::memcpy(&out, mt.pbFormat + offset, sizeof(T));
  return true;
}

// The sequence header bytes, when the block holds at least 8 of them.
const BYTE* sequenceHeader(const AM_MEDIA_TYPE& mt, size_t lengthAt, size_t dataAt) {
  // Both the declared length and the real block size are tested, because the caller indexes bytes
  // 0 to 7.
  DWORD length = 0;
  if (!read(mt, lengthAt, length) || length < 8 || mt.cbFormat < dataAt + 8) return nullptr;
  return mt.pbFormat + dataAt;
}

std::uint32_t gcd(std::uint32_t a, std::uint32_t b) {
  while (b) {
    const std::uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

void GetMediaTypeAspectRatio(const AM_MEDIA_TYPE& mt, std::uint32_t& aspectX, std::uint32_t& aspectY,
                             std::int32_t& height, std::int32_t& width) {
  // Width and height keep the caller's values when the type is unknown or a VIDEOINFOHEADER2 has
  // no sequence header, so preset them.
  aspectX = aspectY = 0;
  const bool mpeg1 = mt.formattype == FORMAT_MPEGVideo;
  const bool mpeg2 = mt.formattype == FORMAT_MPEG2Video;
  if (mt.formattype == FORMAT_VideoInfo || mpeg1) {
    BITMAPINFOHEADER bih{};
    if (!read(mt, offsetof(VIDEOINFOHEADER, bmiHeader), bih)) return;
    width = bih.biWidth;
    height = std::abs(bih.biHeight);
  } else if (mt.formattype == FORMAT_VideoInfo2 || mpeg2) {
    if (!read(mt, offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX), aspectX) ||
        !read(mt, offsetof(VIDEOINFOHEADER2, dwPictAspectRatioY), aspectY))
      return;
  } else {
    return;
  }
  const BYTE* seq = mpeg1   ? sequenceHeader(mt, offsetof(MPEG1VIDEOINFO, cbSequenceHeader),
                                             offsetof(MPEG1VIDEOINFO, bSequenceHeader))
                    : mpeg2 ? sequenceHeader(mt, offsetof(MPEG2VIDEOINFO, cbSequenceHeader),
                                             offsetof(MPEG2VIDEOINFO, dwSequenceHeader))
                            : nullptr;
  if (seq) {
    // Width and height are 12 bits each after the 4-byte start code: bytes 2D 02 40 give 0x2D0 =
    // 720 and 0x240 = 576.
    width = std::int32_t(seq[4]) << 4 | seq[5] >> 4;
    height = std::int32_t(seq[5] & 15) << 8 | seq[6];
    const int code = seq[7] >> 4;
    if (mpeg1) {
      // Width 352 with code 12 gives 352 / 1.0950 + 0.5 = 321.96, so 322.
      aspectX = std::uint32_t(std::nearbyint(width / kMpeg1PelAspect[code] + 0.5));
      aspectY = std::uint32_t(height);
    } else {
      // Codes 0 and 6 to 15 are clamped to 1 and 5, which take the default branch and use the
      // pixel size as the ratio.
      switch (code < 1 ? 1 : code > 5 ? 5 : code) {
        case 2: aspectX = 4, aspectY = 3; break;
        case 3: aspectX = 16, aspectY = 9; break;
        case 4: aspectX = 221, aspectY = 100; break;
        default: aspectX = std::uint32_t(width), aspectY = std::uint32_t(height); break;
      }
    }
  }
  // The divisor is 0 only when both terms are 0, and then nothing is divided.
  const std::uint32_t d = gcd(aspectX, aspectY);
  if (d) {
    aspectX /= d;
    aspectY /= d;
  }
  if (aspectX < 2) aspectX = 0;
  if (aspectY < 2) aspectY = 0;
}
