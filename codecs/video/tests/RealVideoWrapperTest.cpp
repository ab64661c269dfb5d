// The RealVideo wrapper over a fake decoder library: what it opens the library with, how it
// checks a sample's segment table, and how a picture coded smaller than the stream is scaled up.
// Real decodes through the FFmpeg stand-in are in the integration tests.
#include <gtest/gtest.h>
#include <vector>
#include "codecs/video/RealVideoCodec.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {

// Replaces the RealVideo library with functions that record their arguments in the global rv, so
// the tests can see what the wrapper passed on. The fixture registers them as drv2.dll before each
// test; Init then opens that module, and Decode reads the segment table and calls the transform.
// The resulting picture reaches TTrans, which keeps a copy for the checks. The last test needs
// none of this and calls the plane scaler directly.
struct TFakeRv {
  TRVInitRecord init{};
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint32_t> hive;
  int transforms = 0;
  TRVTransformIn in{};
  std::uint32_t outW = 8, outH = 4;
} rv;
int kHandle;

// The record is copied because the tests read it after the call. The handle is just the address of
// a dummy variable, enough to be non-null; the 0 returned lets Init succeed.
extern "C" std::uint32_t rvFakeInit(const TRVInitRecord* r, void** h) { return rv.init = *r, *h = &kHandle, 0; }
extern "C" std::uint32_t rvFakeCustom(const TRVCustomMessage* m, void*) {
  // Each picture size takes two values, width and height, so a count of 3 copies six.
  rv.sizes.assign(m->sizes, m->sizes + 2 * m->count);
  return 0;
}
extern "C" std::uint32_t rvFakeHive(const TRVHiveMessage* m, void*) { return rv.hive.push_back(m->id), 0; }
// A picture of outW x outH: luma a horizontal ramp 0, 100, 200, ..., chroma 50 and 150.
extern "C" std::uint32_t rvFakeTransform(const std::uint8_t*, std::uint8_t* out, const TRVTransformIn* in,
                                       TRVTransformOut* o, void*) {
  ++rv.transforms;
  rv.in = *in;
  // The clip comes before the cast: column 3 gives 300, which would wrap to 44 as a byte and break
  // the rising ramp.
  for (std::uint32_t y = 0; y < rv.outH; ++y)
    for (std::uint32_t x = 0; x < rv.outW; ++x) out[y * rv.outW + x] = std::uint8_t(std::min(255u, 100 * x));
  // For 8 x 4 this is 32 luma bytes followed by 8 for each chroma plane, packed without padding.
  const std::size_t luma = std::size_t(rv.outW) * rv.outH, chroma = luma / 4;
  std::fill_n(out + luma, chroma, 50);
  std::fill_n(out + luma + chroma, chroma, 150);
  *o = {kRVPictureReady, 0, in->timeMs + 40, rv.outW, rv.outH};
  return 0;
}
extern "C" std::uint32_t rvFakeFree(void*) { return 0; }

// Stands in for the receiving filter. It lives on the test's stack, so AddRef and Release return a
// fixed 1 and never delete it.
class TTrans final : public IVideoDelever {
 public:
  TTrans() : FSample("sample", nullptr, &FHr) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SendSample(TBaseVideoCodec*, PAVPicture pic, bool, std::int32_t ww, std::int32_t hh, std::int32_t,
                     std::int32_t, std::int64_t stime, std::int64_t) override {
    w = ww, h = hh, start = stime;
    // Takes ww * hh bytes in one run, which treats the rows as lying end to end with no padding.
    luma.assign(pic->data[0], pic->data[0] + ww * hh);
    u = pic->data[1][0], v = pic->data[2][0];
    ++sent;
    return S_OK;
  }
  HRESULT RepeatSample() override { return S_OK; }
  IMediaSample* GetSample() override { return &FSample; }
  // In units of 100 ns, so 5000000 is 500 ms. The tests expect it added to the time given to the
  // library and taken off the time sent on.
  std::int64_t GetStartTime() override { return 5000000; }
  const AM_MEDIA_TYPE* GetInputMediaType() override { return nullptr; }

  // Has to be declared before FSample: members are built in declaration order, and FSample's
  // constructor receives this one's address.
  HRESULT FHr = S_OK;
  TBCMediaSample FSample;
  int sent = 0, w = 0, h = 0;
  std::int64_t start = 0;
  std::vector<std::uint8_t> luma;
  std::uint8_t u = 0, v = 0;
};

// Writes the lowest bytes of v with the highest first: 38 in four bytes becomes 00 00 00 26 in
// hex.
void putBE(std::vector<BYTE>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = BYTE(v >> (8 * (bytes - 1 - i)));
}

