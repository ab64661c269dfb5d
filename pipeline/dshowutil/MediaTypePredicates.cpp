#include "pipeline/dshowutil/MediaTypePredicates.h"

#include <cstring>
#include <initializer_list>
#include "platform/dshow/MediaGuids.h"

namespace {
constexpr size_t kVideoInfoHeaderAt = offsetof(VIDEOINFOHEADER, bmiHeader);    // 48
constexpr size_t kVideoInfo2HeaderAt = offsetof(VIDEOINFOHEADER2, bmiHeader);  // 72

// Copies a value from the format block; false when the block does not hold it.
template <class T>
bool ReadFormat(const AM_MEDIA_TYPE* mt, size_t offset, T& out) {
  if (!mt || !mt->pbFormat || mt->cbFormat < offset + sizeof(T)) return false;
  std::memcpy(&out, mt->pbFormat + offset, sizeof(T));
  return true;
}

bool IsVideo(const AM_MEDIA_TYPE* mt) { return mt && mt->majortype == MEDIATYPE_Video; }
bool IsAudio(const AM_MEDIA_TYPE* mt) { return mt && mt->majortype == MEDIATYPE_Audio; }

bool IsVideoSubtype(const AM_MEDIA_TYPE* mt, const GUID& subtype) { return IsVideo(mt) && mt->subtype == subtype; }

bool HasVideoFourCC(const AM_MEDIA_TYPE* mt, DWORD fourcc) {
  if (!IsVideo(mt)) return false;
  size_t at;
  if (mt->formattype == FORMAT_VideoInfo) {
    at = kVideoInfoHeaderAt;
  } else if (mt->formattype == FORMAT_VideoInfo2) {
    at = kVideoInfo2HeaderAt;
  } else {
    return false;
  }
  DWORD compression = 0;
  if (!ReadFormat(mt, at + offsetof(BITMAPINFOHEADER, biCompression), compression)) return false;
  return SameFourCC(compression, fourcc);
}

constexpr DWORD FourCC(const char (&s)[5]) { return MAKEFOURCC(s[0], s[1], s[2], s[3]); }

bool IsOneOf(const GUID& g, std::initializer_list<GUID> list) {
  for (const GUID& x : list)
    if (g == x) return true;
  return false;
}

bool HasPcmSubtype(const AM_MEDIA_TYPE* mt) {
  return IsOneOf(mt->subtype, {MEDIASUBTYPE_PCM, MEDIASUBTYPE_IEEE_FLOAT, MEDIASUBTYPE_DOLBY_AC3_SPDIF,
                               MEDIASUBTYPE_DVD_LPCM_AUDIO});
}

QString LowerHex(DWORD code) { return QString::number(code, 16); }
}  // namespace

bool IsRGB8Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_RGB8); }
bool IsRGB565Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_RGB565); }
bool IsRGB555Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_RGB555); }
bool IsRGB24Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_RGB24); }
bool IsRGB32Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_RGB32); }
bool IsARGB32Video(const AM_MEDIA_TYPE* mt) { return IsVideoSubtype(mt, MEDIASUBTYPE_ARGB32); }

bool IsRGBVideo(const AM_MEDIA_TYPE* mt) {
  return IsVideo(mt) && (IsRGB8Video(mt) || IsRGB565Video(mt) || IsRGB555Video(mt) || IsRGB24Video(mt) ||
                         IsRGB32Video(mt) || IsARGB32Video(mt));
}

bool IsYV12Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("YV12")); }
bool IsNV12Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("NV12")); }
bool IsDXVAVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("DXVA")); }
bool IsDONTVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("DONT")); }
bool IsY41PVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("Y41P")); }
bool IsIYUVVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("IYUV")); }
bool IsI420Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("I420")); }
bool IsYUY2Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("YUY2")); }
bool IsUYVYVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("UYVY")); }
bool IsYVYUVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("YVYU")); }
bool IsYVU9Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("YVU9")); }
bool IsY800Video(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("Y800")); }
bool Is444PVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("444P")); }
bool Is422PVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("422P")); }
bool Is411PVideo(const AM_MEDIA_TYPE* mt) { return HasVideoFourCC(mt, FourCC("411P")); }

bool IsYUVVideo(const AM_MEDIA_TYPE* mt) {
  if (!IsVideo(mt)) return false;
  // DONT is not a YUV layout.
  for (DWORD code : {FourCC("YV12"), FourCC("NV12"), FourCC("Y41P"), FourCC("IYUV"), FourCC("I420"), FourCC("DXVA"),
                     FourCC("YUY2"), FourCC("UYVY"), FourCC("YVYU"), FourCC("YVU9"), FourCC("Y800"), FourCC("444P"),
                     FourCC("422P"), FourCC("411P")})
    if (HasVideoFourCC(mt, code)) return true;
  return false;
}

