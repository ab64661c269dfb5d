// Which decoder takes an offered input type, and what the filter learns from its format block.
#include <cstring>
#include <vector>
#include "codecs/table/CodecTable.h"
#include "codecs/video/FFVideoCodec.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "codecs/link/VideoMediaTypes.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoTransformOutputPin.h"

namespace {

constexpr GUID MEDIASUBTYPE_DMP4 = "{E7D5085C-3752-4E4C-8CB2-A9086A4BD273}"_guid;
constexpr GUID FORMAT_TheoraA = "{A99F116C-DFFA-412C-95DE-725F99874826}"_guid;
constexpr GUID FORMAT_TheoraB = "{E69B30D1-7D65-4166-B990-103DA8C911E3}"_guid;
constexpr DWORD kAmInterlaceIsInterlaced = 1, kAmInterlaceField1First = 4;

// Copies instead of casting, since a field at a given offset may be unaligned and the block may be
// too short. On false out keeps its former value, so callers set it beforehand.
template <class T>
bool readAt(const AM_MEDIA_TYPE* mt, size_t offset, T& out) {
  if (!mt->pbFormat || mt->cbFormat < offset + sizeof(T)) return false;
  std::memcpy(&out, mt->pbFormat + offset, sizeof(T));
  return true;
}

bool subtypeIs(const AM_MEDIA_TYPE* mt, const char (&fourcc)[5]) { return mt->subtype == FourCCGuid(fourcc); }

QString fourccText(DWORD f) {
  QString s;
  for (int i = 0; i < 4; ++i) s += QChar(char16_t((f >> (8 * i)) & 0xFF));
  return s;
}

}  // namespace

// Returns 0 with an empty name for an unknown or switched-off codec. SelectDecoder passes the
// connected state as anyCodec, so a format change on a live connection is not refused because of a
// user switch.
std::uint32_t TFFVideoCodec::CodecIdOfFourCC(bool anyCodec, std::uint32_t fourcc, QString& name) {
  name.clear();
  const TVideoCodecInfo* r = FindVideoCodecByFourCC(fourcc);
  if (!r) return 0;
  if (!(anyCodec || FAllCodec || r->always == 1 || (r->enable < 81 && FOptionCodecs[r->enable]))) return 0;
  std::uint32_t id = r->codecId;
  // A zero index means the codec has no such library, and the bound of 81 is the size of
  // FOptionCodecs. One enabled library is enough to add the bit, which CreateDecoder reads as a
  // wish to try the dedicated candidates first.
  const bool dedicated = (r->dedicated && r->dedicated < 81 && FOptionCodecs[r->dedicated]) ||
                         (r->dedicated2 && r->dedicated2 < 81 && FOptionCodecs[r->dedicated2]);
  if (dedicated) id |= kVideoDedicatedBit;
  name = QString::fromUtf16(r->name);
  return id;
}

