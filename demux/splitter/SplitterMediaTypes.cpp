/*
 * Turns a demuxer's stream headers into the DirectShow media types a pin can offer, and sizes the
 * buffers for a given type. SplitterGetMediaType clears the caller's structure, checks the
 * position against SplitterMediaTypeCount and hands over to videoType or audioType, which set the
 * GUIDs and attach a format block. That block is task memory owned by the AM_MEDIA_TYPE and goes
 * when the type is freed. The count and the two builders must agree, because position and count
 * together select the layout.
 */
#include "demux/splitter/SplitterMediaTypes.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "demux/splitter/SplitterFormats.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
constexpr std::uint32_t fourcc(const char (&s)[5]) { return MAKEFOURCC(s[0], s[1], s[2], s[3]); }

// Folds ASCII letters byte by byte and leaves digits alone: "avc1", 0x31637661, becomes
// 0x31435641.
std::uint32_t upperFourCC(std::uint32_t v) {
  std::uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t c = (v >> (8 * i)) & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 32;
    r |= c << (8 * i);
  }
  return r;
}

// Seconds to units of 100 ns, rounded: 1001/30000 s gives 333667.
REFERENCE_TIME roundedFrameTime(double frametime) { return REFERENCE_TIME(std::nearbyint(frametime * 10000000.0)); }

const Tdemux_video_header* videoHeader(const Tdemuxer* d, int index) {
  if (!d || index < 0 || index >= Tdemuxer::MaxStreamIds) return nullptr;
  const Tdemux_video_header* sh = d->v_streams[index];
  return sh && sh->bih ? sh : nullptr;
}

const Tdemux_audio_header* audioHeader(const Tdemuxer* d, int index) {
  if (!d || index < 0 || index >= Tdemuxer::MaxStreamIds) return nullptr;
  const Tdemux_audio_header* sh = d->a_streams[index];
  return sh && sh->wf ? sh : nullptr;
}

bool hasSecondBlock(const Tdemux_audio_header* sh) { return sh->extra_format && sh->extra_format_len > 0; }

// A zero-filled task-memory block of cbFormat bytes plus slack, put into mt.
BYTE* newFormat(AM_MEDIA_TYPE* mt, ULONG cbFormat, ULONG slack = 16) {
  // The slack is allocated and zeroed but not counted in cbFormat. On failure mt is left as it
  // was.
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(cbFormat + slack));
  if (!p) return nullptr;
  std::memset(p, 0, cbFormat + slack);
  mt->pbFormat = p;
  mt->cbFormat = cbFormat;
  return p;
}

// biSize counts the extra data behind the header; a smaller or zero value is raised to 40, so
// subtracting the header size cannot wrap.
DWORD bihSize(const BITMAPINFOHEADER* bih) { return std::max<DWORD>(bih->biSize, sizeof(BITMAPINFOHEADER)); }

// Parameter sets of an avcC record: the byte count (each with its length word) that fits in
// avcc[0..len), and optionally their copy into dst (room bytes).
DWORD avcParameterSets(const BYTE* avcc, DWORD len, BYTE* dst, DWORD room) {
  // Called first with a null dst to measure, then again to copy. For one set of 20 bytes and one
  // of 4, the count at byte 5 is 1, the first set moves pos from 6 to 28, the second count takes
  // byte 28, and the last set ends at 35: the total is 22 + 6 = 28.
  DWORD total = 0;
  DWORD pos = 5;
  for (int group = 0; group < 2; ++group) {
    if (pos >= len) break;
    int count = avcc[pos++] & 0x1F;
    for (int i = 0; i < count; ++i) {
      if (pos + 2 > len) break;
      DWORD n = DWORD(avcc[pos]) << 8 | avcc[pos + 1];
      if (pos + 2 + n > len || (dst && total + n + 2 > room)) {
        pos = len;  // a set that does not fit ends its group and what follows is unreliable
        break;
      }
      if (dst) std::memcpy(dst + total, avcc + pos, n + 2);
      total += n + 2;
      pos += n + 2;
    }
  }
  return total;
}

