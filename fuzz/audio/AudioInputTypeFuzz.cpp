// Any format block under each accepted format type and many subtypes: the decoder's reading of
// it stays inside the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "audio/decoder/FFAudioCodec.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {
// Byte 0 chooses major type, subtype and format type, bytes 1 to 5 feed two of the candidate
// subtypes, and the rest becomes the format block handed to CheckInputType. One codec object
// serves the whole process. Its init and free exports are the stubs below, so a successful init
// yields just the address of this variable.
int gContext;
void* fakeInit(std::uint32_t, std::int32_t, std::int32_t, std::uint32_t, const std::uint8_t*, std::int32_t,
               const AM_MEDIA_TYPE*, void*) {
  return &gContext;
}
void fakeFree(void*) {}
const GUID kFormats[] = {FORMAT_WaveFormatEx, "{44E04F43-58B3-4DE1-9BAA-8901F852DAE4}"_guid,
                         "{B36E107F-A938-4387-93C7-55E966757473}"_guid, "{6BDDFA7E-9F22-46A9-AB5E-884EFF294D9F}"_guid};
const GUID kMajors[] = {MEDIATYPE_Audio, MEDIATYPE_MPEG2_PES};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  // Made on the first input of six bytes or more and never released, so state it keeps carries
  // over between inputs.
  static TFFAudioCodec* codec = [] {
    RegisterVirtualModule(QStringLiteral("libcodec.dll"),
                          {{"Codec_DecodeInit", ExportAddress(&fakeInit)}, {"Codec_DecodeFree", ExportAddress(&fakeFree)}});
    auto* c = new TFFAudioCodec(QStringLiteral("fuzz"), true, CLSID_ZuvAudioCodec);
    c->NonDelegatingAddRef();
    return c;
  }();
  DWORD fourcc;
  std::memcpy(&fourcc, data + 2, 4);
  const GUID subtypes[] = {FourCCGuid(DWORD(data[1] | data[2] << 8)), MEDIASUBTYPE_DOLBY_AC3, MEDIASUBTYPE_DVD_LPCM_AUDIO,
                           FourCCGuid("raw "), FourCCGuid(fourcc)};
  AM_MEDIA_TYPE mt{};
  mt.majortype = kMajors[data[0] & 1];
  // The fields share bits: 0x35 gives the second major type, subtype 26 % 5 = 1 and format type 3.
  mt.subtype = subtypes[(data[0] >> 1) % 5];
  mt.formattype = kFormats[(data[0] >> 4) & 3];
  std::vector<BYTE> block(data + 6, data + size);  // exactly sized: a read past it shows
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.empty() ? nullptr : block.data();
  codec->CheckInputType(&mt);
  return 0;
}
