// The RealAudio wrapper: what it reads of the stream header, how it de-interleaves super-blocks,
// and when it decodes them, over a fake codec library. A real decode through the FFmpeg
// stand-in is in the integration tests.
#include <gtest/gtest.h>
#include <numeric>
#include <vector>
#include "codecs/audio/RealAudioCodec.h"
#include "demux/common/RealAudioHeader.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {

void be(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = std::uint8_t(v >> (8 * (bytes - 1 - i)));
}

// A wave format followed by a ".ra" header of the version given (4 or 5) with the interleaver,
// c x h super-blocks in s-byte pieces and three bytes of codec data; cut bytes dropped at the end.
std::vector<std::uint8_t> raBlock(int version, const char* interleaver, std::uint32_t c, std::uint16_t h,
                                  std::uint16_t s, std::size_t cut = 0) {
  std::vector<std::uint8_t> b(18 + 90, 0);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x2004, wf.nChannels = 1, wf.nSamplesPerSec = 8000, wf.wBitsPerSample = 16;
  std::memcpy(b.data(), &wf, 18);
  const std::size_t r = 18;
  std::memcpy(&b[r], ".ra\xFD", 4);
  be(b, r + 4, std::uint32_t(version), 2);
  be(b, r + 16, std::uint32_t(version), 2);
  be(b, r + 22, 2, 2);  // flavor
  be(b, r + 24, c, 4);
  be(b, r + 40, h, 2);
  be(b, r + 42, c, 2);
  be(b, r + 44, s, 2);
  std::size_t length;
  if (version == 4) {
    b[r + 56] = 4;
    std::memcpy(&b[r + 57], interleaver, 4);
    b[r + 61] = 4;
    std::memcpy(&b[r + 62], "cook", 4);
    length = r + 66 + 3;
  } else {
    std::memcpy(&b[r + 62], interleaver, 4);
    std::memcpy(&b[r + 66], "cook", 4);
    length = r + 74;
  }
  be(b, length, 3, 4);
  b[length + 4] = 0xA1, b[length + 5] = 0xA2, b[length + 6] = 0xA3;
  b.resize(length + 7 - cut);
  return b;
}

AM_MEDIA_TYPE audioType(std::vector<std::uint8_t>& block, const char* subtype = "COOK") {
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = FourCCGuid(MAKEFOURCC(subtype[0], subtype[1], subtype[2], subtype[3]));
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.data();
  return mt;
}

TEST(RealAudioFormat, TheHeaderGivesTheLayoutAndTheCodecData) {
  struct TCase {
    int version;
    const char* interleaver;
    std::size_t cut;
    bool ok;
    std::uint32_t kept;  // the interleaver id kept
  };
  const TCase cases[] = {
      {4, "Int4", 0, true, 0x34746E49}, {5, "genr", 0, true, 0x726E6567}, {5, "sipr", 0, true, 0x72706973},
      {5, "Int0", 0, true, 0},          {3, "Int4", 0, false, 0},         {5, "genr", 1, false, 0},  // codec data cut
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << c.interleaver << c.cut);
    std::vector<std::uint8_t> block = raBlock(c.version, c.interleaver, 24, 6, 12, c.cut);
    AM_MEDIA_TYPE mt = audioType(block);
    TRealAudioFormat f;
    ASSERT_EQ(ReadRealAudioFormat(&mt, f), c.ok);
    if (!c.ok) continue;
    EXPECT_TRUE(f.header);
    EXPECT_EQ(f.interleaver, c.kept);
    EXPECT_EQ(f.rai.coded_frame_size, 24u);
    EXPECT_EQ(f.rai.sub_packet_h, 6);
    EXPECT_EQ(f.rai.sub_packet_size, 12);
    EXPECT_EQ(f.rai.flavor, 2);
    EXPECT_EQ(f.extra, (std::vector<std::uint8_t>{0xA1, 0xA2, 0xA3}));
  }
  // Without a header the bytes behind the wave format are the codec data.
  std::vector<std::uint8_t> plain(18 + 2, 0);
  plain[18] = 7, plain[19] = 9;
  AM_MEDIA_TYPE mt = audioType(plain);
  TRealAudioFormat f;
  ASSERT_TRUE(ReadRealAudioFormat(&mt, f));
  EXPECT_FALSE(f.header);
  EXPECT_EQ(f.extra, (std::vector<std::uint8_t>{7, 9}));
}