// Needs a header with a bih, which the position check in SplitterGetMediaType ensures. The MPEG-1,
// MPEG-2 and AVC1 branches ignore position, so when two positions exist both give the same type.
HRESULT videoType(const Tdemuxer* d, const Tdemux_video_header* sh, REFCLSID clsid, int position, int count,
                  AM_MEDIA_TYPE* mt) {
  const BITMAPINFOHEADER* bih = sh->bih;
  mt->majortype = MEDIATYPE_Video;
  mt->bFixedSizeSamples = TRUE;
  mt->bTemporalCompression = FALSE;
  mt->lSampleSize = 1;
  mt->subtype = FourCCGuid(bih->biCompression);
  const DWORD size = bihSize(bih);
  const bool seqValid = sh->seq_info.mpeg1 != TVideoSequenceInfo::NoSequenceHeader;
  // For the two MPEG branches the demuxer's video buffer supplies the sequence header; when it is
  // empty the type is built without one.
  const DWORD seqLen = d->videobuffer && d->videobuf_len > 0 ? DWORD(d->videobuf_len) : 0;

  if (bih->biCompression == fourcc("MPG1")) {
    mt->subtype = MEDIASUBTYPE_MPEG1Payload;
    mt->formattype = FORMAT_MPEGVideo;
    // The sequence header starts at offset 96, inside the 104-byte structure, so this size covers
    // both.
    BYTE* p = newFormat(mt, seqLen + 104);
    if (!p) return E_OUTOFMEMORY;
    auto* vi = reinterpret_cast<MPEG1VIDEOINFO*>(p);
    std::memcpy(&vi->hdr.bmiHeader, bih, sizeof(BITMAPINFOHEADER));
    vi->cbSequenceHeader = seqLen;
    if (seqLen) std::memcpy(p + offsetof(MPEG1VIDEOINFO, bSequenceHeader), d->videobuffer, seqLen);
    vi->hdr.AvgTimePerFrame = roundedFrameTime(sh->frametime);
    if (seqValid) vi->hdr.dwBitRate = DWORD(sh->seq_info.bitrate);
    vi->hdr.bmiHeader.biCompression = 0;
    return S_OK;
  }
  if (bih->biCompression == fourcc("MPG2")) {
    mt->subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    mt->formattype = FORMAT_MPEG2Video;
    BYTE* p = newFormat(mt, seqLen + 136);
    if (!p) return E_OUTOFMEMORY;
    auto* vi = reinterpret_cast<MPEG2VIDEOINFO*>(p);
    std::memcpy(&vi->hdr.bmiHeader, bih, sizeof(BITMAPINFOHEADER));
    vi->cbSequenceHeader = seqLen;
    // Without a parsed sequence header, profile, level, bit rate, frame time and aspect ratio stay
    // zero.
    if (seqValid) {
      vi->dwProfile = DWORD(sh->seq_info.profile);
      vi->dwLevel = DWORD(sh->seq_info.level);
      vi->hdr.dwBitRate = DWORD(sh->seq_info.bitrate);
      vi->hdr.AvgTimePerFrame = roundedFrameTime(sh->frametime);
      // The ratio fields are integers, hence 221:100 for 2.21:1. An unlisted code leaves 0:0.
      switch (sh->seq_info.aspect_code) {
        case 2: case 8: case 12: vi->hdr.dwPictAspectRatioX = 4; vi->hdr.dwPictAspectRatioY = 3; break;
        case 3: case 6: vi->hdr.dwPictAspectRatioX = 16; vi->hdr.dwPictAspectRatioY = 9; break;
        case 4: vi->hdr.dwPictAspectRatioX = 221; vi->hdr.dwPictAspectRatioY = 100; break;
        default: break;
      }
    }
    if (seqLen) std::memcpy(p + offsetof(MPEG2VIDEOINFO, dwSequenceHeader), d->videobuffer, seqLen);
    vi->hdr.bmiHeader.biCompression = 0;
    return S_OK;
  }
  // The match ignores case. AVI is kept out, so its AVC1 video goes on to the general layouts
  // below, which copy the format block whole.
  if (upperFourCC(bih->biCompression) == fourcc("AVC1") && clsid != CLSID_SplitterAVI) {
    mt->subtype = FourCCGuid("AVC1");
    mt->formattype = FORMAT_MPEG2Video;
    const BYTE* avcc = reinterpret_cast<const BYTE*>(bih) + sizeof(BITMAPINFOHEADER);
    // The avcC record lies directly behind the header: a biSize of 75 leaves 35 bytes for it.
    const DWORD avccLen = size - DWORD(sizeof(BITMAPINFOHEADER));
    const DWORD total = avcParameterSets(avcc, avccLen, nullptr, 0);
    const ULONG cbFormat = total + 136;
    // With 28 bytes of parameter sets cbFormat is 164, and the slack gives the copy at offset 132
    // a room of 148. The second pass therefore never stops for lack of room and returns the total
    // that was measured.
    BYTE* p = newFormat(mt, cbFormat, 116);
    if (!p) return E_OUTOFMEMORY;
    auto* vi = reinterpret_cast<MPEG2VIDEOINFO*>(p);
    std::memcpy(&vi->hdr.bmiHeader, bih, sizeof(BITMAPINFOHEADER));
    // Just the plain header was copied, so biSize must not go on counting the avcC record, which
    // travels as parameter sets instead.
    vi->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Cut off, not rounded: 1001/30000 s gives 333666 here.
    vi->hdr.AvgTimePerFrame = REFERENCE_TIME(sh->frametime * 10000000.0);
    // Without a display size the picture size serves as the ratio, which amounts to square pixels.
    if (sh->disp_w != 0 && sh->disp_h != 0) {
      vi->hdr.dwPictAspectRatioX = DWORD(sh->disp_w);
      vi->hdr.dwPictAspectRatioY = DWORD(sh->disp_h);
    } else {
      vi->hdr.dwPictAspectRatioX = DWORD(bih->biWidth);
      vi->hdr.dwPictAspectRatioY = DWORD(bih->biHeight);
    }
    if (avccLen >= 5) {
      vi->dwProfile = avcc[1];
      vi->dwLevel = avcc[3];
      // The low two bits hold the size of the NAL length prefix less one, so 0xFF gives 4.
      // Decoders of this subtype read that size from dwFlags.
      vi->dwFlags = (avcc[4] & 3) + 1;
    }
    vi->dwStartTimeCode = 0;
    const DWORD seqOffset = offsetof(MPEG2VIDEOINFO, dwSequenceHeader);
    vi->cbSequenceHeader = avcParameterSets(avcc, avccLen, p + seqOffset, cbFormat + 116 - seqOffset);
    return S_OK;
  }
  // The first of two positions uses the larger structure because it can carry the display aspect
  // ratio; the second position, or a lone one, falls through to VIDEOINFOHEADER.
  if (position == 0 && count == 2) {
    mt->formattype = FORMAT_VideoInfo2;
    BYTE* p = newFormat(mt, size + 72);
    if (!p) return E_OUTOFMEMORY;
    auto* vi = reinterpret_cast<VIDEOINFOHEADER2*>(p);
    std::memcpy(&vi->bmiHeader, bih, size);
    vi->bmiHeader.biSize = bih->biSize < sizeof(BITMAPINFOHEADER) ? DWORD(sizeof(BITMAPINFOHEADER)) : bih->biSize;
    vi->dwPictAspectRatioX = DWORD(sh->disp_w);
    vi->dwPictAspectRatioY = DWORD(sh->disp_h);
    vi->AvgTimePerFrame = roundedFrameTime(sh->frametime);
    vi->rcSource = vi->rcTarget = RECT{0, 0, bih->biWidth, bih->biHeight};
    // A biCompression of 0 means uncompressed, which has no FourCC to build a subtype from.
    if (bih->biCompression == 0) mt->subtype = MEDIASUBTYPE_RGB24;
    return S_OK;
  }
  mt->formattype = FORMAT_VideoInfo;
  BYTE* p = newFormat(mt, size + 48);
  if (!p) return E_OUTOFMEMORY;
  auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(p);
  std::memcpy(&vi->bmiHeader, bih, size);
  // The extra data remains behind the header although biSize now says 40; its length follows from
  // cbFormat less 88.
  vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vi->AvgTimePerFrame = roundedFrameTime(sh->frametime);
  if (bih->biCompression == 0) mt->subtype = MEDIASUBTYPE_RGB24;
  return S_OK;
}

