// Which wrapper the decoder filter creates for an offered type, and in which order it tries them.
#include <gtest/gtest.h>
#include "DecoderHarness.h"
#include "codecs/table/CodecTable.h"

namespace {
using namespace vdtest;
using TInits = std::vector<std::pair<std::string, std::uint32_t>>;

// Runs SelectDecoder against scripted candidates that log each library name and codec id they are
// opened with and accept just the listed libraries. The order follows from the codec switches and
// the offered type, and the search ends at the first candidate that accepts. Candidates and
// switches must therefore be set before SelectDecoder is called. The other tests cover refused
// types, the default frame rate and a repeated type.
TEST(VideoDecoderSelection, CandidateOrder) {
  struct TCase {
    const char* name;
    const char* fourcc;
    bool subtypeOnly;         // the FourCC rides in the subtype (RealVideo)
    std::vector<int> on, off;  // codec switches
    std::vector<std::string> accepts;
    TInits tried;
  };
  // Marks an id handed to wmsdmod.dll in the cases that expect it: WMV3 is 73 without the bit and
  // 73 | D with it.
  const std::uint32_t D = kVideoDedicatedBit;
  const TCase cases[] = {
      {"Xvid without its library goes to the general one", "XVID", false, {}, {61}, {"libcodec.dll"},
       {{"wmsdmod.dll", 13}, {"libcodec.dll", 13}}},
      {"Xvid with its library tries it first", "XVID", false, {61}, {}, {"libcodec.dll"},
       {{"xviddll.dll", 13}, {"wmsdmod.dll", 13 | D}, {"libcodec.dll", 13}}},
      {"Xvid's library taking it ends the search", "XVID", false, {61}, {}, {"xviddll.dll"}, {{"xviddll.dll", 13}}},
      {"WMV3 without the dedicated bit never reaches the DMO", "WMV3", false, {}, {64, 69}, {"libcodec.dll"},
       {{"libcodec.dll", 73}}},
      {"WMV3 with the DMO switch tries the DMO with the full id", "WMV3", false, {64}, {69}, {"wmsdmod.dll"},
       {{"wmsdmod.dll", 73 | D}}},
      {"WMV3 with the Intel switch tries Intel first", "WMV3", false, {64, 69}, {}, {"libcodec.dll"},
       {{"LibIntelCodec.dll", 73}, {"wmsdmod.dll", 73 | D}, {"libcodec.dll", 73}}},
      {"RV40 with its switch tries the RealVideo wrapper first", "RV40", true, {66}, {}, {"libcodec.dll"},
       {{"", 71}, {"wmsdmod.dll", 71 | D}, {"libcodec.dll", 71}}},
  };
  for (const TCase& c : cases) {
    TDecoderUnderTest d;
    TFakeScript script;
    script.accepts = c.accepts;
    d.codec->SetDecoderCandidates(FakeCandidates(script));
    for (int i : c.on) d.codec->FOptionCodecs[i] = true;
    // Switches named in neither list keep the value the decoder was created with.
    for (int i : c.off) d.codec->FOptionCodecs[i] = false;
    char fourcc[5] = {};
    std::memcpy(fourcc, c.fourcc, 4);
    TBCMediaType mt = CompressedType(reinterpret_cast<const char(&)[5]>(fourcc));
    if (c.subtypeOnly) {
      auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat);
      // With the header's code cleared, the subtype alone is left to identify the codec.
      vi->bmiHeader.biCompression = 0;
    }
    EXPECT_EQ(d.codec->SelectDecoder(&mt), S_OK) << c.name;
    // An exact match checks the order and also that nothing was tried after the library that
    // accepted.
    EXPECT_EQ(script.inits, c.tried) << c.name;
  }
}

TEST(VideoDecoderSelection, Refusals) {
  TDecoderUnderTest d;
  TFakeScript script;
  script.accepts = {"libcodec.dll"};
  d.codec->SetDecoderCandidates(FakeCandidates(script));
  TBCMediaType unknown = CompressedType("ZZZZ");
  EXPECT_EQ(d.codec->SelectDecoder(&unknown), VFW_E_TYPE_NOT_ACCEPTED);
  // The negative height is refused as a type not accepted, whereas the zero size below counts as
  // an invalid media type.
  TBCMediaType upsideDown = CompressedType("XVID", false, 32, -16);
  EXPECT_EQ(d.codec->SelectDecoder(&upsideDown), VFW_E_TYPE_NOT_ACCEPTED);
  TBCMediaType noSize = CompressedType("XVID", false, 0, 0);
  EXPECT_EQ(d.codec->SelectDecoder(&noSize), VFW_E_INVALIDMEDIATYPE);
  d.codec->FOptionCodecs[2] = false;  // "CodecDIVX", the switch of the Xvid record
  TBCMediaType off = CompressedType("XVID");
  EXPECT_EQ(d.codec->SelectDecoder(&off), VFW_E_TYPE_NOT_ACCEPTED);
  // The candidates see this change without being set again, so they work on the script itself and
  // it has to stay alive as long as they are used. With nothing accepted, each candidate fails.
  script.accepts.clear();
  d.codec->FOptionCodecs[2] = true;
  TBCMediaType nobody = CompressedType("XVID");
  EXPECT_EQ(d.codec->SelectDecoder(&nobody), VFW_E_TYPE_NOT_ACCEPTED);
  // A failed search leaves no decoder behind.
  EXPECT_EQ(d.codec->FDecoder, nullptr);
}

TEST(VideoDecoderSelection, FrameRateDefaultsTo25) {
  TDecoderUnderTest d;
  TFakeScript script;
  script.accepts = {"libcodec.dll"};
  d.codec->SetDecoderCandidates(FakeCandidates(script));
  // The last argument gives a frame time of 0. The decoder then falls back to 400000 units of 100
  // ns, which is 10000000 / 400000 = 25 frames per second.
  TBCMediaType mt = CompressedType("XVID", false, 32, 16, 0);
  ASSERT_EQ(d.codec->SelectDecoder(&mt), S_OK);
  EXPECT_EQ(d.codec->FTimePerFrame, 400000);
  EXPECT_DOUBLE_EQ(d.codec->FAVIfps, 25.0);
  // The same type again keeps the decoder.
  TBaseVideoCodec* first = d.codec->FDecoder.get();
  const size_t inits = script.inits.size();
  EXPECT_EQ(d.codec->SelectDecoder(&mt), S_OK);
  EXPECT_EQ(d.codec->FDecoder.get(), first);
  // An unchanged log shows that no candidate was opened again, which the same pointer alone would
  // not prove.
  EXPECT_EQ(script.inits.size(), inits);
}

}  // namespace
