/*
 * Builds a stream's media type from its four-letter type, with a format block for video, audio and
 * interleaved streams. The raw format bytes may be shorter than expected: the le16 and le32 reads
 * past their end give 0, and put16 drops a write there. Audio can alter the header it is given, so
 * a caller that times samples has to use the header as it stands afterwards.
 */
#include "sources/avi/AviMediaType.h"

#include <algorithm>
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

GUID uncompressedSubtype(int bits) {
  switch (bits) {
    case 1: return MEDIASUBTYPE_RGB1;
    case 4: return MEDIASUBTYPE_RGB4;
    case 8: return MEDIASUBTYPE_RGB8;
    case 16: return MEDIASUBTYPE_RGB565;
    case 24: return MEDIASUBTYPE_RGB24;
    case 32: return MEDIASUBTYPE_ARGB32;
    default: return GUID_NULL;
  }
}

std::uint16_t le16(const std::vector<std::uint8_t>& f, std::size_t at) {
  return at + 2 <= f.size() ? std::uint16_t(f[at] | f[at + 1] << 8) : 0;
}
std::uint32_t le32(const std::vector<std::uint8_t>& f, std::size_t at) {
  return at + 4 <= f.size() ? AviLe32(f.data() + at) : 0;
}
void put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
  if (at + 2 <= f.size()) f[at] = std::uint8_t(v), f[at + 1] = std::uint8_t(v >> 8);
}

void videoType(const TStreamHeader& h, const TMainAVIHeader& main, const std::vector<TAVIIndexEntry>& index,
               TBCMediaType& mt) {
  mt.majortype = MEDIATYPE_Video;
  const std::uint32_t compression = h.Format.size() >= 20 ? AviLe32(h.Format.data() + 16) : 0;
  const int bits = le16(h.Format, 14);
  // 0 and 3 are uncompressed pictures and go by bit depth; a depth not in the table gives
  // GUID_NULL.
  mt.subtype = compression == 0 || compression == 3 ? uncompressedSubtype(bits) : FourCCGuid(compression);
  mt.formattype = FORMAT_VideoInfo;
  // 48 bytes lie before bmiHeader in VIDEOINFOHEADER, so a 40-byte format needs 88. A shorter
  // format still gets the whole structure, with zeros where bytes are missing.
  const ULONG size = ULONG(48 + h.Format.size());
  BYTE* block = mt.AllocFormatBuffer(std::max<ULONG>(size, sizeof(VIDEOINFOHEADER)));
  if (!block) return;
  std::memset(block, 0, mt.cbFormat);
  auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(block);
  if (!h.Format.empty()) std::memcpy(&vi->bmiHeader, h.Format.data(), h.Format.size());
  // Rate 25 and scale 1 give 400000 units of 100 ns; without a rate the main header's microseconds
  // are multiplied by 10.
  const std::int64_t avg = h.SHeader.dwRate ? 10000000ll * h.SHeader.dwScale / h.SHeader.dwRate
                                            : 10ll * main.dwMicroSecPerFrame;
  vi->AvgTimePerFrame = avg;
  if (avg > 0 && !index.empty()) {
    std::int64_t payload = 0;
    for (const TAVIIndexEntry& e : index) payload += e.Size - 8;
    vi->dwBitRate = DWORD(8 * payload / std::int64_t(index.size()) * 10000000 / avg);
  }
}

void audioType(TStreamHeader& h, TBCMediaType& mt) {
  std::vector<std::uint8_t>& f = h.Format;
  const std::uint16_t tag = le16(f, 0);
  // Asks for scale 1, so a second call finds nothing left to repair. At 44100 Hz a chunk then
  // lasts 1152 / 44100 s, about 26 ms.
  if (tag == 0x55 && le16(f, 12) == 1152 && h.SHeader.dwScale == 1 && h.SHeader.dwRate != le32(f, 4)) {
    h.SHeader.dwScale = 1152;
    h.SHeader.dwRate = le32(f, 4);
  }
  // Two channels of 16 bits give 4. Done before the copy below, so the media type carries it too.
  if (tag == 1) put16(f, 12, std::uint16_t(le16(f, 2) * le16(f, 14) / 8));
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = FourCCGuid(DWORD(tag));
  mt.formattype = FORMAT_WaveFormatEx;
  std::vector<std::uint8_t> block = f;
  // A 16-byte PCM format has no cbSize; the padding makes it 0, in the copy only.
  if (block.size() < 18) block.resize(18, 0);
  mt.SetFormat(block.data(), ULONG(block.size()));
}

}  // namespace

void BuildAviMediaType(TStreamHeader& header, const TMainAVIHeader& main, const std::vector<TAVIIndexEntry>& index,
                       TBCMediaType& mt) {
  mt = TBCMediaType();
  const QString type = header.TypeText();
  if (type == QLatin1String("vids")) {
    videoType(header, main, index, mt);
  } else if (type == QLatin1String("auds") || type == QLatin1String("AMVA")) {
    audioType(header, mt);
  } else if (type == QLatin1String("mids")) {
    mt.majortype = MEDIATYPE_Midi;
    mt.subtype = GUID_NULL;
    mt.formattype = FORMAT_None;
  } else if (type == QLatin1String("iavs")) {
    mt.majortype = MEDIATYPE_Interleaved;
    mt.subtype = FourCCGuid(header.SHeader.fccHandler);
    mt.formattype = FORMAT_DvInfo;
    if (!header.Format.empty()) mt.SetFormat(header.Format.data(), ULONG(header.Format.size()));
  }
  // Set for an unknown type as well, which otherwise keeps the default media type.
  mt.lSampleSize = header.SHeader.dwSuggestedBufferSize;
  mt.bFixedSizeSamples = TRUE;
  mt.bTemporalCompression = FALSE;
}