// The subtype of a WAVEFORMATEX-carried stream; real: the codec's key-frame flags matter.
GUID audioSubtype(std::uint32_t format, const WAVEFORMATEX* block, bool second, bool& real) {
  real = false;
  switch (format) {
    case 0x2000: return FourCCGuid(DWORD(0x2000));
    case 0x2001: return FourCCGuid(DWORD(0x2001));
    case 0x10001: return MEDIASUBTYPE_DVD_LPCM_AUDIO;
    case 0xFF: return FourCCGuid(DWORD(0xFF));
    default: break;
  }
  if (format == fourcc("MP4A") || format == fourcc("MP4L")) return FourCCGuid(DWORD(0xFF));
  if (format == fourcc("TRHD")) return MEDIASUBTYPE_TRUEHD;
  if (format == fourcc("ec-3")) return MEDIASUBTYPE_DOLBY_DDPLUS;
  struct RealCodec {
    std::uint32_t format;
    DWORD subtype;
  };
  static const RealCodec realCodecs[] = {{fourcc("14_4"), fourcc("14_4")}, {fourcc("28_8"), fourcc("28_8")},
                                         {fourcc("sipr"), fourcc("SIPR")}, {fourcc("atrc"), fourcc("ATRC")},
                                         {fourcc("cook"), fourcc("COOK")}};
  // With the second block the subtype comes from that block's own wave tag, but real is set for
  // both.
  if (format == fourcc("dnet")) {
    real = true;
    return second ? FourCCGuid(DWORD(block->wFormatTag)) : FourCCGuid("DNET");
  }
  for (const RealCodec& c : realCodecs) {
    if (c.format == format) {
      real = true;
      return FourCCGuid(c.subtype);
    }
  }
  // For these two real stays false, so audioType keeps their cbSize.
  if (format == fourcc("raac")) return second ? FourCCGuid(DWORD(0xFF)) : FourCCGuid("RAAC");
  if (format == fourcc("racp")) return second ? FourCCGuid(DWORD(0xFF)) : FourCCGuid("RACP");
  return FourCCGuid(DWORD(block->wFormatTag));
}