bool IsUncompressedVideo(const AM_MEDIA_TYPE* mt) {
  if (!IsVideo(mt)) return false;
  // Any DXVA decoding mode: the base GUID in all but its first 32 bits.
  const GUID& s = mt->subtype;
  bool dxvaMode = s.Data2 == DXVA_ModeNone.Data2 && s.Data3 == DXVA_ModeNone.Data3 &&
                  std::memcmp(s.Data4, DXVA_ModeNone.Data4, sizeof(s.Data4)) == 0;
  return dxvaMode || IsRGBVideo(mt) || IsYUVVideo(mt);
}

bool IsPCMAudio(const AM_MEDIA_TYPE* mt) {
  return IsAudio(mt) && HasPcmSubtype(mt) && mt->formattype == FORMAT_WaveFormatEx;
}

bool IsPCMAudioBits(const AM_MEDIA_TYPE* mt) {
  if (!mt || !HasPcmSubtype(mt) || mt->formattype != FORMAT_WaveFormatEx) return false;
  WORD bits = 0;
  if (!ReadFormat(mt, offsetof(WAVEFORMATEX, wBitsPerSample), bits)) return false;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool IsUncompressedAudio(const AM_MEDIA_TYPE* mt) {
  if (!mt || !IsOneOf(mt->subtype, {MEDIASUBTYPE_PCM, MEDIASUBTYPE_IEEE_FLOAT, MEDIASUBTYPE_DOLBY_AC3_SPDIF}))
    return false;
  if (!IsPCMAudio(mt)) return false;
  WORD tag = 0;
  if (!ReadFormat(mt, offsetof(WAVEFORMATEX, wFormatTag), tag)) return false;
  if (tag == WAVE_FORMAT_EXTENSIBLE) {
    GUID sub;
    if (!ReadFormat(mt, offsetof(WAVEFORMATEXTENSIBLE, SubFormat), sub)) return false;
    return IsOneOf(sub, {MEDIASUBTYPE_PCM, MEDIASUBTYPE_IEEE_FLOAT, "{6DBA3190-67BD-11CF-A0F7-0020AFD156E4}"_guid});
  }
  return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || tag == WAVE_FORMAT_DOLBY_AC3_SPDIF;
}

bool SameFourCC(DWORD a, DWORD b) {
  for (int i = 0; i < 4; ++i) {
    auto ca = char((a >> (8 * i)) & 0xFF);
    auto cb = char((b >> (8 * i)) & 0xFF);
    if (ca >= 'a' && ca <= 'z') ca = char(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = char(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

bool GetBitmapInfoHeader(const AM_MEDIA_TYPE* mt, BITMAPINFOHEADER& header) {
  if (!mt || !mt->pbFormat) return false;
  if (mt->formattype == FORMAT_VideoInfo || mt->formattype == FORMAT_MPEGVideo)
    return ReadFormat(mt, kVideoInfoHeaderAt, header);
  if (mt->formattype == FORMAT_VideoInfo2 || mt->formattype == FORMAT_MPEG2Video)
    return ReadFormat(mt, kVideoInfo2HeaderAt, header);
  return false;
}

REFERENCE_TIME GetAvgTimePerFrame(const AM_MEDIA_TYPE* mt) {
  if (!mt || !mt->pbFormat) return 0;
  static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == offsetof(VIDEOINFOHEADER2, AvgTimePerFrame));
  REFERENCE_TIME t = 0;
  if (mt->formattype == FORMAT_VideoInfo || mt->formattype == FORMAT_MPEGVideo || mt->formattype == FORMAT_VideoInfo2 ||
      mt->formattype == FORMAT_MPEG2Video)
    ReadFormat(mt, offsetof(VIDEOINFOHEADER, AvgTimePerFrame), t);
  return t;
}

QString GetCompressionName(DWORD code) {
  switch (code) {
    case BI_RGB: return QStringLiteral("RGB");
    case BI_RLE8: return QStringLiteral("RLE8");
    case BI_RLE4: return QStringLiteral("RLE4");
    case BI_BITFIELDS: return QStringLiteral("BITFIELDS");
    default: break;
  }
  if (code >= 0x1B81BE00 && code <= 0x1B81BED0) return QStringLiteral("DXVA");
  QString s;
  for (int i = 0; i < 4; ++i) s += QChar(char16_t((code >> (8 * i)) & 0xFF));
  return s;
}

int FindBytes(const BYTE* buffer, int length, const BYTE* pattern, int patternLength) {
  if (!buffer || !pattern || patternLength <= 0 || length < patternLength) return -1;
  // Every start offset, the last one included.
  for (int i = 0; i <= length - patternLength; ++i)
    if (std::memcmp(buffer + i, pattern, size_t(patternLength)) == 0) return i;
  return -1;
}

void GetAudioFormatName(const AM_MEDIA_TYPE* mt, int& kind, QString& code, QString& ext) {
  kind = afkNone;
  code.clear();
  ext.clear();
  if (!mt) return;
  const GUID& ft = mt->formattype;
  if (!IsOneOf(ft, {FORMAT_WaveFormatEx, FORMAT_VorbisFormat, FORMAT_VorbisFormat2, FORMAT_VorbisFormatIll})) return;

  const GUID& sub = mt->subtype;
  bool audio = mt->majortype == MEDIATYPE_Audio ||
               (IsOneOf(mt->majortype, {MEDIATYPE_MPEG2_PES, MEDIATYPE_MPEG2_PACK, MEDIATYPE_DVD_ENCRYPTED_PACK}) &&
                IsOneOf(sub, {MEDIASUBTYPE_DTS, MEDIASUBTYPE_DOLBY_AC3, MEDIASUBTYPE_MPEG2_AUDIO,
                              MEDIASUBTYPE_DVD_LPCM_AUDIO}));
  if (!audio) return;

  DWORD provisional = 0;
  if (sub == MEDIASUBTYPE_MPEG1AudioPayload) {
    WORD layer = 0;
    ReadFormat(mt, offsetof(MPEG1WAVEFORMAT, fwHeadLayer), layer);
    if (layer == ACM_MPEG_LAYER1 || layer == ACM_MPEG_LAYER2) {
      provisional = 0x50;
    } else if (layer == ACM_MPEG_LAYER3) {
      provisional = 0x55;
    }
  } else if (sub == MEDIASUBTYPE_DOLBY_AC3 || sub == FourCCGuid(0x2000)) {
    provisional = 0x2000;
  } else if (sub == MEDIASUBTYPE_MPEG2_AUDIO) {
    provisional = 0x50;
  } else if (sub == MEDIASUBTYPE_DTS || sub == FourCCGuid(0x2001)) {
    provisional = 8;
  } else if (sub == FourCCGuid("MP4A")) {
    provisional = 0xAAC0;
  }

  if (sub == MEDIASUBTYPE_DVD_LPCM_AUDIO) {
    ext = QStringLiteral("lpcm");
    kind = afkLPCM;
    code = LowerHex(sub.Data1);
    return;
  }
  auto setOgg = [&] {
    ext = QStringLiteral("ogg");
    kind = afkOgg;
    code = QStringLiteral("674f");
  };
  if (ft == FORMAT_VorbisFormat2 || ft == FORMAT_VorbisFormat) {
    setOgg();
    return;
  }
  WORD tag = 0;
  bool hasTag = ft == FORMAT_WaveFormatEx && ReadFormat(mt, offsetof(WAVEFORMATEX, wFormatTag), tag);
  if (hasTag && tag != 0x50 && tag != 0x55) {
    static const BYTE vorbis[] = {'v', 'o', 'r', 'b', 'i', 's'};
    int cb = mt->cbFormat > 0x7FFFFFFF ? 0x7FFFFFFF : int(mt->cbFormat);
    if (FindBytes(mt->pbFormat, cb, vorbis, int(sizeof(vorbis))) > 0 || tag == 0x674F || tag == 0x6750 ||
        tag == 0x6751 || tag == 0x676F || tag == 0x6770 || tag == 0x6771) {
      setOgg();
      return;
    }
  }

  DWORD c = provisional;
  if (c == 0) c = hasTag ? tag : sub.Data1;
  switch (c) {
    case 0x160: case 0x161: case 0x162: ext = QStringLiteral("wma"); kind = afkWMA; break;
    case 0x50: ext = QStringLiteral("mp2"); kind = afkMP2; break;
    case 0x55: ext = QStringLiteral("mp3"); kind = afkMP3; break;
    case 0x2000: ext = QStringLiteral("ac3"); kind = afkAC3; break;
    case 0x2001: case 8: ext = QStringLiteral("dts"); kind = afkDTS; break;
    case 0x4441: case 0xAAC0: case 0xFF: case 0x4134504D: case 0x706D: case 0x6134706D:
      ext = QStringLiteral("aac");
      kind = afkAAC;
      break;
    default: break;
  }
  code = LowerHex(c);
}