// An RV20 type of 16 x 8 with two extra picture sizes (8 x 4 and 12 x 8); full: the whole
// stream description, else only its codec data as the RealMedia splitter gives it.
std::vector<BYTE> realFormat(bool full, std::size_t cut = 0) {
  // The full form puts 26 bytes ahead of the codec data. With the 8 bytes of flags and version and
  // the 4 of extra sizes that makes 38, the length written at its start.
  const std::size_t at = sizeof(VIDEOINFOHEADER), codec = full ? 26 : 0;
  std::vector<BYTE> f(at + codec + 8 + 4, 0);
  auto* vi = reinterpret_cast<VIDEOINFOHEADER*>(f.data());
  vi->bmiHeader.biWidth = 16, vi->bmiHeader.biHeight = 8;
  if (full) {
    putBE(f, at, 38, 4);
    std::memcpy(&f[at + 4], "VIDORV20", 8);
    putBE(f, at + 12, 16, 2);
    putBE(f, at + 14, 8, 2);
  }
  putBE(f, at + codec, 2u << 16, 4);
  putBE(f, at + codec + 4, 0x20200002, 4);
  // Each pair is a width and a height in units of four pixels: 2, 1 is 8 x 4 and 3, 2 is 12 x 8.
  const BYTE extras[] = {2, 1, 3, 2};
  std::memcpy(&f[at + codec + 8], extras, 4);
  // A cut of 1 leaves three of these four bytes, so the second pair lacks its height.
  f.resize(f.size() - cut);
  return f;
}

// The type borrows the vector's memory, so the vector must outlive it and must not be resized
// while it is in use.
AM_MEDIA_TYPE realType(std::vector<BYTE>& format) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = FourCCGuid("RV20");
  mt.formattype = FORMAT_VideoInfo;
  mt.cbFormat = ULONG(format.size());
  mt.pbFormat = format.data();
  return mt;
}

class RealVideoWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    // rv is global and would otherwise carry calls and picture sizes over from the test before.
    rv = {};
    RegisterVirtualModule(QStringLiteral("drv2.dll"), {{"RV20toYUV420Init", ExportAddress(&rvFakeInit)},
                                                       {"RV20toYUV420CustomMessage", ExportAddress(&rvFakeCustom)},
                                                       {"RV20toYUV420HiveMessage", ExportAddress(&rvFakeHive)},
                                                       {"RV40toYUV420Transform", ExportAddress(&rvFakeTransform)},
                                                       {"RV20toYUV420Free", ExportAddress(&rvFakeFree)}});
  }
  void TearDown() override { UnregisterVirtualModule(QStringLiteral("drv2.dll")); }
};

TEST_F(RealVideoWrapper, OpensWithTheStreamDescriptionInEitherForm) {
  for (bool full : {true, false}) {
    SCOPED_TRACE(full);
    // Cleared for each form, so the second cannot pass on values the first left behind.
    rv = {};
    std::vector<BYTE> format = realFormat(full);
    AM_MEDIA_TYPE mt = realType(format);
    TRealVideoCodec codec;
    ASSERT_TRUE(codec.Init(QString(), 7, 16, 8, 0, nullptr, 0, &mt, 0));
    EXPECT_EQ(codec.FDLLName, QStringLiteral("drv2.dll"));
    EXPECT_EQ(rv.init.format, 11);
    EXPECT_EQ(rv.init.width, 16);
    EXPECT_EQ(rv.init.height, 8);
    EXPECT_EQ(rv.init.subFormatFlags, 2u << 16);
    EXPECT_EQ(rv.init.subFormatVersion, 0x20200002u);
    // The stream's own size comes first, followed by the two extra ones.
    EXPECT_EQ(rv.sizes, (std::vector<std::uint32_t>{16, 8, 8, 4, 12, 8}));
  }
  // A block that announces more extra sizes than it holds opens nothing.
  std::vector<BYTE> shortBlock = realFormat(false, 1);
  AM_MEDIA_TYPE mt = realType(shortBlock);
  TRealVideoCodec codec;
  EXPECT_FALSE(codec.Init(QString(), 7, 16, 8, 0, nullptr, 0, &mt, 0));
}