// real is written just on the path that reaches audioSubtype, so the caller sets it to false
// beforehand.
HRESULT audioType(const Tdemux_audio_header* sh, int position, int count, AM_MEDIA_TYPE* mt, bool& real) {
  mt->majortype = MEDIATYPE_Audio;
  mt->bFixedSizeSamples = FALSE;
  mt->bTemporalCompression = TRUE;
  mt->lSampleSize = 8192;
  const bool last = position == count - 1;
  if (sh->format == fourcc("vrbs")) {
    // Vorbis offers extra_format first and wf last, the reverse of the other codecs. With one
    // position, position 0 is also the last and gives wf.
    const bool second = !last;
    mt->subtype = second ? MEDIASUBTYPE_Vorbis2 : MEDIASUBTYPE_Vorbis;
    mt->formattype = second ? FORMAT_VorbisFormat2 : FORMAT_VorbisFormat;
    const void* src = second ? static_cast<const void*>(sh->extra_format) : static_cast<const void*>(sh->wf);
    const std::int32_t len = second ? sh->extra_format_len : sh->wf_len;
    // With nothing to copy the type still succeeds, with no format block.
    if (len > 0 && src) {
      BYTE* p = newFormat(mt, ULONG(len));
      if (!p) return E_OUTOFMEMORY;
      std::memcpy(p, src, std::size_t(len));
    }
    return S_OK;
  }
  // The second block sits at the last of two positions.
  const bool second = count == 2 && last;
  const BYTE* src = second ? sh->extra_format : reinterpret_cast<const BYTE*>(sh->wf);
  // This is a success code, so a caller has to compare with S_OK to know that it got a type.
  if (!src) return VFW_S_NO_MORE_ITEMS;
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(src);
  // A parser that left wf_len unset vouches for cbSize.
  const std::int32_t srcLen = second ? sh->extra_format_len : (sh->wf_len > 0 ? sh->wf_len : 18 + wf->cbSize);
  // For the second block this comes before its cbSize is read, so a block shorter than 18 bytes is
  // not read past its end.
  if (srcLen < std::int32_t(sizeof(WAVEFORMATEX))) return VFW_S_NO_MORE_ITEMS;
  mt->formattype = FORMAT_WaveFormatEx;
  const ULONG cb = ULONG(wf->cbSize) + 18;
  BYTE* p = newFormat(mt, cb);
  if (!p) return E_OUTOFMEMORY;
  // cbSize may promise more than the source holds. With a cbSize of 22 and 30 source bytes, 30 are
  // copied and the last 10 of the 40 stay zero.
  std::memcpy(p, src, std::min<std::size_t>(cb, std::size_t(srcLen)));
  mt->subtype = audioSubtype(sh->format, wf, second, real);
  // Only the field is cleared; the extra bytes and cbFormat stay, so 16 extra bytes still make a
  // block of 34.
  if (real) reinterpret_cast<WAVEFORMATEX*>(p)->cbSize = 0;
  return S_OK;
}
}  // namespace

