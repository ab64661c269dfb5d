#include <gtest/gtest.h>

#include "pipeline/candidates/CandidateOrder.h"
#include "pipeline/candidates/CodecKinds.h"
#include "platform/dshow/FormatBlocks.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/dshow/MediaGuids.h"

namespace {

class TTestCandidate : public TBaseGraphFilter {
 public:
  TTestCandidate(const char* name, LONGLONG merit, TArrayOFGuid pairs) : TBaseGraphFilter(GUID_NULL, merit) {
    FFilterName = QString::fromLatin1(name);
    FGuidList.AddArray(pairs);
  }
  HRESULT CreateFilter(IBaseFilter**, IUnknown**) override { return E_NOTIMPL; }
};

const GUID xvidUpper = FourCCGuid("XVID");
const GUID xvidLower = FourCCGuid("xvid");

TEST(Candidates, CompatibleAndExact) {
  struct Case {
    const char* what;
    TArrayOFGuid own, asked;
    bool compatible, exact;
  } cases[] = {
      {"video wildcard", {MEDIATYPE_Video, GUID_NULL}, {MEDIATYPE_Video, MEDIASUBTYPE_YV12}, true, false},
      {"video wildcard, audio asked", {MEDIATYPE_Video, GUID_NULL}, {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, false, false},
      {"major wildcard", {GUID_NULL, MEDIASUBTYPE_PCM}, {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, true, false},
      {"asked wildcard", {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, {MEDIATYPE_Audio, GUID_NULL}, true, false},
      {"same pair", {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, true, true},
      {"FourCC case", {MEDIATYPE_Video, xvidLower}, {MEDIATYPE_Video, xvidUpper}, true, false},
      {"FourCC differs", {MEDIATYPE_Video, FourCCGuid("DIV3")}, {MEDIATYPE_Video, xvidUpper}, false, false},
      {"second pair matches",
       {MEDIATYPE_Audio, MEDIASUBTYPE_PCM, MEDIATYPE_Video, xvidUpper},
       {MEDIATYPE_Stream, GUID_NULL, MEDIATYPE_Video, xvidUpper},
       true,
       true},
      {"no pairs", {}, {MEDIATYPE_Video, xvidUpper}, false, false},
      {"odd GUID is no pair", {MEDIATYPE_Video}, {MEDIATYPE_Video, xvidUpper}, false, false},
  };
  for (const Case& c : cases) {
    TTestCandidate candidate(c.what, 0, c.own);
    EXPECT_EQ(candidate.IsCompatible(c.asked), c.compatible) << c.what;
    EXPECT_EQ(candidate.IsExactMatch(c.asked), c.exact) << c.what;
  }
  // A FourCC match needs the rest of the GUID to agree.
  GUID odd = xvidLower;
  odd.Data4[7] ^= 1;
  TTestCandidate candidate("odd", 0, {MEDIATYPE_Video, odd});
  EXPECT_FALSE(candidate.IsCompatible({MEDIATYPE_Video, xvidUpper}));
}

TEST(Candidates, RendererCandidateAcceptsAnyVideo) {
  TRenGraphFilter renderer(CLSID_VideoMixingRenderer9, MakeLongMerit(0x800000));
  EXPECT_TRUE(renderer.IsCompatible({MEDIATYPE_Video, MEDIASUBTYPE_RGB32}));
  EXPECT_FALSE(renderer.IsExactMatch({MEDIATYPE_Video, MEDIASUBTYPE_RGB32}));
  EXPECT_EQ(renderer.FMerit.Val, MakeLongMerit(0x800000));
}

TEST(Candidates, LongMeritFields) {
  TLongMerit m;
  m.Val = MakeLongMerit(0x600000);
  EXPECT_EQ(m.mid(), 0x600000u);
  EXPECT_EQ(m.low(), 0);
  EXPECT_EQ(m.high(), 0);
  m.SetHigh(1);
  EXPECT_EQ(m.Val, MeritAboveSystem + MakeLongMerit(0x600000));
  m.SetMid(0xFFFFFFFF);
  m.SetLow(7);
  EXPECT_EQ(m.mid(), 0xFFFFFFFFu);
  EXPECT_EQ(m.high(), 1);
  EXPECT_EQ(m.low(), 7);
  EXPECT_EQ(MeritDoNotUse, 0x2000000000LL);
  EXPECT_EQ(MeritUseRegistered, 0x2000010000LL);
  EXPECT_EQ(MeritAboveSystem, 0x1000000000000LL);
}

TEST(Candidates, OrderIsMeritThenExactMatch) {
  const TArrayOFGuid asked = {MEDIATYPE_Video, xvidUpper};
  const TArrayOFGuid exact = asked, wildcard = {MEDIATYPE_Video, GUID_NULL};
  TTestCandidate a("A", MakeLongMerit(0x600000), wildcard);
  TTestCandidate b("B", MakeLongMerit(0x600000), exact);
  TTestCandidate c("C", MakeLongMerit(0x800000), wildcard);
  TTestCandidate d("D", MakeLongMerit(0x200001), exact);
  TTestCandidate e("E", MakeLongMerit(0x600000), exact);
  TTestCandidate f("F", MeritAboveSystem + 5, wildcard);
  TTestCandidate g("G", -1, exact);  // signed: below everything
  TTestCandidate h("H", MakeLongMerit(0x600000), wildcard);

  auto order = [&](std::vector<TBaseGraphFilter*> list) {
    QString names;
    for (const TSortFilter& s : SortedCandidates(list, asked)) names += s.pFilter->FFilterName;
    return names.toStdString();
  };
  // Equal entries (B/E, A/H) come out where the quicksort puts them (traced by hand).
  EXPECT_EQ(order({&a, &b, &c, &d, &e, &f, &g, &h}), "FCEBAHDG");
  EXPECT_EQ(order({&a, &b}), "BA");
  EXPECT_EQ(order({&b, &a}), "BA");
  EXPECT_EQ(order({&a}), "A");
  EXPECT_EQ(order({}), "");
}

TEST(CodecKinds, PairsPerKind) {
  struct Case {
    int kind;
    int pairs;
    GUID firstMajor, firstSub, lastMajor, lastSub;
  } cases[] = {
      {0, 2, MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Packet, MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Payload},
      {1, 4, MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_MPEG2_VIDEO, MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO},
      {2, 1, MEDIATYPE_Audio, FourCCGuid(0x55), MEDIATYPE_Audio, FourCCGuid(0x55)},
      {3, 4, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Audio, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1Packet},
      {4, 4, MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_MPEG2_AUDIO, MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO},
      {5, 5, MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_DOLBY_AC3, MEDIATYPE_Audio, FourCCGuid(0x2000)},
      {6, 5, MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_DTS, MEDIATYPE_Audio, FourCCGuid(0x2001)},
      {7, 1, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM},
      {8, 1, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1System, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1System},
      {9, 1, MEDIATYPE_Stream, MEDIASUBTYPE_QTMovie, MEDIATYPE_Stream, MEDIASUBTYPE_QTMovie},
      {10, 4, MEDIATYPE_Audio, FourCCGuid(0xFF), MEDIATYPE_Audio, "{AACE71A1-8259-4250-8583-49613AF31C93}"_guid},
      {11, 2, MEDIATYPE_Audio, "{CDDCA2D5-6D75-4F98-840E-737BEDD5C63B}"_guid, MEDIATYPE_Audio,
       "{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}"_guid},
      {12, 4, MEDIATYPE_Video, FourCCGuid("XVID"), MEDIATYPE_Video, FourCCGuid("XVIX")},
      {13, 7, MEDIATYPE_Video, FourCCGuid("DIV3"), MEDIATYPE_Video, FourCCGuid("COL1")},
      {14, 5, MEDIATYPE_Video, FourCCGuid("DIVX"), MEDIATYPE_Video, FourCCGuid("DXGM")},
      {15, 6, MEDIATYPE_Video, FourCCGuid("DX50"), MEDIATYPE_Video, FourCCGuid("DM4V")},
      {16, 4, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT, MEDIATYPE_Stream,
       "{138AA9A4-1EE2-4C5B-988E-19ABFDBC8A11}"_guid},
      {17, 1, MEDIATYPE_Stream, "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid, MEDIATYPE_Stream,
       "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid},
      {18, 4, MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_DVD_LPCM_AUDIO, MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO},
      {19, 1, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio, MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio},
      {20, 4, MEDIATYPE_Video, FourCCGuid("H264"), MEDIATYPE_Video, FourCCGuid("DAVC")},
      {21, 2, MEDIATYPE_Video, FourCCGuid("WVC1"), MEDIATYPE_Video, FourCCGuid("VC1 ")},
      {22, 1, MEDIATYPE_Video, FourCCGuid("AVC1"), MEDIATYPE_Video, FourCCGuid("AVC1")},
  };
  ASSERT_EQ(std::size(cases), size_t(CodecKindCount));
  for (const Case& c : cases) {
    TGUIDArray list;
    GetCodecMediaTypes(c.kind, &list, true);
    ASSERT_EQ(list.Count(), 2 * c.pairs) << c.kind;
    EXPECT_EQ(list.Items(0), c.firstMajor) << c.kind;
    EXPECT_EQ(list.Items(1), c.firstSub) << c.kind;
    EXPECT_EQ(list.Items(list.Count() - 2), c.lastMajor) << c.kind;
    EXPECT_EQ(list.Items(list.Count() - 1), c.lastSub) << c.kind;
  }
}

TEST(CodecKinds, UnknownKindAddsNothingAndAppendsOtherwise) {
  TGUIDArray list{MEDIATYPE_Text, GUID_NULL};
  GetCodecMediaTypes(23, &list, false);
  GetCodecMediaTypes(-1, &list, false);
  EXPECT_EQ(list.Count(), 2);
  GetCodecMediaTypes(2, &list, false);
  EXPECT_EQ(list.Count(), 4);
  GetCodecMediaTypes(23, &list, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST(CodecKinds, ListsOverlap) {
  TGUIDArray ac3, dts, one{MEDIATYPE_Audio};
  GetCodecMediaTypes(ckAc3, &ac3, true);
  GetCodecMediaTypes(ckDts, &dts, true);
  TGUIDArray mixed{MEDIATYPE_Audio, FourCCGuid(0x2001)};
  EXPECT_FALSE(MediaTypeListsOverlap(&ac3, &dts));
  EXPECT_TRUE(MediaTypeListsOverlap(&mixed, &dts));
  EXPECT_TRUE(MediaTypeListsOverlap(&dts, &mixed));
  EXPECT_FALSE(MediaTypeListsOverlap(&one, &ac3));
  TGUIDArray wildcard{MEDIATYPE_Audio, GUID_NULL};
  EXPECT_FALSE(MediaTypeListsOverlap(&wildcard, &ac3));  // no wildcards here
}

TEST(CodecKinds, ListPredicates) {
  const GUID lpcm = MEDIASUBTYPE_DVD_LPCM_AUDIO;
  struct Case {
    const char* what;
    TArrayOFGuid list;
    bool pcm, mpegVideo, rgb8, mpegAudio, dts, ac3, divx;
  } cases[] = {
      {"PCM", {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, true, false, false, false, false, false, false},
      {"float", {MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT}, true, false, false, false, false, false, false},
      {"MPEG-2 video in PES", {MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_MPEG2_VIDEO}, false, true, false, false, false, false,
       false},
      {"MPEG-1 VideoCD", {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1VideoCD}, false, true, false, false, false, false, false},
      {"RGB8", {MEDIATYPE_Video, MEDIASUBTYPE_RGB8}, false, false, true, false, false, false, false},
      {"MP3", {MEDIATYPE_Audio, FourCCGuid(0x55)}, false, false, false, true, false, false, false},
      {"LPCM in a pack", {MEDIATYPE_MPEG2_PACK, lpcm}, false, false, false, true, false, false, false},
      {"LPCM as audio", {MEDIATYPE_Audio, lpcm}, false, false, false, false, false, false, false},
      {"DTS tag, any major", {MEDIATYPE_Stream, FourCCGuid(0x2001)}, false, false, false, false, true, false, false},
      {"AC-3 in DVD pack", {MEDIATYPE_DVD_ENCRYPTED_PACK, MEDIASUBTYPE_DOLBY_AC3}, false, false, false, false, false,
       true, false},
      {"DivX family", {MEDIATYPE_Video, FourCCGuid("dx50"), MEDIATYPE_Video, FourCCGuid("DIV3")}, false, false, false,
       false, false, false, true},
      {"DivX and H.264", {MEDIATYPE_Video, FourCCGuid("XVID"), MEDIATYPE_Video, FourCCGuid("H264")}, false, false,
       false, false, false, false, false},
      {"empty", {}, false, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasPcmAudioType(c.list), c.pcm) << c.what;
    EXPECT_EQ(HasMpegVideoType(c.list), c.mpegVideo) << c.what;
    EXPECT_EQ(HasRgb8VideoType(c.list), c.rgb8) << c.what;
    EXPECT_EQ(HasMpegAudioType(c.list), c.mpegAudio) << c.what;
    EXPECT_EQ(HasDtsType(c.list), c.dts) << c.what;
    EXPECT_EQ(HasAc3Type(c.list), c.ac3) << c.what;
    EXPECT_EQ(AllDivxSubtypes(c.list), c.divx) << c.what;
  }
}

TEST(CodecKinds, Ac3SpdifWaveType) {
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = 0x92;
  wfx.wBitsPerSample = 16;
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = sizeof(wfx);
  mt.pbFormat = reinterpret_cast<BYTE*>(&wfx);
  EXPECT_TRUE(IsAc3SpdifWaveType(&mt));
  mt.subtype = MEDIASUBTYPE_DOLBY_AC3_SPDIF;
  EXPECT_TRUE(IsAc3SpdifWaveType(&mt));
  wfx.wBitsPerSample = 24;
  EXPECT_FALSE(IsAc3SpdifWaveType(&mt));
  wfx.wBitsPerSample = 16;
  wfx.wFormatTag = 1;
  EXPECT_FALSE(IsAc3SpdifWaveType(&mt));
  wfx.wFormatTag = 0x92;
  mt.pbFormat = nullptr;
  EXPECT_FALSE(IsAc3SpdifWaveType(&mt));
  EXPECT_FALSE(IsAc3SpdifWaveType(nullptr));
}

}  // namespace