// Reads the format block into the filter's fields. False ends the selection with result.
bool TFFVideoCodec::ReadFormatBlock(const AM_MEDIA_TYPE* mt, bool connected, BITMAPINFOHEADER& bmi, bool& haveBmi,
                                    std::int64_t& avgTimePerFrame, HRESULT& result) {
  const BYTE* lead = nullptr;
  std::int32_t leadCount = 0;
  // In the MPEG branches the count comes from upstream's block, so one that is not positive or
  // runs past cbFormat is ignored and the decoder starts without lead bytes. The pointer still
  // refers to the caller's block until the copy at the end.
  auto takeLead = [&](size_t offset, std::int64_t count) {
    if (count <= 0 || offset + size_t(count) > mt->cbFormat) return;
    lead = mt->pbFormat + offset;
    leadCount = std::int32_t(count);
  };
  // Only an interlaced stream forces a field order: 8 when field 1 comes first, otherwise 16.
  auto interlace = [&](size_t flagsAt) {
    DWORD flags = 0;
    if (readAt(mt, flagsAt, flags) && (flags & kAmInterlaceIsInterlaced))
      Fforcedfieldtype |= (flags & kAmInterlaceField1First) ? 8 : 16;
  };
  // The user switch bars new connections only; a connected input may change to MPEG whatever its
  // state.
  auto mpegAllowed = [&] {
    if (!connected && !FOptionCodecs[3]) return false;
    return true;
  };
  const bool mpegDedicated = FOptionCodecs[62] || FOptionCodecs[68];
  std::vector<BYTE> theoraCopy;  // the Theora B block with its compression made "THEO"
  if (mt->formattype == FORMAT_VideoInfo) {
    const auto* vi = mt->cbFormat >= sizeof(VIDEOINFOHEADER) ? reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)
                                                             : nullptr;
    if (!vi) return false;
    if (mt->subtype == MEDIASUBTYPE_DMP4) FCodecId = 13, FVidFourCC = QStringLiteral("DMP4");
    else if (subtypeIs(mt, "mp4v")) FCodecId = 13, FVidFourCC = QStringLiteral("MP4V");
    // VIDEOINFOHEADER takes 88 bytes, 48 before the bitmap header and 40 for it. What follows is
    // codec data: a block of 100 bytes yields 12, one of exactly 88 none.
    takeLead(88, std::int64_t(mt->cbFormat) - 88);
    FBitRate = vi->dwBitRate;
    FBitErrorRate = vi->dwBitErrorRate;
    avgTimePerFrame = vi->AvgTimePerFrame;
    haveBmi = readAt(mt, 48, bmi);
  } else if (mt->formattype == FORMAT_VideoInfo2) {
    const auto* vi = mt->cbFormat >= sizeof(VIDEOINFOHEADER2) ? reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat)
                                                              : nullptr;
    if (!vi) return false;
    interlace(offsetof(VIDEOINFOHEADER2, dwInterlaceFlags));
    // The same layout with the longer header: the bitmap header starts at 72 and codec data at
    // 112.
    takeLead(112, std::int64_t(mt->cbFormat) - 112);
    FUseVIH2 = true;
    FBitRate = vi->dwBitRate;
    FBitErrorRate = vi->dwBitErrorRate;
    FPictAspectRatioX = vi->dwPictAspectRatioX;
    FPictAspectRatioY = vi->dwPictAspectRatioY;
    avgTimePerFrame = vi->AvgTimePerFrame;
    haveBmi = readAt(mt, 72, bmi);
  } else if (mt->formattype == FORMAT_MPEGVideo) {
    if (!mpegAllowed() || mt->cbFormat < offsetof(MPEG1VIDEOINFO, bSequenceHeader)) return false;
    const auto* vi = reinterpret_cast<const MPEG1VIDEOINFO*>(mt->pbFormat);
    FCodecId = 1 | (mpegDedicated ? kVideoDedicatedBit : 0);
    haveBmi = readAt(mt, 48, bmi);
    // The source rectangle gives the visible size; the bitmap header's size serves only when the
    // rectangle is empty.
    FAVIdx = vi->hdr.rcSource.right > 0 ? vi->hdr.rcSource.right : bmi.biWidth;
    FAVIdy = vi->hdr.rcSource.bottom > 0 ? vi->hdr.rcSource.bottom : bmi.biHeight;
    takeLead(offsetof(MPEG1VIDEOINFO, bSequenceHeader), vi->cbSequenceHeader);
    FBitRate = vi->hdr.dwBitRate;
    FBitErrorRate = vi->hdr.dwBitErrorRate;
    avgTimePerFrame = vi->hdr.AvgTimePerFrame;
    FVidFourCC = QStringLiteral("MPEG1");
  } else if (mt->formattype == FORMAT_MPEG2Video) {
    if (mt->cbFormat < offsetof(MPEG2VIDEOINFO, dwSequenceHeader)) return false;
    const auto* vi = reinterpret_cast<const MPEG2VIDEOINFO*>(mt->pbFormat);
    haveBmi = readAt(mt, 72, bmi);
    // No compression code means MPEG-2 itself. Otherwise another codec uses this block, FCodecId
    // stays 0, and SelectDecoder looks the codec up by its FOURCC.
    if (bmi.biCompression == 0) {
      if (!mpegAllowed()) return false;
      FCodecId = 2 | (mpegDedicated ? kVideoDedicatedBit : 0);
      // The structure ends at 136 bytes including one placeholder DWORD at 132, so a block no
      // longer than that carries no header. One of 200 bytes yields 200 - 132 = 68.
      if (std::int64_t(mt->cbFormat) - 136 > 0) takeLead(132, std::int64_t(mt->cbFormat) - 132);
      // This is the first field of the standard MPEG-2 video subtype, which is no FOURCC; other
      // subtypes carry theirs there.
      if (mt->subtype.Data1 != 0xE06D8026) FFourceCC = mt->subtype.Data1;
    } else {
      takeLead(132, vi->cbSequenceHeader);
    }
    FAVIdx = vi->hdr.rcSource.right > 0 ? vi->hdr.rcSource.right : bmi.biWidth;
    FAVIdy = vi->hdr.rcSource.bottom > 0 ? vi->hdr.rcSource.bottom : bmi.biHeight;
    FUseVIH2 = true;
    FBitRate = vi->hdr.dwBitRate;
    FBitErrorRate = vi->hdr.dwBitErrorRate;
    FPictAspectRatioX = vi->hdr.dwPictAspectRatioX;
    FPictAspectRatioY = vi->hdr.dwPictAspectRatioY;
    avgTimePerFrame = vi->hdr.AvgTimePerFrame;
    // Provisional for another codec in this block: CodecIdOfFourCC clears and replaces the name
    // when it does the lookup.
    FVidFourCC = QStringLiteral("MPEG2");
    interlace(offsetof(VIDEOINFOHEADER2, dwInterlaceFlags));
  } else if (mt->formattype == FORMAT_TheoraA) {
    std::int32_t w = 0, h = 0, num = 0, den = 0;
    if (!readAt(mt, 4, w) || !readAt(mt, 8, h) || !readAt(mt, 20, den) || !readAt(mt, 24, num)) return false;
    bmi = BITMAPINFOHEADER{};
    bmi.biSize = sizeof(BITMAPINFOHEADER);
    bmi.biCompression = MAKEFOURCC('T', 'H', 'E', 'O');
    bmi.biWidth = w;
    bmi.biHeight = h;
    haveBmi = true;
    // Turns the rate fraction into 100 ns units: den 25 and num 1 give 400000. A zero den gives 0,
    // which SelectDecoder replaces with its default.
    avgTimePerFrame = den ? 10000000LL * num / den : 0;
  } else if (mt->formattype == FORMAT_TheoraB) {
    if (mt->cbFormat < sizeof(VIDEOINFOHEADER)) return false;
    // Upstream's block is left as it is: the compression is overwritten in our copy.
    theoraCopy.assign(mt->pbFormat, mt->pbFormat + mt->cbFormat);
    const DWORD theo = MAKEFOURCC('T', 'H', 'E', 'O');
    std::memcpy(theoraCopy.data() + 48 + offsetof(BITMAPINFOHEADER, biCompression), &theo, sizeof theo);
    std::memcpy(&bmi, theoraCopy.data() + 48, sizeof bmi);
    haveBmi = true;
    if (mt->cbFormat > 88) {
      takeLead(88, std::int64_t(mt->cbFormat) - 88);
      // 118 bytes are needed to read up to b[117]. Width and height are big-endian 16-bit counts
      // of 16-pixel blocks: bytes 0 and 45 give 45 * 16 = 720. They take precedence over the
      // bitmap header.
      if (mt->cbFormat >= 118) {
        const BYTE* b = mt->pbFormat;
        bmi.biWidth = (b[114] * 256 + b[115]) * 16;
        bmi.biHeight = (b[116] * 256 + b[117]) * 16;
      }
    }
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(theoraCopy.data());
    FBitRate = vi->dwBitRate;
    FBitErrorRate = vi->dwBitErrorRate;
    avgTimePerFrame = vi->AvgTimePerFrame;
  } else {
    return false;
  }
  // The media type belongs to the caller, so the lead bytes are copied before it can go away.
  if (Fleadbytescnt <= 0 && lead && leadCount > 0) {
    Fleadbytes = std::make_unique<std::uint8_t[]>(size_t(leadCount));
    std::memcpy(Fleadbytes.get(), lead, size_t(leadCount));
    Fleadbytescnt = leadCount;
  }
  result = S_OK;
  return true;
}