// A missing header gives 0, which makes any position invalid. A pinType other than video is
// treated as audio.
int SplitterMediaTypeCount(const Tdemuxer* demuxer, int pinType, int index) {
  if (pinType == PinTypeVideo) {
    const Tdemux_video_header* sh = videoHeader(demuxer, index);
    if (!sh) return 0;
    return sh->disp_w > 0 && sh->disp_h > 0 ? 2 : 1;
  }
  const Tdemux_audio_header* sh = audioHeader(demuxer, index);
  if (!sh) return 0;
  return hasSecondBlock(sh) ? 2 : 1;
}

HRESULT SplitterGetMediaType(const Tdemuxer* demuxer, int pinType, int index, REFCLSID clsid, int position,
                             AM_MEDIA_TYPE* mt, bool* isReal) {
  if (!mt) return E_POINTER;
  // This releases the block already held by mt, so the caller must pass an initialised structure.
  // The zero fill that follows keeps pbFormat null on the early returns.
  FreeMediaType(*mt);
  std::memset(mt, 0, sizeof(AM_MEDIA_TYPE));
  if (isReal) *isReal = false;
  const int count = SplitterMediaTypeCount(demuxer, pinType, index);
  if (position < 0 || position >= count) return VFW_S_NO_MORE_ITEMS;
  if (pinType == PinTypeVideo) return videoType(demuxer, videoHeader(demuxer, index), clsid, position, count, mt);
  bool real = false;
  HRESULT hr = audioType(audioHeader(demuxer, index), position, count, mt, real);
  if (isReal) *isReal = real;
  return hr;
}