TEST(RealAudioInterleave, GenrPutsEveryPieceOnceAndInt4StaysInside) {
  // genr, h = 4 rows of c = 4 bytes in 2-byte pieces: rows 0 and 2 fill the first half of each
  // column of pieces, rows 1 and 3 the second.
  std::vector<std::uint8_t> super(16), copy(64, 0xFF);
  std::iota(super.begin(), super.end(), 0);
  RealDeinterleaveCopy(super.data(), copy.data(), copy.size(), 4, 4, 2, false);
  EXPECT_EQ(std::vector<std::uint8_t>(copy.begin(), copy.begin() + 16),
            (std::vector<std::uint8_t>{0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15}));
  // Int4 with pieces of 2 (two rows): each row's pieces go to every other block, row by row.
  std::fill(copy.begin(), copy.end(), 0xFF);
  RealDeinterleaveCopy(super.data(), copy.data(), copy.size(), 4, 2, 2, true);
  EXPECT_EQ(copy[0], 0);
  EXPECT_EQ(copy[8], 2);
  EXPECT_EQ(copy[4], 4);
  EXPECT_EQ(copy[12], 6);
  // Header values that would place pieces past the copy area place none there.
  std::vector<std::uint8_t> small(24, 0xEE), big(96, 1);
  RealDeinterleaveCopy(big.data(), small.data(), 16, 24, 4, 8, true);
  EXPECT_EQ(small[16], 0xEE);
}

TEST(RealAudioInterleave, SiprSwapsNibbleGroupsInPairs) {
  // h = 4 rows of 48 bytes: 96 groups of 4 nibbles. Swapping is its own inverse and moves the
  // groups of the table's 38 pairs only.
  std::vector<std::uint8_t> super(4 * 48);
  for (std::size_t i = 0; i < super.size(); ++i) super[i] = std::uint8_t(i * 37 + 11);
  std::vector<std::uint8_t> once = super;
  RealSiprReorder(once.data(), 4, 48);
  const auto nibble = [](const std::vector<std::uint8_t>& b, int n) { return (n & 1) ? b[n >> 1] >> 4 : b[n >> 1] & 15; };
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(nibble(once, 63 * 4 + k), nibble(super, 0 * 4 + k));
    EXPECT_EQ(nibble(once, 80 * 4 + k), nibble(super, 77 * 4 + k));
    EXPECT_EQ(nibble(once, 4 * 4 + k), nibble(super, 4 * 4 + k));  // group 4 is in no pair
  }
  RealSiprReorder(once.data(), 4, 48);
  EXPECT_EQ(once, super);
}

// ---- a fake codec library: each block decodes to 20 ms of mono 16-bit sound, its first byte first ----
struct TFakeRa {
  TRADecoderParams params{};
  std::vector<std::uint8_t> extra;
  std::vector<std::uint8_t> firstBytes;
  int flavor = -1;
} ra;
int kInstance;
extern "C" std::int32_t raOpen2(void** i, const char*) { return *i = &kInstance, 0; }
extern "C" std::int32_t raInit(void*, const TRADecoderParams* p) {
  ra.params = *p;
  ra.extra.assign(p->extra, p->extra + p->extraLength);
  return 0;
}
extern "C" std::int32_t raFlavor(void*, std::uint16_t f) { return ra.flavor = f, 0; }
extern "C" std::int32_t raDecode(void*, const std::uint8_t* block, std::uint32_t, std::uint8_t* out, std::uint32_t* n,
                                 std::int32_t) {
  ra.firstBytes.push_back(block[0]);
  std::memset(out, 0, 320);
  out[0] = block[0];
  *n = 320;  // 20 ms at 8 kHz
  return 0;
}
extern "C" std::int32_t raNothing(void*) { return 0; }
extern "C" void* raProperty(void*, std::uint16_t, std::uint16_t, std::uint16_t*) { return nullptr; }

