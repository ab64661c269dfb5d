/*
 * Translates between DirectShow video media types and the program's own output type values, in
 * both directions, and reads picture size and aspect from a format block. The table in outputInfo
 * ties each value to its subtype, bit depth and compression, which filling and sizing build on.
 * New and resized types both take their byte count from pictureBytes, so biSizeImage and
 * lSampleSize agree. Nothing is remembered between calls. The order of the output type enum
 * matters: names are indexed by it, and a bitfields type is reached by adding one to its plain RGB
 * type.
 */
#include "codecs/link/VideoMediaTypes.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <QString>
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VideoSampleLayout.h"
#include "video/picture/ColorConvert.h"

// The saved format block comes in separately as savedFormat; saved.pbFormat is not read. Flags are
// compared as truth values, since a BOOL may hold a nonzero value other than 1.
bool IsEqualMediaTypeFormat(const AM_MEDIA_TYPE& saved, const AM_MEDIA_TYPE& candidate, const BYTE* savedFormat) {
  if ((saved.bFixedSizeSamples != 0) != (candidate.bFixedSizeSamples != 0)) return false;
  if ((saved.bTemporalCompression != 0) != (candidate.bTemporalCompression != 0)) return false;
  if (saved.lSampleSize != candidate.lSampleSize || saved.cbFormat != candidate.cbFormat) return false;
  if (saved.majortype != candidate.majortype || saved.subtype != candidate.subtype ||
      saved.formattype != candidate.formattype)
    return false;
  // Lengths are equal by now. Of longer blocks only the first 1024 bytes are compared, so a
  // difference beyond them goes unnoticed. Two empty blocks are equal whatever their pointers.
  const ULONG n = saved.cbFormat < 1024 ? saved.cbFormat : 1024;
  if (n == 0) return true;
  if (!savedFormat || !candidate.pbFormat) return false;
  return std::memcmp(savedFormat, candidate.pbFormat, n) == 0;
}