HRESULT TFFVideoCodec::SelectDecoder(const AM_MEDIA_TYPE* mt) {
  const bool connected = InputPin()->IsConnected();
  // The same type is often offered again, first as a query and then when it is set; the working
  // decoder is kept then.
  if (FDecoder && IsEqualMediaTypeFormat(FmtIn, *mt, FmtInFormat)) {
    TBCAutoLock l(&FOutLock);
    RefreshOutputType();
    return S_OK;
  }
  HRESULT result = VFW_E_TYPE_NOT_ACCEPTED;
  std::unique_ptr<TBaseVideoCodec> old;
  bool madeNew = false;
  {
    // The decoder and the fields that describe its pictures change together under FOutLock.
    TBCAutoLock l(&FOutLock);
    old = std::move(FDecoder);
    FUseVIH2 = FOutVIH2Header;
    // Zero means undecided. ReadFormatBlock and the subtype tests below may set an id, and the
    // FOURCC lookup runs only if none did.
    FCodecId = 0;
    FBitRate = FBitErrorRate = 0;
    FTimePerFrame = 0;
    FPictAspectRatioX = FPictAspectRatioY = 0;
    Fleadbytes.reset();
    Fleadbytescnt = 0;
    BITMAPINFOHEADER bmi{};
    bool haveBmi = false;
    std::int64_t avgTimePerFrame = 0;
    HRESULT formatResult = VFW_E_TYPE_NOT_ACCEPTED;
    if (ReadFormatBlock(mt, connected, bmi, haveBmi, avgTimePerFrame, formatResult)) {
      result = formatResult;
      // A negative height marks a top-down bitmap, which is not accepted for compressed input.
      if (haveBmi && bmi.biHeight < 0) result = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (result == S_OK) {
      // Without a frame time 400000 units of 100 ns are assumed, which makes FAVIfps 25.
      FTimePerFrame = avgTimePerFrame ? avgTimePerFrame : 400000;
      FAVIfps = 10000000.0 / double(FTimePerFrame);
      if (haveBmi && bmi.biCompression != 0) FFourceCC = bmi.biCompression;
      // As with MPEG, a live connection overrides the user switch.
      const bool realOn = connected || FOptionCodecs[5];
      const std::uint32_t realBit = FOptionCodecs[66] ? kVideoDedicatedBit : 0;
      if (realOn) {
        for (const auto& [fourcc, id] : {std::pair{"RV20", 7u}, {"RV30", 70u}, {"RV40", 71u}, {"RV41", 71u}})
          if (mt->subtype == FourCCGuid(MAKEFOURCC(fourcc[0], fourcc[1], fourcc[2], fourcc[3]))) {
            FCodecId = id | realBit;
            FVidFourCC = QString::fromLatin1(fourcc);
          }
      }
      if (subtypeIs(mt, "VP50") && (FOptionCodecs[51] || connected)) FCodecId = 92, FVidFourCC = QStringLiteral("VP50");
      if (connected || FOptionCodecs[7]) {
        const std::uint32_t vp6Bit = FOptionCodecs[65] ? kVideoDedicatedBit : 0;
        if (subtypeIs(mt, "FLV4")) FCodecId = 94 | vp6Bit, FVidFourCC = QStringLiteral("FLV4");
        for (const char* v : {"VP60", "VP61", "VP62"})
          if (mt->subtype == FourCCGuid(MAKEFOURCC(v[0], v[1], v[2], v[3])))
            FCodecId = 93 | vp6Bit, FVidFourCC = QString::fromLatin1(v);
      }
      // The table is searched by the FOURCC QRLE, so this subtype is translated before the lookup.
      if (subtypeIs(mt, "rle ")) FFourceCC = MAKEFOURCC('Q', 'R', 'L', 'E');
      if (FCodecId == 0) FCodecId = CodecIdOfFourCC(connected, FFourceCC, FVidFourCC);
      // The dedicated bit has to be masked off before an id is compared with plain numbers.
      const std::uint32_t c = FCodecId & ~kVideoDedicatedBit;
      FIsMPEGx = c == 1 || c == 2;
      if (FCodecId == 0) {
        result = VFW_E_TYPE_NOT_ACCEPTED;
      } else {
        // The MPEG branches already took the size from the source rectangle; for the rest it comes
        // from the bitmap header here.
        if (!FIsMPEGx && mt->formattype != FORMAT_MPEG2Video) {
          FAVIdx = bmi.biWidth;
          FAVIdy = bmi.biHeight;
          std::uint32_t ax = 0, ay = 0;
          GetMediaTypeAspectRatio(*mt, ax, ay, FAVIdy, FAVIdx);
          if (ax && ay) FPictAspectRatioX = ax, FPictAspectRatioY = ay;
          if ((FAVIdx == 0 || FAVIdy == 0) && haveBmi) FAVIdx = bmi.biWidth, FAVIdy = bmi.biHeight;
        }
        // Decoders need a positive size. A connected output keeps its present dimensions until it
        // is renegotiated.
        if (FAVIdx <= 0 || FAVIdy <= 0) result = VFW_E_INVALIDMEDIATYPE;
        else if (!FOutput->IsConnected()) FoutDx = FAVIdx, FoutDy = FAVIdy;
      }
    }
    if (result == S_OK && !FDecoder) CreateDecoder(mt, result);
    madeNew = result == S_OK && FDecoder;
    if (madeNew) RefreshOutputType();
  }
  // The type is remembered only when a decoder was made, so a refused type is examined afresh next
  // time. The zero fill and the limit of 1024 bytes keep longer blocks within FmtInFormat.
  if (madeNew) {
    FmtIn = *mt;
    std::memset(FmtInFormat, 0, sizeof FmtInFormat);
    if (mt->pbFormat) std::memcpy(FmtInFormat, mt->pbFormat, mt->cbFormat < 1024 ? mt->cbFormat : 1024);
  }
  // A refused type puts the previous decoder back in place.
  if (!FDecoder) FDecoder = std::move(old);
  else if (old) FFreeObject.push_back(std::move(old));  // its pictures may still be referenced
  return result;
}

void TFFVideoCodec::CreateDecoder(const AM_MEDIA_TYPE* mt, HRESULT& result) {
  const std::uint32_t c = FCodecId & ~kVideoDedicatedBit;
  const bool dedicated = (FCodecId & kVideoDedicatedBit) != 0;
  const HWND wnd = VideoCodecMainWindow.load();
  auto tryEntry = [&](const TVideoCodecCandidate& e) {
    if (e.entryApplies && !e.entryApplies(c, FOptionCodecs)) return false;
    if (!e.create) return false;
    std::unique_ptr<TBaseVideoCodec> d(e.create());
    if (!d) return false;
    // Only candidates that ask for the full id see the dedicated bit.
    const std::uint32_t id = e.fullCodecId ? FCodecId : c;
    bool ok = false;
    // An exception while a library is set up counts as a refusal, so the next candidate still gets
    // its turn.
    try {
      ok = d->Init(e.library, id, std::uint32_t(FAVIdx), std::uint32_t(FAVIdy), FFourceCC, Fleadbytes.get(), Fleadbytescnt,
                   mt, wnd);
    } catch (...) {
      ok = false;
    }
    if (!ok) return false;
    d->FTakesDeep = true;  // the output sample's copy reduces 10-bit pictures
    FDecoder = std::move(d);
    return true;
  };
  if (dedicated) {
    int line = -1;
    for (const TVideoCodecCandidate& e : FCandidates) {
      if (e.line == 0) continue;
      if (line < 0 && e.lineMatches(c, FOptionCodecs)) line = e.line;
      if (e.line == line && tryEntry(e)) break;
    }
  }
  for (const TVideoCodecCandidate& e : FCandidates) {
    if (FDecoder) break;
    if (e.line == 0 && e.lineMatches(c, FOptionCodecs)) tryEntry(e);
  }
  if (!FDecoder) result = VFW_E_TYPE_NOT_ACCEPTED;
}

// A type offered while the output is connected refreshes the output type in place, and the next
// picture renegotiates it.
void TFFVideoCodec::RefreshOutputType() {
  if (!FOutput->IsConnected()) return;
  TBCMediaType mt = FOutput->CurrentMediaType();
  if ((mt.formattype != FORMAT_VideoInfo2 && mt.formattype != FORMAT_VideoInfo) || !mt.pbFormat) return;
  const bool vih2 = mt.formattype == FORMAT_VideoInfo2;
  // The block must hold the whole header before it is cast and written to.
  if (mt.cbFormat < (vih2 ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER))) return;
  RECT* src = vih2 ? &reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->rcSource
                   : &reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->rcSource;
  // In both headers rcTarget directly follows rcSource, so one step of the pointer reaches it.
  RECT* dst = src + 1;
  *src = *dst = RECT{0, 0, FAVIdx, FoutDy};
  REFERENCE_TIME* avg = vih2 ? &reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->AvgTimePerFrame
                             : &reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->AvgTimePerFrame;
  *avg = FTimePerFrame;
  BITMAPINFOHEADER* bih = vih2 ? &reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader
                               : &reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
  bih->biWidth = FoutDx;
  bih->biHeight = FoutDy;
  // The image size follows from the agreed colour space and dimensions, and the sample size must
  // agree with it.
  bih->biSizeImage = DWORD(OutputPictureBytes(FOutputMediaType, FoutDx, FoutDy));
  mt.lSampleSize = bih->biSizeImage;
  // Everything above changed a local copy, so the connection sees the new type only from here on.
  VideoOutputPin()->SetConnectionMediaType(mt);
  FForceReconnect = true;
}
