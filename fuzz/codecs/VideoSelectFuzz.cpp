// Any format block under each accepted format type, and the MPEG system-header skip over any
// payload: the decoder's reading stays inside the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "codecs/video/FFVideoCodec.h"
#include "platform/dshow/MediaGuids.h"

// Builds a video media type from the input and hands it to one long-lived codec object, whose only
// candidate accepts any id and creates a codec that just reads its lead bytes. The same block then
// goes through the MPEG header skip. Byte 0 selects subtype and format type, bytes 1 to 4 form a
// FourCC, and the rest is the format block.
int MpegHeaderSkipForTest(const BYTE* p, LONG length, const GUID& subtype);

namespace {
class TAnyCodec : public TBaseVideoCodec {
 public:
  // Reads each of the count bytes, so a lead pointer or count that reaches outside the block
  // causes a bad access here.
  bool Init(const QString&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::uint8_t* lead,
            std::int32_t count, const AM_MEDIA_TYPE*, HWND) override {
    volatile std::uint8_t sink = 0;
    for (std::int32_t i = 0; i < count; ++i) sink = sink ^ lead[i];
    return true;
  }
  HRESULT Decode(const std::uint8_t*, std::uint32_t, IVideoDelever*, std::int64_t, std::int64_t) override { return S_OK; }
  bool OnSeek() override { return true; }
};

const GUID kFormats[] = {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEGVideo, FORMAT_MPEG2Video,
                         "{A99F116C-DFFA-412C-95DE-725F99874826}"_guid, "{E69B30D1-7D65-4166-B990-103DA8C911E3}"_guid};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  // Created on the first input and kept by the reference taken here, so later inputs select again
  // on the same object.
  static TFFVideoCodec* codec = [] {
    auto* c = new TFFVideoCodec(QStringLiteral("fuzz"), true);
    c->NonDelegatingAddRef();
    std::vector<TVideoCodecCandidate> any{{0, [](std::uint32_t, const bool*) { return true; }, nullptr,
                                           [] { return static_cast<TBaseVideoCodec*>(new TAnyCodec); },
                                           QStringLiteral("libcodec.dll"), false}};
    c->SetDecoderCandidates(any);
    return c;
  }();
  DWORD fourcc;
  std::memcpy(&fourcc, data + 1, 4);
  const GUID subtypes[] = {MEDIASUBTYPE_MPEG2_VIDEO, MEDIASUBTYPE_MPEG1Packet, FourCCGuid(fourcc)};
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = subtypes[data[0] % 3];
  // With a first byte of 13, 13 % 3 = 1 gives the MPEG-1 packet subtype and 13 >> 2 = 3 gives
  // FORMAT_MPEG2Video.
  mt.formattype = kFormats[(data[0] >> 2) % 6];
  // An exact copy, so a read past the block shows under the sanitizer.
  std::vector<BYTE> block(data + 5, data + size);
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.empty() ? nullptr : block.data();
  codec->SelectDecoder(&mt);
  MpegHeaderSkipForTest(block.data(), LONG(block.size()), mt.subtype);
  return 0;
}