TEST_F(RealVideoWrapper, ASmallerPictureIsScaledUpToTheStreamSize) {
  std::vector<BYTE> format = realFormat(false);
  AM_MEDIA_TYPE mt = realType(format);
  TRealVideoCodec codec;
  ASSERT_TRUE(codec.Init(QString(), 7, 16, 8, 0, nullptr, 0, &mt, 0));
  TTrans trans;
  REFERENCE_TIME start = 10000000, stop = 10400000;
  trans.FSample.SetTime(&start, &stop);
  // One segment at offset 0 and four bytes of frame data.
  const std::uint8_t sample[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  ASSERT_EQ(codec.Decode(sample, sizeof sample, &trans, start, stop), S_OK);
  // Of the 13 bytes, one is the count and eight are the single table entry, which leaves 4. The
  // count byte is one less than the number of entries, and segmentCount carries it unchanged.
  EXPECT_EQ(rv.in.length, 4u);
  EXPECT_EQ(rv.in.segmentCount, 0u);
  EXPECT_EQ(rv.in.timeMs, 1500u);  // the sample's time plus the stream's start, in ms
  ASSERT_EQ(trans.sent, 1);
  EXPECT_EQ(trans.w, 16);
  EXPECT_EQ(trans.h, 8);
  // The fake returns its input time plus 40 ms, 1540 ms or 15400000 units, from which the stream's
  // start is taken off again.
  EXPECT_EQ(trans.start, 15400000 - 5000000);
  // Every row: the ramp 0..700 (clipped at 255) stretched over 16 samples, its last sample kept.
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t* row = &trans.luma[std::size_t(y) * 16];
    EXPECT_EQ(row[0], 0);
    // Doubling the width moves half a source pixel per output pixel, so this one lies midway
    // between 0 and 100.
    EXPECT_EQ(row[1], 50);
    EXPECT_EQ(row[2], 100);
    EXPECT_EQ(row[15], 255);
    EXPECT_TRUE(std::is_sorted(row, row + 16));
  }
  EXPECT_EQ(trans.u, 50);
  EXPECT_EQ(trans.v, 150);
  // A picture at the stream's size goes out as it is.
  rv.outW = 16, rv.outH = 8;
  ASSERT_EQ(codec.Decode(sample, sizeof sample, &trans, start, stop), S_OK);
  EXPECT_EQ(trans.luma[3], 255);
  // Unscaled, the second pixel is the ramp's own 100; the scaled picture had 50 here.
  EXPECT_EQ(trans.luma[1], 100);
  codec.OnSeek();
  // Comparing the whole list also shows that neither Init nor Decode sent such a message.
  EXPECT_EQ(rv.hive, std::vector<std::uint32_t>{kRVMessageReset});
}

TEST_F(RealVideoWrapper, SegmentTablesOutsideTheSampleReachNoLibrary) {
  std::vector<BYTE> format = realFormat(true);
  AM_MEDIA_TYPE mt = realType(format);
  TRealVideoCodec codec;
  ASSERT_TRUE(codec.Init(QString(), 7, 16, 8, 0, nullptr, 0, &mt, 0));
  TTrans trans;
  // A count byte of 3 announces four entries, 32 bytes, but only 9 bytes follow it.
  const std::uint8_t tableTooLong[] = {3, 1, 0, 0, 0, 0, 0, 0, 0, 0xAA};
  // The one entry fits, but its second little-endian word, the offset, is 9 while just two data
  // bytes remain.
  const std::uint8_t offsetPastTheData[] = {0, 1, 0, 0, 0, 9, 0, 0, 0, 0xAA, 0xBB};
  for (const auto& s : {std::vector<std::uint8_t>(std::begin(tableTooLong), std::end(tableTooLong)),
                        std::vector<std::uint8_t>(std::begin(offsetPastTheData), std::end(offsetPastTheData))})
    EXPECT_EQ(codec.Decode(s.data(), std::uint32_t(s.size()), &trans, 0, 0), S_OK);
  // Decode still answers S_OK for both samples: a bad sample is dropped without an error to the
  // caller.
  EXPECT_EQ(rv.transforms, 0);
  EXPECT_EQ(trans.sent, 0);
}

TEST(RealVideoScale, LinesFollowTheFixedPointInterpolation) {
  struct TCase {
    std::vector<std::uint8_t> in;
    std::uint32_t w, h, dw, dh;
    std::vector<std::uint8_t> out;
  };
  // Going from 2 to 4 pixels, the source positions are 0, 0.5, 1 and 1.5. The last has no right
  // neighbour, so the edge value is repeated: 0, 50, 100, 100. Rows behave the same way when the
  // height grows.
  const TCase cases[] = {
      {{0, 100}, 2, 1, 4, 1, {0, 50, 100, 100}},
      {{7}, 1, 1, 3, 1, {7, 7, 7}},
      // Columns first when only the height grows.
      {{0, 0, 200, 200}, 2, 2, 2, 4, {0, 0, 100, 100, 200, 200, 200, 200}},
      {{10, 20, 30}, 3, 1, 3, 1, {10, 20, 30}},
  };
  for (const TCase& c : cases) {
    std::vector<std::uint8_t> out(std::size_t(c.dw) * c.dh), scratch;
    ScaleRealVideoPlane(c.in.data(), c.w, c.h, out.data(), c.dw, c.dh, scratch);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
