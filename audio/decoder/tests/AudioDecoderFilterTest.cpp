// Which input types the audio decoder takes, and which codec it binds for them.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "tests/support/EnvGuard.h"

namespace {

// fakeInit appends each codec id it is asked to open, so the size counts opens. The list is shared
// by all tests, and the fixture's constructor empties it.
std::vector<std::uint32_t> gOpened;
// Only its address matters: fakeInit returns it as a non-null context. As it is static storage,
// fakeFree has nothing to release.
int gContext = 0;
void* fakeInit(std::uint32_t codecId, std::int32_t, std::int32_t, std::uint32_t, const std::uint8_t*, std::int32_t,
               const AM_MEDIA_TYPE*, void*) {
  gOpened.push_back(codecId);
  return &gContext;
}
void fakeFree(void*) {}

// A decoder filter with default settings and a codec library that opens every codec.
class TAudioDecoderUnderTest {
 public:
  TAudioDecoderUnderTest() : FEnv("ZUV_CONFIG_HOME", FDir.path().toLocal8Bit()) {
    CreateSettingsStore();
    if (SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, true))
      SettingsStore->CloseKey();
    // The fake library is in place before the filter is constructed, and the destructor removes it
    // only after releasing the filter.
    RegisterVirtualModule(QStringLiteral("libcodec.dll"),
                          {{"Codec_DecodeInit", ExportAddress(&fakeInit)}, {"Codec_DecodeFree", ExportAddress(&fakeFree)}});
    gOpened.clear();
    codec = new TFFAudioCodec(QStringLiteral("test"), false, CLSID_ZuvAudioCodec);
    // Takes the fixture's own reference. The destructor gives it back with NonDelegatingRelease,
    // so nothing here calls delete on the raw pointer.
    codec->NonDelegatingAddRef();
  }
  ~TAudioDecoderUnderTest() {
    codec->NonDelegatingRelease();
    UnregisterVirtualModule(QStringLiteral("libcodec.dll"));
  }
  TFFAudioCodec* codec;

 private:
  // Must stay declared before FEnv: members are initialised in declaration order, and FEnv's
  // initialiser reads FDir.path(). Destruction runs the other way, so FEnv goes before the
  // directory does.
  QTemporaryDir FDir;
  EnvGuard FEnv;
};

// Builds a 48 kHz WAVEFORMATEX type. Subtype and tag are separate arguments because they need not
// match: the raw PCM rows pair the "raw " subtype with tag 1. Block align, byte rate and extra
// size stay zero.
TBCMediaType audioType(REFGUID major, REFGUID subtype, WORD tag, WORD channels, WORD bits = 16) {
  TBCMediaType mt(major);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wf{};
  wf.wFormatTag = tag;
  wf.nChannels = channels;
  wf.nSamplesPerSec = 48000;
  wf.wBitsPerSample = bits;
  std::memcpy(mt.AllocFormatBuffer(sizeof wf), &wf, sizeof wf);
  return mt;
}

TEST(AudioDecoderFilter, InputTypes) {
  struct TCase {
    const char* name;
    TBCMediaType mt;
    // Pairs of an index into FOptionCodecs and the value to store there, applied before the type
    // is offered. An empty list tests the defaults.
    std::vector<std::pair<int, bool>> switches;
    HRESULT result;
    // Compared only when the result is S_OK, so the 0 in the refused rows is just a filler.
    std::uint32_t codecId;
  };
  // The ids mix decimal and hex: 86019 is 0x15003, next to the 0x15001 and 0x15002 of the MP3 and
  // AAC rows.
  const TCase cases[] = {
      {"AC-3 on an MPEG-2 PES", audioType(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_DOLBY_AC3, 0x2000, 2), {}, S_OK, 86019},
      {"AC-3 on another major type", audioType(MEDIATYPE_Video, MEDIASUBTYPE_DOLBY_AC3, 0x2000, 2), {},
       VFW_E_TYPE_NOT_ACCEPTED, 0},
      {"AAC by its tag", audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0xFF)), 0xFF, 2), {}, S_OK, 0x15002},
      {"AAC switched off is refused, not taken as AC-3", audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0xFF)), 0xFF, 2),
       {{7, false}, {5, true}}, VFW_E_TYPE_NOT_ACCEPTED, 0},
      {"MP3 by its layer", audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0x55)), 0x55, 2), {}, S_OK, 0x15001},
      {"an unknown tag", audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0x7777)), 0x7777, 2), {}, VFW_E_TYPE_NOT_ACCEPTED,
       0},
      {"16-bit raw PCM is off by default", audioType(MEDIATYPE_Audio, FourCCGuid("raw "), 1, 2), {},
       VFW_E_TYPE_NOT_ACCEPTED, 0},
      {"16-bit raw PCM switched on is converted by the filter", audioType(MEDIATYPE_Audio, FourCCGuid("raw "), 1, 2),
       {{18, true}}, S_OK, 0x250003},
  };
  for (const TCase& c : cases) {
    // A new filter for each case keeps one row's switches and recorded opens out of the next.
    TAudioDecoderUnderTest d;
    for (auto [i, on] : c.switches) d.codec->FOptionCodecs[i] = on;
    EXPECT_EQ(d.codec->CheckInputType(&c.mt), c.result) << c.name;
    if (c.result != S_OK) continue;
    // Bit 0x800000 is masked off first, so an id passes with or without it.
    EXPECT_EQ(d.codec->FcodecId & ~0x800000u, c.codecId) << c.name;
    // Ids 0x250001 to 0x250006 must be accepted without opening the library: 0x250003 expects no
    // recorded open, while 0x15002 expects exactly one.
    const bool own = c.codecId >= 0x250001 && c.codecId <= 0x250006;
    EXPECT_EQ(gOpened.size(), own ? 0u : 1u) << c.name;
  }
  TAudioDecoderUnderTest d;
  EXPECT_EQ(d.codec->CheckInputType(nullptr), E_POINTER);
}

TEST(AudioDecoderFilter, ChannelCountsForTheMixer) {
  // A count of 0 is taken as stereo and 8 is cut to 6, while 6 and 1 pass unchanged.
  for (auto [given, taken] : {std::pair{0, 2}, {8, 6}, {6, 6}, {1, 1}}) {
    TAudioDecoderUnderTest d;
    const TBCMediaType mt = audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0xFF)), 0xFF, WORD(given));
    ASSERT_EQ(d.codec->CheckInputType(&mt), S_OK);
    EXPECT_EQ(d.codec->FInFmt.nChannels, taken) << given << " channels";
    // The mixer's input mode has to agree with the stored input format, or it would step through
    // frames of the wrong width.
    EXPECT_EQ(d.codec->FPcmMixer.Fin_mode.nchans(), taken) << given << " channels";
  }
}

TEST(AudioDecoderFilter, SameTypeAgainKeepsTheDecoder) {
  TAudioDecoderUnderTest d;
  const TBCMediaType mt = audioType(MEDIATYPE_Audio, FourCCGuid(DWORD(0xFF)), 0xFF, 2);
  ASSERT_EQ(d.codec->CheckInputType(&mt), S_OK);
  ASSERT_EQ(d.codec->CheckInputType(&mt), S_OK);
  // Two accepted calls but one recorded open: the second call must reuse the decoder bound by the
  // first.
  EXPECT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(d.codec->GetCodecInfo(), QStringLiteral("(AAC 2-libcodec.dll)"));
  EXPECT_EQ(d.codec->GetCodecTag(), QStringLiteral("(0xFF) "));
}

}  // namespace