class TTimes final : public IAudioDelever {
 public:
  TTimes() : FSample("sample", nullptr, &FHr) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  IMediaSample* GetSample() override { return &FSample; }
  void SetMediaTime(std::int64_t t) override { times.push_back(t); }
  HRESULT FHr = S_OK;
  TBCMediaSample FSample;
  std::vector<std::int64_t> times;
};

TEST(RealAudioWrapper, ASuperBlockIsDecodedWhenItIsCompleteFromItsSyncPoint) {
  ra = {};
  RegisterVirtualModule(QStringLiteral("cook.dll"), {{"RAOpenCodec2", ExportAddress(&raOpen2)},
                                                     {"RAInitDecoder", ExportAddress(&raInit)},
                                                     {"RASetFlavor", ExportAddress(&raFlavor)},
                                                     {"RADecode", ExportAddress(&raDecode)},
                                                     {"RAFreeDecoder", ExportAddress(&raNothing)},
                                                     {"RACloseCodec", ExportAddress(&raNothing)},
                                                     {"RAGetFlavorProperty", ExportAddress(&raProperty)}});
  // genr, 4 rows of 4-byte blocks in 2-byte pieces.
  std::vector<std::uint8_t> block = raBlock(5, "genr", 4, 4, 2);
  AM_MEDIA_TYPE mt = audioType(block);
  TRealAudioCodec codec;
  ASSERT_TRUE(codec.init(QString(), 0x15014, &mt));
  EXPECT_EQ(codec.FDLLName, QStringLiteral("COOK.dll"));  // named after the subtype
  EXPECT_EQ(ra.params.subPacketSize, 2u);
  EXPECT_EQ(ra.params.codedFrameSize, 4u);
  EXPECT_EQ(ra.params.quality, 100);
  EXPECT_EQ(ra.extra, (std::vector<std::uint8_t>{0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(ra.flavor, 2);

  TTimes trans;
  REFERENCE_TIME start = 20000000, stop = 20400000;
  trans.FSample.SetTime(&start, &stop);
  trans.FSample.SetSyncPoint(TRUE);
  std::vector<std::uint8_t> out(4096);
  std::int32_t got = -1;
  std::vector<std::uint8_t> super(16);
  std::iota(super.begin(), super.end(), 0);
  // Three rows: nothing yet.
  ASSERT_TRUE(codec.decode(&trans, super.data(), 8, out.data(), 4096, got));
  EXPECT_EQ(got, 0);
  trans.FSample.SetSyncPoint(FALSE);
  ASSERT_TRUE(codec.decode(&trans, super.data() + 8, 4, out.data(), 4096, got));
  EXPECT_EQ(got, 0);
  // The last row and the first of the next super-block: four blocks, in de-interleaved order,
  // stamped from the sync point.
  std::vector<std::uint8_t> more{12, 13, 14, 15, 99, 99};
  ASSERT_TRUE(codec.decode(&trans, more.data(), std::uint32_t(more.size()), out.data(), 4096, got));
  EXPECT_EQ(got, 4 * 320);
  EXPECT_EQ(ra.firstBytes, (std::vector<std::uint8_t>{0, 4, 2, 6}));
  EXPECT_EQ(trans.times, std::vector<std::int64_t>{20000000});
  UnregisterVirtualModule(QStringLiteral("cook.dll"));
}

TEST(RealAudioWrapper, SyncPointsRepeatingOneTimeLeaveTheTimeRunning) {
  ra = {};
  RegisterVirtualModule(QStringLiteral("14_4.dll"), {{"RAOpenCodec2", ExportAddress(&raOpen2)},
                                                     {"RAInitDecoder", ExportAddress(&raInit)},
                                                     {"RADecode", ExportAddress(&raDecode)},
                                                     {"RAFreeDecoder", ExportAddress(&raNothing)},
                                                     {"RACloseCodec", ExportAddress(&raNothing)},
                                                     {"RAGetFlavorProperty", ExportAddress(&raProperty)}});
  // No header: 20-byte blocks as the RealMedia splitter gives them, every one a sync point at 0.
  std::vector<std::uint8_t> block(18, 0);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x2002, wf.nChannels = 1, wf.nSamplesPerSec = 8000, wf.wBitsPerSample = 16, wf.nBlockAlign = 20;
  std::memcpy(block.data(), &wf, 18);
  AM_MEDIA_TYPE mt = audioType(block, "14_4");
  TRealAudioCodec codec;
  ASSERT_TRUE(codec.init(QString(), 0x13000, &mt));
  TTimes trans;
  REFERENCE_TIME zero = 0;
  trans.FSample.SetTime(&zero, &zero);
  trans.FSample.SetSyncPoint(TRUE);
  std::vector<std::uint8_t> in(40, 1), out(4096);
  std::int32_t got = 0;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(codec.decode(&trans, in.data(), 40, out.data(), 4096, got));
  EXPECT_EQ(trans.times, (std::vector<std::int64_t>{0, 400000}));
  // After a seek the same time counts again.
  codec.OnSeek();
  ASSERT_TRUE(codec.decode(&trans, in.data(), 20, out.data(), 4096, got));
  EXPECT_EQ(trans.times.back(), 0);
  UnregisterVirtualModule(QStringLiteral("14_4.dll"));
}

// The library reads AAC's codec data behind a type byte, which the RealMedia splitter's bare
// decoder configuration lacks.
TEST(RealAudioWrapper, AacCodecDataReachesTheLibraryBehindItsTypeByte) {
  ra = {};
  RegisterVirtualModule(QStringLiteral("raac.dll"), {{"RAOpenCodec2", ExportAddress(&raOpen2)},
                                                     {"RAInitDecoder", ExportAddress(&raInit)},
                                                     {"RADecode", ExportAddress(&raDecode)},
                                                     {"RAFreeDecoder", ExportAddress(&raNothing)},
                                                     {"RACloseCodec", ExportAddress(&raNothing)},
                                                     {"RAGetFlavorProperty", ExportAddress(&raProperty)}});
  std::vector<std::uint8_t> block(18 + 2, 0);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x2006, wf.nChannels = 2, wf.nSamplesPerSec = 44100, wf.wBitsPerSample = 16;
  std::memcpy(block.data(), &wf, 18);
  block[18] = 0x12, block[19] = 0x10;
  AM_MEDIA_TYPE mt = audioType(block, "RAAC");
  TRealAudioCodec codec;
  ASSERT_TRUE(codec.init(QString(), 0x25000A, &mt));
  EXPECT_EQ(ra.extra, (std::vector<std::uint8_t>{2, 0x12, 0x10}));
  UnregisterVirtualModule(QStringLiteral("raac.dll"));
}

TEST(RealAudioWrapper, OnlyTheRealAudioCodecsNamesAreLoaded) {
  RegisterVirtualModule(QStringLiteral("evil.dll"), {{"RAOpenCodec2", ExportAddress(&raOpen2)}});
  std::vector<std::uint8_t> block = raBlock(5, "genr", 4, 4, 2);
  AM_MEDIA_TYPE mt = audioType(block, "evil");
  TRealAudioCodec codec;
  EXPECT_FALSE(codec.init(QString(), 0x25000A, &mt));
  EXPECT_EQ(codec.FHan, nullptr);
  UnregisterVirtualModule(QStringLiteral("evil.dll"));
}

}  // namespace