namespace {

// ISO/IEC 11172-2 pel aspect ratios by code (0 and 15 count as 1.0).
constexpr double kMpeg1PelAspect[16] = {1.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                        0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 1.0};

// Copies a field out of the format block with memcpy, so its offset need not be aligned. If the
// block is missing or too short, out keeps its value and the result is false.
template <class T>
bool read(const AM_MEDIA_TYPE& mt, size_t offset, T& out) {
  if (!mt.pbFormat || mt.cbFormat < offset + sizeof(T)) return false;
  std::memcpy(&out, mt.pbFormat + offset, sizeof(T));
  return true;
}

// The sequence header bytes, when the block holds at least 8 of them.
const BYTE* sequenceHeader(const AM_MEDIA_TYPE& mt, size_t lengthAt, size_t dataAt) {
  DWORD length = 0;
  // Eight bytes are all that is checked for, so a caller may read up to index 7 and no further.
  if (!read(mt, lengthAt, length) || length < 8 || mt.cbFormat < dataAt + 8) return nullptr;
  return mt.pbFormat + dataAt;
}

// Euclid's algorithm: for 720 and 576 the remainders are 144 and 0, so the result is 144. It is 0
// only when both arguments are 0, which the caller tests before dividing.
std::uint32_t gcd(std::uint32_t a, std::uint32_t b) {
  while (b) {
    const std::uint32_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

// An MPEG sequence header, when there is one, overrides what the format block says. Height and
// width are written only when found: a VIDEOINFOHEADER2 without such a header gives an aspect but
// leaves them as the caller set them.
void GetMediaTypeAspectRatio(const AM_MEDIA_TYPE& mt, std::uint32_t& aspectX, std::uint32_t& aspectY,
                             std::int32_t& height, std::int32_t& width) {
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
    // Two 12-bit numbers packed into bytes 4 to 6, after the four-byte start code. Bytes 2D 02 40
    // give width 0x2D0 = 720 and height 0x240 = 576.
    width = std::int32_t(seq[4]) << 4 | seq[5] >> 4;
    height = std::int32_t(seq[5] & 15) << 8 | seq[6];
    const int code = seq[7] >> 4;
    if (mpeg1) {
      aspectX = std::uint32_t(std::nearbyint(width / kMpeg1PelAspect[code] + 0.5));
      aspectY = std::uint32_t(height);
    } else {
      // Codes are clamped to 1 to 5, and both ends fall to the default, which takes the picture's
      // own size as its aspect.
      switch (code < 1 ? 1 : code > 5 ? 5 : code) {
        case 2: aspectX = 4, aspectY = 3; break;
        case 3: aspectX = 16, aspectY = 9; break;
        case 4: aspectX = 221, aspectY = 100; break;
        default: aspectX = std::uint32_t(width), aspectY = std::uint32_t(height); break;
      }
    }
  }
  const std::uint32_t d = gcd(aspectX, aspectY);
  if (d) {
    aspectX /= d;
    aspectY /= d;
  }
  // A square 704:704 is reduced to 1:1 and so ends as 0:0. FillVideoOutputType treats a zero term
  // as no aspect given.
  if (aspectX < 2) aspectX = 0;
  if (aspectY < 2) aspectY = 0;
}

namespace {

struct TOutputInfo {
  const GUID* subtype;
  WORD bits;
  DWORD compression;
};

// A value outside the list gets GUID_NULL with 0 bits, so the subtype pointer can be dereferenced
// in every case. The pointers refer to constants and are not owned.
TOutputInfo outputInfo(TTransOutputMediaType t) {
  switch (t) {
    case moYUY2: return {&MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2')};
    case moRGB32: return {&MEDIASUBTYPE_RGB32, 32, BI_RGB};
    case moRGB32BF: return {&MEDIASUBTYPE_RGB32, 32, BI_BITFIELDS};
    case moARGB32: return {&MEDIASUBTYPE_ARGB32, 32, BI_RGB};
    case moARGB32BF: return {&MEDIASUBTYPE_ARGB32, 32, BI_BITFIELDS};
    case moRGB24: return {&MEDIASUBTYPE_RGB24, 24, BI_RGB};
    case moRGB24BF: return {&MEDIASUBTYPE_RGB24, 24, BI_BITFIELDS};
    case moRGB565: return {&MEDIASUBTYPE_RGB565, 16, BI_RGB};
    case moRGB565BF: return {&MEDIASUBTYPE_RGB565, 16, BI_BITFIELDS};
    case moRGB555: return {&MEDIASUBTYPE_RGB555, 16, BI_RGB};
    case moRGB555BF: return {&MEDIASUBTYPE_RGB555, 16, BI_BITFIELDS};
    case moYV12: return {&MEDIASUBTYPE_YV12, 12, MAKEFOURCC('Y', 'V', '1', '2')};
    case moIYUV: return {&MEDIASUBTYPE_IYUV, 12, MAKEFOURCC('I', 'Y', 'U', 'V')};
    case moYVYU: return {&MEDIASUBTYPE_YVYU, 16, MAKEFOURCC('Y', 'V', 'Y', 'U')};
    case moUYVY: return {&MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y')};
    case moNV12: return {&MEDIASUBTYPE_NV12, 12, MAKEFOURCC('N', 'V', '1', '2')};
    default: return {&GUID_NULL, 0, 0};
  }
}

}  // namespace

int OutputTypeBits(TTransOutputMediaType t) { return outputInfo(t).bits; }

namespace {
// YUV rows hold whole pixel pairs and 4:2:0 an odd last row's chroma; RGB rows are the width.
std::int64_t pictureBytes(const GUID& subtype, std::int32_t w, std::int32_t h, int bits) {
  const TVideoSampleLayout l = VideoSampleLayoutOf(subtype, w, std::abs(h), 0);
  if (l.kind != TVideoSampleKind::None && l.kind != TVideoSampleKind::Rgb) return std::int64_t(l.Bytes());
  // Widened to 64 bits before multiplying, so a large picture does not overflow. A negative
  // height, meaning top-down rows, counts by its size.
  return std::int64_t(std::abs(h)) * w * bits / 8;
}
}  // namespace

std::int64_t OutputPictureBytes(TTransOutputMediaType t, std::int32_t w, std::int32_t h) {
  const TOutputInfo info = outputInfo(t);
  return info.subtype ? pictureBytes(*info.subtype, w, h, info.bits) : 0;
}

std::int32_t OutputRowPixels(TTransOutputMediaType t, std::int32_t w) {
  // Adding one and clearing the lowest bit rounds up to even: 5 becomes 6 and 4 stays 4.
  return IsRGBOutput(t) || t == moUnknown ? w : (w + 1) & ~1;
}

QString OutputTypeName(TTransOutputMediaType t) {
  // Indexed by the enum value, so the names must stay in the enum's order, from moUnknown to
  // moNV12.
  static const char* const names[] = {"Unknown", "YUY2",       "RGB32",      "RGB32(BF)", "ARGB32", "ARGB32(BF)",
                                      "RGB24",   "RGB24(BF)",  "RGB565",     "RGB565(BF)", "RGB555", "RGB555(BF)",
                                      "YV12",    "IYUV",       "YVYU",       "UYVY",      "NV12"};
  return QString::fromLatin1(t >= moUnknown && t <= moNV12 ? names[t] : names[0]);
}

std::uint32_t OutputTypeCode(TTransOutputMediaType t) {
  // Plain, alpha and bitfields variants of one RGB depth share a code, as they share a byte
  // layout.
  switch (t) {
    case moYUY2: return csYUY2;
    case moRGB32: case moRGB32BF: case moARGB32: case moARGB32BF: return csBGRA32;
    case moRGB24: case moRGB24BF: return csBGR24;
    case moRGB565: case moRGB565BF: return csRGB565;
    case moRGB555: case moRGB555BF: return csRGB555;
    case moYV12: return csYV12;
    case moIYUV: return csI420;
    case moYVYU: return csYVYU;
    case moUYVY: return csUYVY;
    case moNV12: return csNV12;
    default: return 0;
  }
}

std::vector<TTransOutputMediaType> ReadOutputColorSpaces(TOptionAreaKey& key, bool yv12Default,
                                                         const std::vector<TTransOutputMediaType>& fallback) {
  // The table's order is the order of the returned list. An RGB32 switch also brings in the ARGB32
  // type of the same kind, right behind it.
  static const struct {
    const char16_t* name;
    bool def;
    TTransOutputMediaType first, second;
  } values[] = {{u"Output_YV12", true, moYV12, moUnknown},    {u"Output_NV12", false, moNV12, moUnknown},
                {u"OutputIYUV", false, moIYUV, moUnknown},     {u"OutputYUY2", true, moYUY2, moUnknown},
                {u"OutputUYVY", true, moUYVY, moUnknown},      {u"OutputYVYU", true, moYVYU, moUnknown},
                {u"OutputRGB32", true, moRGB32, moARGB32},     {u"OutputRGB32BF", true, moRGB32BF, moARGB32BF},
                {u"OutputRGB24", true, moRGB24, moUnknown},    {u"OutputRGB24BF", true, moRGB24BF, moUnknown},
                {u"OutputRGB565", true, moRGB565, moUnknown},  {u"OutputRGB565BF", true, moRGB565BF, moUnknown},
                {u"OutputRGB555", true, moRGB555, moUnknown},  {u"OutputRGB555BF", true, moRGB555BF, moUnknown}};
  std::vector<TTransOutputMediaType> list;
  bool anyRGB = false;
  for (const auto& v : values) {
    // For YV12 the caller's default replaces the one in the table.
    const bool def = v.first == moYV12 ? yv12Default : v.def;
    if (!key.Bool(QString::fromUtf16(v.name), def)) continue;
    list.push_back(v.first);
    if (v.second != moUnknown) list.push_back(v.second);
    anyRGB = anyRGB || IsRGBOutput(v.first);
  }
  // A list without RGB gets the fallback appended, not substituted: with YV12 alone enabled, YV12
  // stays first. Duplicates are not removed.
  if (list.empty() || !anyRGB) list.insert(list.end(), fallback.begin(), fallback.end());
  return list;
}

// type is written only on success, but bih may already be filled when the subtype is then refused.
HRESULT OutputTypeOfMediaType(const AM_MEDIA_TYPE* mt, TTransOutputMediaType& type, BITMAPINFOHEADER& bih) {
  if (!mt || mt->majortype != MEDIATYPE_Video ||
      (mt->formattype != FORMAT_VideoInfo && mt->formattype != FORMAT_VideoInfo2))
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (!GetBitmapInfoHeader(mt, bih)) return VFW_E_TYPE_NOT_ACCEPTED;
  TTransOutputMediaType t = moUnknown;
  if (IsYUY2Video(mt)) t = moYUY2;
  else if (IsYV12Video(mt)) t = moYV12;
  else if (IsNV12Video(mt)) t = moNV12;
  else if (IsIYUVVideo(mt)) t = moIYUV;
  else if (IsYVYUVideo(mt)) t = moYVYU;
  else if (IsUYVYVideo(mt)) t = moUYVY;
  else if (mt->subtype == MEDIASUBTYPE_RGB32) t = moRGB32;
  else if (mt->subtype == MEDIASUBTYPE_ARGB32) t = moARGB32;
  else if (mt->subtype == MEDIASUBTYPE_RGB24) t = moRGB24;
  else if (mt->subtype == MEDIASUBTYPE_RGB565) t = moRGB565;
  else if (mt->subtype == MEDIASUBTYPE_RGB555) t = moRGB555;
  else return VFW_E_TYPE_NOT_ACCEPTED;
  // Relies on the enum placing each bitfields type right after its plain one, so moRGB565 becomes
  // moRGB565BF. Inserting a value between such a pair would break this.
  if (IsRGBOutput(t) && bih.biCompression == BI_BITFIELDS) t = TTransOutputMediaType(t + 1);
  type = t;
  return S_OK;
}

HRESULT FillVideoOutputType(TBCMediaType* mt, const TVideoOutputTypeSpec& s) {
  const TOutputInfo info = outputInfo(s.type);
  const bool bitfields = info.compression == BI_BITFIELDS;
  mt->InitMediaType();
  mt->majortype = MEDIATYPE_Video;
  mt->subtype = *info.subtype;
  // 112 and 88 are the sizes of the two header structures; 100 adds three four-byte colour masks
  // behind the shorter one. The block is allocated larger and zeroed, but cbFormat announces only
  // this much.
  const ULONG formatSize = s.vih2 ? 112 : bitfields ? 100 : 88;
  const ULONG blockSize = s.vih2 ? 224 : formatSize + 1024;
  BYTE* block = mt->AllocFormatBuffer(blockSize);
  // On this failure the major type and subtype are already set, so the caller must not use mt.
  if (!block) return E_OUTOFMEMORY;
  std::memset(block, 0, blockSize);
  mt->cbFormat = formatSize;
  const RECT rc{0, 0, s.rectWidth, s.rectHeight};
  BITMAPINFOHEADER* bih;
  if (s.vih2) {
    mt->formattype = FORMAT_VideoInfo2;
    auto* vi = reinterpret_cast<VIDEOINFOHEADER2*>(block);
    vi->rcSource = vi->rcTarget = rc;
    vi->dwBitRate = s.bitRate;
    vi->dwBitErrorRate = s.bitErrorRate;
    vi->AvgTimePerFrame = s.avgTimePerFrame;
    vi->dwCopyProtectFlags = s.copyProtectFlags;
    const bool aspect = s.aspectX != 0 && s.aspectY != 0;
    vi->dwPictAspectRatioX = aspect ? s.aspectX : DWORD(s.rectWidth);
    vi->dwPictAspectRatioY = aspect ? s.aspectY : DWORD(s.rectHeight);
    bih = &vi->bmiHeader;
  } else {
    mt->formattype = FORMAT_VideoInfo;
    auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(block);
    vi->rcSource = vi->rcTarget = rc;
    vi->dwBitRate = s.bitRate;
    vi->dwBitErrorRate = s.bitErrorRate;
    vi->AvgTimePerFrame = s.avgTimePerFrame;
    bih = &vi->bmiHeader;
    if (bitfields) {
      auto* masks = reinterpret_cast<DWORD*>(block + 88);
      if (s.type == moRGB565BF) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
      else if (s.type == moRGB555BF) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
      else if (s.type == moRGB24BF || s.type == moRGB32BF) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
  }
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = s.biWidth;
  bih->biHeight = s.biHeight;
  bih->biPlanes = info.bits == 12 ? 3 : 1;
  bih->biBitCount = info.bits;
  bih->biCompression = info.compression;
  // Sized by biWidth and biHeight, not by the rectangle, so a sample also covers a surface wider
  // than the picture shown.
  bih->biSizeImage = DWORD(pictureBytes(*info.subtype, s.biWidth, s.biHeight, info.bits));
  mt->bFixedSizeSamples = TRUE;
  mt->lSampleSize = bih->biSizeImage;
  return S_OK;
}

// Changes only the size-dependent fields of a type already filled in. A missing or too short
// format block gives false and leaves the type untouched.
bool ResizeVideoOutputType(TBCMediaType& mt, std::int32_t w, std::int32_t h, std::uint32_t aspectX,
                           std::uint32_t aspectY) {
  const bool vih2 = mt.formattype == FORMAT_VideoInfo2;
  if (!mt.pbFormat || mt.cbFormat < (vih2 ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER))) return false;
  BITMAPINFOHEADER* bih;
  if (vih2) {
    auto* vi = reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat);
    vi->rcSource = vi->rcTarget = RECT{0, 0, w, h};
    const bool aspect = aspectX && aspectY;
    // Without a full aspect this writes 1:1, whereas FillVideoOutputType writes the rectangle's
    // size.
    vi->dwPictAspectRatioX = aspect ? aspectX : 1;
    vi->dwPictAspectRatioY = aspect ? aspectY : 1;
    bih = &vi->bmiHeader;
  } else {
    auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat);
    vi->rcSource = vi->rcTarget = RECT{0, 0, w, h};
    bih = &vi->bmiHeader;
    bih->biXPelsPerMeter = bih->biYPelsPerMeter = 0;
  }
  bih->biWidth = w;
  bih->biHeight = h;
  // The bit depth comes from the block itself, so biBitCount must already be right for the
  // subtype.
  bih->biSizeImage = DWORD(pictureBytes(mt.subtype, w, h, bih->biBitCount));
  mt.lSampleSize = bih->biSizeImage;
  return true;
}