// Sample size and the flags are not compared. A type with a non-zero cbFormat but no block equals
// nothing, not even itself.
bool SameMediaType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
  if (a.majortype != b.majortype || a.subtype != b.subtype || a.formattype != b.formattype) return false;
  if (a.cbFormat != b.cbFormat) return false;
  if (a.cbFormat == 0) return true;
  return a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

void SplitterBufferRequest(const AM_MEDIA_TYPE& mt, ALLOCATOR_PROPERTIES& request) {
  request.cBuffers = 2;
  request.cbAlign = 1;
  request.cbPrefix = 0;
  // The types built here have sample sizes of 1 and 8192, so the 131072-byte floor decides unless
  // the format block asks for more.
  request.cbBuffer = std::max<LONG>(LONG(2 * mt.lSampleSize), 0x20000);
  const BYTE* p = mt.pbFormat;
  if (!p) return;
  // A file's format block names the sizes: held to what real streams need (a second of 8-channel
  // sound at 768 kHz; a picture of 8192 x 8192), so a damaged header cannot ask for gigabytes.
  constexpr std::int64_t kMaxAudioBuffer = 16 << 20, kMaxVideoBuffer = 192 << 20;
  auto audioBuffers = [&](std::int64_t channels, std::int64_t rate) {
    request.cBuffers = 10;
    // One second of 16-bit sound for 2 to 6 channels: stereo at 48000 Hz asks for 192000 bytes,
    // while mono at 8000 Hz comes to 32000 and stays at the floor.
    const std::int64_t want = std::clamp<std::int64_t>(channels, 2, 6) * 2 * std::max<std::int64_t>(rate, 0);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires when the sample size has already set a larger request.
    request.cbBuffer = LONG(std::clamp<std::int64_t>(want, request.cbBuffer, std::max<std::int64_t>(kMaxAudioBuffer, request.cbBuffer)));
  };
  auto videoBuffers = [&](std::size_t bihOffset) {
    if (mt.cbFormat < bihOffset + sizeof(BITMAPINFOHEADER)) return;
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, p + bihOffset, sizeof(bih));
    // Height may be negative for top-down pictures. Widening before abs covers the smallest LONG,
    // and the cap on each side keeps the product within 64 bits.
    const auto side = [](LONG v) { return std::min<std::int64_t>(std::abs(std::int64_t(v)), 1 << 20); };
    // Three bytes a pixel: 1920 x 1080 asks for 6220800.
    const std::int64_t want = side(bih.biWidth) * side(bih.biHeight) * 3;
    request.cbBuffer = LONG(std::clamp<std::int64_t>(want, request.cbBuffer, std::max<std::int64_t>(kMaxVideoBuffer, request.cbBuffer)));
  };
  if (mt.formattype == FORMAT_WaveFormatEx && mt.cbFormat >= sizeof(WAVEFORMATEX)) {
    WAVEFORMATEX wf;
    std::memcpy(&wf, p, sizeof(wf));
    audioBuffers(wf.nChannels, wf.nSamplesPerSec);
  } else if (mt.formattype == FORMAT_VorbisFormat && mt.cbFormat >= 6) {
    WORD channels;
    DWORD rate;
    std::memcpy(&channels, p, 2);
    // The rate follows the two-byte channel count without padding, so it is copied out of its
    // unaligned place.
    std::memcpy(&rate, p + 2, 4);
    audioBuffers(channels, rate);
  } else if (mt.formattype == FORMAT_VorbisFormat2 && mt.cbFormat >= 8) {
    DWORD channels, rate;
    std::memcpy(&channels, p, 4);
    std::memcpy(&rate, p + 4, 4);
    audioBuffers(channels, rate);
  } else if (mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo) {
    // MPEG1VIDEOINFO begins with a VIDEOINFOHEADER, so one offset serves both; the next branch
    // relies on the same for the larger pair.
    videoBuffers(offsetof(VIDEOINFOHEADER, bmiHeader));
  } else if (mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) {
    videoBuffers(offsetof(VIDEOINFOHEADER2, bmiHeader));
  }
}
