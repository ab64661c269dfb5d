// The MPEG-2 and Intel wrappers over scripted stand-ins of their libraries: what goes out before
// the first key picture, which times pictures carry, where parsing of a sample stops, and the
// time reordering of decode-order input. Real decodes are in the integration tests.
#include <gtest/gtest.h>
#include <deque>
#include <vector>
#include "codecs/video/FLV4VideoCodec.h"
#include "codecs/video/LibIntelCodec.h"
#include "codecs/video/LibMP2Codec.h"
#include "platform/dshow/BCAllocator.h"
#include "outside/pproc/PProcModules.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"

namespace {

// A short name for the value that stands for "no time" on the MPEG-2 side.
constexpr std::int64_t kNone = kMpeg2NoTime;

// What is kept of a sent picture. Samples are copied out during the call, since the planes may be
// reused afterwards.
struct TDelivered {
  std::int64_t start, stop;
  int w, h;
  std::uint8_t y, u;  // first luma and chroma sample
};

// The filter side: the current input sample and what the wrapper sends.
class TFakeTrans final : public IVideoDelever {
 public:
  TFakeTrans() : FSample("sample", nullptr, &FHr) {}
  std::int32_t FArx = 0, FAry = 0;
  // The address of the last luma plane, by which a test can tell the library's own plane from
  // another one.
  const std::uint8_t* FLastY = nullptr;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack or in the fixture, so the count is a constant and nothing
  // is ever deleted.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SendSample(TBaseVideoCodec*, PAVPicture pic, bool, std::int32_t ww, std::int32_t hh, std::int32_t arx,
                     std::int32_t ary, std::int64_t stime, std::int64_t etime) override {
    FOut.push_back({stime, etime, ww, hh, pic->data[0][0], pic->data[1][0]});
    FArx = arx, FAry = ary, FLastY = pic->data[0];
    return S_OK;
  }
  HRESULT RepeatSample() override { return S_OK; }
  IMediaSample* GetSample() override { return &FSample; }
  std::int64_t GetStartTime() override { return 0; }
  const AM_MEDIA_TYPE* GetInputMediaType() override { return nullptr; }
  void SetTimes(REFERENCE_TIME start, REFERENCE_TIME stop) { FSample.SetTime(&start, &stop); }
  // Null pointers take the times off the sample, which then counts as having none.
  void ClearTimes() { FSample.SetTime(nullptr, nullptr); }

  HRESULT FHr = S_OK;
  TBCMediaSample FSample;
  std::vector<TDelivered> FOut;
};

// ---- a scripted libmpeg2: each parse call takes the next step ----
struct TStep {
  // The value the parse call returns; 0 asks for data, 4 announces a picture, 7 and 8 may show
  // one, 9 and 10 are invalid.
  int state;
  int picture = -1;  // state 4: the picture parsed; 7/8: the picture shown
};
// The fake library's whole state sits in one global, because the plain C functions below have no
// other place to find it. SetUp clears it before each test.
struct TFakeMpeg2 {
  std::deque<TStep> steps;
  std::vector<std::int64_t> timesGiven;
  TMpeg2Info info{};
  TMpeg2Sequence seq{};
  TMpeg2Picture pictures[3]{};
  std::uint8_t planes[3][64 * 2]{};
  TMpeg2FBuf fbuf{};
} mp2;
// A non-null handle for the wrapper to pass around; the fakes ignore it and use the global
// directly.
TMpeg2Decoder* const kDecoder = reinterpret_cast<TMpeg2Decoder*>(&mp2);

extern "C" TMpeg2Decoder* fakeInit() { return kDecoder; }
extern "C" const TMpeg2Info* fakeInfo(TMpeg2Decoder*) { return &mp2.info; }
// The contents of each buffer are copied here, while the next variable keeps the raw address, so a
// test can compare both.
std::vector<std::vector<std::uint8_t>> buffersGiven;
const std::uint8_t* lastBufferStart = nullptr;
extern "C" void fakeBuffer(TMpeg2Decoder*, std::uint8_t* start, std::uint8_t* end) {
  buffersGiven.emplace_back(start, end);
  lastBufferStart = start;
}
extern "C" void fakeClose(TMpeg2Decoder*) {}
extern "C" void fakeSetRtStart(TMpeg2Decoder*, std::int64_t t) {
  mp2.timesGiven.push_back(t);
  // The picture now being parsed also gets the stamp, so it still carries its time when a later
  // step shows it.
  if (mp2.info.current_picture) const_cast<TMpeg2Picture*>(mp2.info.current_picture)->rtStart = t;
}
extern "C" int fakeParse(TMpeg2Decoder*) {
  // An exhausted script asks for more data, which is how a Decode call comes to its end.
  if (mp2.steps.empty()) return kMpeg2StateBuffer;
  const TStep s = mp2.steps.front();
  mp2.steps.pop_front();
  if (s.state == kMpeg2StatePicture) mp2.info.current_picture = &mp2.pictures[s.picture];
  if (s.state == kMpeg2StateSlice || s.state == kMpeg2StateEnd) {
    // A picture of -1 means that this state has nothing to show, and the wrapper then sees a null
    // pointer.
    mp2.info.display_picture = s.picture >= 0 ? &mp2.pictures[s.picture] : nullptr;
    mp2.info.display_fbuf = mp2.info.discard_fbuf = &mp2.fbuf;
  }
  return s.state;
}

// Sets up a wrapper on the scripted library, with an 8 x 8 progressive sequence and three
// pictures. A test sets the times on trans, runs a script through decode and looks at what arrived
// in trans.FOut.
class Mpeg2Wrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, since it would wipe the sequence, pictures and plane pointers set
    // below.
    mp2 = {};
    buffersGiven.clear();
    mp2.seq.width = mp2.seq.picture_width = 8;
    mp2.seq.height = mp2.seq.picture_height = 8;
    mp2.seq.chroma_width = mp2.seq.chroma_height = 4;
    mp2.seq.flags = kMpeg2SeqProgressive;
    mp2.info.sequence = &mp2.seq;
    const std::uint32_t coding[3] = {2, 1, 3};  // P, I, B
    for (int i = 0; i < 3; ++i) mp2.pictures[i] = {kNone, 0, 2, 0, 0, coding[i], {}};
    for (int p = 0; p < 3; ++p) {
      // Luma becomes 50 and the chroma planes 51 and 52, which cannot be mistaken for black with
      // its 0 and 128.
      std::fill(std::begin(mp2.planes[p]), std::end(mp2.planes[p]), std::uint8_t(50 + p));
      mp2.fbuf.buf[p] = mp2.planes[p];
    }
    // Init loads the library by this name and finds the fakes by their export names, so the
    // registration must come before it.
    RegisterVirtualModule(QStringLiteral("fakempeg2.dll"), {{"mpeg2_init", ExportAddress(&fakeInit)},
                                                            {"mpeg2_info", ExportAddress(&fakeInfo)},
                                                            {"mpeg2_buffer", ExportAddress(&fakeBuffer)},
                                                            {"mpeg2_parse", ExportAddress(&fakeParse)},
                                                            {"mpeg2_close", ExportAddress(&fakeClose)},
                                                            {"mpeg2_set_rtStart", ExportAddress(&fakeSetRtStart)}});
    ASSERT_TRUE(codec.Init(QStringLiteral("fakempeg2.dll"), 2, 8, 8, 0, nullptr, 0, nullptr, 0));
    // In units of 100 ns this is 40 ms a picture, the step by which the expected times below
    // advance.
    codec.FBaseAvgRate = 400000;
  }
  void TearDown() override { UnregisterVirtualModule(QStringLiteral("fakempeg2.dll")); }
  // The single byte has no meaning; the script alone decides what parsing finds.
  void decode(std::vector<TStep> steps) {
    mp2.steps.assign(steps.begin(), steps.end());
    std::uint8_t byte = 0;
    codec.Decode(&byte, 1, &trans, 0, 0);
  }
  TLibMP2Codec codec;
  TFakeTrans trans;
};

TEST_F(Mpeg2Wrapper, BlackUntilTheFirstKeyPictureThenTimesRunOnFromTheLastStop) {
  trans.SetTimes(1000, 2000);
  decode({{0}, {4, 0}, {7, 0}});  // a P picture before any I
  trans.SetTimes(500000, 600000);
  decode({{0}, {4, 1}, {7, 1}, {4, 2}, {7, 2}});  // the I, then a B in the same sample
  trans.ClearTimes();
  decode({{0}, {4, 0}, {8, 0}});  // no times on the sample
  ASSERT_EQ(trans.FOut.size(), 4u);
  EXPECT_EQ(trans.FOut[0].y, 0);
  EXPECT_EQ(trans.FOut[0].u, 128);
  EXPECT_EQ(trans.FOut[0].start, 1000);
  // The stop is the start plus the picture length, not the 2000 set on the sample.
  EXPECT_EQ(trans.FOut[0].stop, 1000 + 400000);
  EXPECT_EQ(trans.FOut[1].y, 50);
  EXPECT_EQ(trans.FOut[1].u, 51);
  EXPECT_EQ(trans.FOut[1].start, 500000);
  // Only the first picture of a sample carries its time; the rest count on.
  EXPECT_EQ(trans.FOut[2].start, 900000);
  EXPECT_EQ(trans.FOut[3].start, 1300000);
  EXPECT_EQ(trans.FOut[3].stop, 1700000);
  // One stamp for each parsed picture: the second picture of a sample and the one from a sample
  // without times get none.
  EXPECT_EQ(mp2.timesGiven, (std::vector<std::int64_t>{1000, 500000, kNone, kNone}));
}

// Both 9 and 10 count, and a valid state in between does not start the count again. The script has
// six of them, so its final step {7, 1} must still be waiting afterwards.
TEST_F(Mpeg2Wrapper, ParsingOfASampleEndsAtTheSixthInvalidState) {
  decode({{0}, {9}, {4, 1}, {10}, {9}, {9}, {9}, {9}, {7, 1}});
  EXPECT_TRUE(trans.FOut.empty());
  ASSERT_EQ(mp2.steps.size(), 1u);
  EXPECT_EQ(mp2.steps.front().state, 7);
}

TEST_F(Mpeg2Wrapper, SkippedPicturesAndMissingBuffersSendNothing) {
  mp2.pictures[1].flags |= kMpeg2PicSkip;
  decode({{0}, {4, 1}, {7, 1}, {8, -1}});
  EXPECT_TRUE(trans.FOut.empty());
}

// The library reads a buffer in place: what is fed stays with the wrapper, not the caller.
TEST_F(Mpeg2Wrapper, AFedSequenceHeaderIsKeptForTheLibraryToRead) {
  codec.OnSeek();
  std::vector<std::uint8_t> header{0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x13, 0xFF, 0xFF, 0xE0, 0x18};
  codec.FeedBitstream(header.data(), header.size());
  ASSERT_FALSE(buffersGiven.empty());
  EXPECT_EQ(buffersGiven.back(), header);
  // A different address shows that the wrapper made a copy. Clearing the caller's bytes and
  // reading the kept ones again then shows that the copy is independent.
  EXPECT_NE(lastBufferStart, header.data());
  const std::vector<std::uint8_t> kept(lastBufferStart, lastBufferStart + header.size());
  std::fill(header.begin(), header.end(), std::uint8_t(0));
  EXPECT_EQ(std::vector<std::uint8_t>(lastBufferStart, lastBufferStart + kept.size()), kept);
  const std::size_t fed = buffersGiven.size();
  codec.FeedBitstream(header.data(), 0);
  EXPECT_EQ(buffersGiven.size(), fed);  // nothing to feed
}

// The header's place in each MPEG format block; a length beyond the block is cut to it.
TEST(MpegSequenceHeader, ComesFromTheFormatBlockWithinItsBounds) {
  const std::vector<std::uint8_t> header{0x00, 0x00, 0x01, 0xB3, 1, 2, 3, 4, 5, 6, 7, 8};
  // One format block: where its length field and header bytes lie, the length it claims, its real
  // size and how many header bytes should come back.
  struct Case {
    GUID format;
    std::size_t lengthAt, bytesAt;
    DWORD length;
    std::size_t block;
    std::size_t expected;
  } cases[] = {
      {FORMAT_MPEGVideo, 92, 96, 12, 96 + 12, 12},
      {FORMAT_MPEG2Video, 116, 132, 12, 132 + 16, 12},
      {FORMAT_MPEG2Video, 116, 132, 0x7FFFFFFF, 132 + 8, 8},
      {FORMAT_MPEGVideo, 92, 96, 12, 96, 0},
      {FORMAT_VideoInfo, 92, 96, 12, 96 + 12, 0},
  };
  // The third block claims 0x7FFFFFFF bytes but has 8 behind offset 132, so 8 are expected. The
  // fourth ends where the header would begin, and the fifth has a format without a header; both
  // give nothing.
  for (const Case& c : cases) {
    std::vector<BYTE> block(c.block, 0);
    // The field is written only if it fits in the block; memcpy does this without needing an
    // aligned address.
    if (c.lengthAt + 4 <= block.size()) std::memcpy(block.data() + c.lengthAt, &c.length, 4);
    for (std::size_t i = 0; c.bytesAt + i < block.size() && i < header.size(); ++i) block[c.bytesAt + i] = header[i];
    AM_MEDIA_TYPE mt{};
    mt.formattype = c.format;
    mt.cbFormat = ULONG(block.size());
    mt.pbFormat = block.data();
    const std::vector<std::uint8_t> got = MpegSequenceHeaderOf(mt);
    EXPECT_EQ(got, std::vector<std::uint8_t>(header.begin(), header.begin() + std::ptrdiff_t(c.expected)))
        << c.block << " " << c.length;
  }
}

// Even rows must stay untouched and odd rows become averages. The cases mix odd and even row
// counts, and the stride of 20 puts some rows off a 16-byte boundary.
TEST(InterpolateLines, OddRowsBecomeTheAverageOfTheirNeighbours) {
  struct TCase {
    int rows;
    std::ptrdiff_t stride;
  };
  for (const TCase c : {TCase{2, 16}, TCase{5, 16}, TCase{6, 16}, TCase{7, 24}, TCase{6, 20}}) {
    SCOPED_TRACE(c.rows * 100 + c.stride);
    // Sized for the largest case, 7 rows of 24 bytes.
    alignas(16) std::uint8_t plane[7 * 24];
    // Steps of 37 wrap around at 256, so neighbouring rows differ and a wrong source row would
    // show.
    for (int i = 0; i < int(sizeof plane); ++i) plane[i] = std::uint8_t(i * 37);
    std::vector<std::uint8_t> before(plane, plane + sizeof plane);
    const int width = 13;  // an 8-byte group and a rest
    InterpolateLines(plane, width, c.rows, c.stride);
    for (int r = 0; r < c.rows; ++r)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t got = plane[r * c.stride + x];
        if (r % 2 == 0) {
          EXPECT_EQ(got, before[r * c.stride + x]);
        } else if (r + 1 < c.rows) {
          const int a = before[(r - 1) * c.stride + x], b = before[(r + 1) * c.stride + x];
          // Either rounding passes: for neighbours 10 and 13 the average may be 11 or 12, since
          // doubling gives 22 or 24 against a sum of 23.
          EXPECT_LE(std::abs(2 * got - a - b), 1) << r << "," << x;
        } else {
          // The last row has no lower neighbour; the row above it is even and unchanged, so
          // comparing within the result is enough.
          EXPECT_EQ(got, plane[(r - 1) * c.stride + x]);  // an even count: the last row repeats
        }
      }
  }
}

// ---- a scripted Intel library: one surface per call, the input's times recorded ----
struct TFakeIntel {
  TIntelSurface surface{};
  std::uint8_t y[8 * 4]{}, uv[8 * 2]{};
  int decodes = 0;
} intel;
TIntelDecoder* const kIntel = reinterpret_cast<TIntelDecoder*>(&intel);

extern "C" TIntelDecoder* fakeIntelInit(std::uint32_t, std::int32_t, std::int32_t, std::uint32_t,
                                        const std::uint8_t*, std::int32_t, const void*, void*) {
  return kIntel;
}
extern "C" std::int32_t fakeIntelDecode(TIntelDecoder*, const std::uint8_t* data, std::int32_t, TIntelSurface** s) {
  // A call without data yields no surface, so the fake never holds a picture back.
  if (!data) return 0;
  ++intel.decodes;
  intel.surface.CropW = 8;
  intel.surface.CropH = 4;
  intel.surface.Pitch = 8;
  intel.surface.Y = intel.y;
  intel.surface.UV = intel.uv;
  // Chroma is interleaved: even bytes are U with 100, odd bytes are V with 200.
  for (int i = 0; i < 16; ++i) intel.uv[i] = std::uint8_t(i % 2 ? 200 : 100);
  *s = &intel.surface;
  return 1;
}

// Times handed over in decode order must leave in display order. From the fourth picture on, the
// inputs 200, 600, 400 and 500 come out as 100, 200, 300 and 400.
TEST(IntelWrapper, DecodeOrderTimesComeOutSmallestFirstOnceTheyGoBack) {
  intel = {};
  RegisterVirtualModule(QStringLiteral("fakeintel.dll"), {{"Intel_Init", ExportAddress(&fakeIntelInit)},
                                                          {"Intel_Decode", ExportAddress(&fakeIntelDecode)}});
  TLibIntelCodec codec;
  // Codec id 13 must be refused even though the library loads; id 28 below is taken.
  EXPECT_FALSE(codec.Init(QStringLiteral("fakeintel.dll"), 13, 8, 4, 0, nullptr, 0, nullptr, 0));  // not served
  TLibIntelCodec h264;
  ASSERT_TRUE(h264.Init(QStringLiteral("fakeintel.dll"), 28, 8, 4, 0, nullptr, 0, nullptr, 0));
  TFakeTrans trans;
  std::uint8_t byte = 0;
  // I0 P3 B1 B2 P6 B4 B5 in decode order, 100 units a picture.
  for (std::int64_t t : {0, 300, 100, 200, 600, 400, 500}) h264.Decode(&byte, 1, &trans, t + 1000, t + 1100);
  std::vector<std::int64_t> starts;
  // Takes off the 1000 added to the inputs, which leaves the plain series to compare.
  for (const TDelivered& d : trans.FOut) starts.push_back(d.start - 1000);
  ASSERT_EQ(starts.size(), 7u);
  // The first time that goes back switches the table on; the picture then takes a slot the table
  // has not filled yet, and from the next one on the smallest of the three latest times.
  starts.erase(starts.begin() + 2);
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 300, 100, 200, 300, 400}));
  ASSERT_FALSE(trans.FOut.empty());
  EXPECT_EQ(trans.FOut[0].u, 100);  // the interleaved chroma split into its planes
  UnregisterVirtualModule(QStringLiteral("fakeintel.dll"));
}

// ---- a fake VP6 library: rows of known values, a packet of one byte 0 refused ----
struct TFakeFv {
  std::uint8_t y[4 * 8], u[2 * 8], v[2 * 8];
  int created = 0;
} fv;
extern "C" void* fakeFvCreate() { return ++fv.created, &fv; }
// Nothing to free: the handle is the address of a global.
extern "C" void fakeFvDestroy(void*) {}
// Returns 0 for success. A packet must be non-empty and start with a byte other than 0 to be
// accepted.
extern "C" int fakeFvDecode(void*, const std::uint8_t* data, int length) { return length > 0 && data[0] ? 0 : -1; }
extern "C" int fakeFvGetYUV(void*, std::uint8_t** planes, int* strides) {
  // Hands out the library's own planes, whose addresses a test can recognise later.
  planes[0] = fv.y, planes[1] = fv.u, planes[2] = fv.v;
  strides[0] = 8, strides[1] = strides[2] = 8;
  return 0;
}
extern "C" int fakeFvImageSize(void*, int* w, int* h) { return *w = 8, *h = 4, 0; }
// The display size differs from the coded 8 x 4 on purpose, so a mix-up of the two would be
// noticed.
extern "C" int fakeFvDisplaySize(void*, int* w, int* h) { return *w = 16, *h = 9, 0; }

TEST(Vp6Wrapper, Vp62AndVp6fComeUpsideDownTheOthersAsTheyAre) {
  // Each luma row holds its own value, 10 at the top to 13 at the bottom, so the first sample sent
  // tells which row came first.
  for (int r = 0; r < 4; ++r) std::fill_n(fv.y + 8 * r, 8, std::uint8_t(10 + r));
  RegisterVirtualModule(QStringLiteral("fakefv.dll"), {{"FV_CreateDecoder", ExportAddress(&fakeFvCreate)},
                                                       {"FV_DestroyDecoder", ExportAddress(&fakeFvDestroy)},
                                                       {"FV_DecodePacket", ExportAddress(&fakeFvDecode)},
                                                       {"FV_GetYUV", ExportAddress(&fakeFvGetYUV)},
                                                       {"FV_GetImageSize", ExportAddress(&fakeFvImageSize)},
                                                       {"FV_GetDisplaySize", ExportAddress(&fakeFvDisplaySize)}});
  struct TCase {
    const char* subtype;
    const char* fourcc;
    bool flipped;
  };
  // The media subtype and the FourCC are given separately, since they can differ, as with "FLV4"
  // and "vp6f".
  for (const TCase c : {TCase{"VP62", "VP62", true}, TCase{"FLV4", "vp6f", true}, TCase{"VP60", "VP60", false},
                        TCase{"VP61", "VP61", false}}) {
    SCOPED_TRACE(c.fourcc);
    AM_MEDIA_TYPE mt{};
    mt.subtype = FourCCGuid(MAKEFOURCC(c.subtype[0], c.subtype[1], c.subtype[2], c.subtype[3]));
    TFLV4VideoCodec codec;
    ASSERT_TRUE(codec.Init(QStringLiteral("fakefv.dll"), 93, 8, 4,
                           MAKEFOURCC(c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3]), nullptr, 0, &mt, 0));
    TFakeTrans trans;
    const std::uint8_t bad = 0, good = 1;
    EXPECT_EQ(codec.Decode(&bad, 1, &trans, 0, 0), E_FAIL);
    EXPECT_EQ(codec.Decode(&good, 1, &trans, 0, 0), S_OK);
    // Of the two packets one was refused, and that one must not have sent a picture.
    ASSERT_EQ(trans.FOut.size(), 1u);
    EXPECT_EQ(trans.FOut[0].w, 8);
    EXPECT_EQ(trans.FOut[0].h, 4);
    // The aspect comes from the display size, while width and height above come from the image
    // size.
    EXPECT_EQ(trans.FArx, 16);
    EXPECT_EQ(trans.FAry, 9);
    EXPECT_EQ(trans.FOut[0].y, c.flipped ? 13 : 10);
    // An unflipped picture is passed on in the library's own plane; a flipped one has to start at
    // another address.
    EXPECT_EQ(trans.FLastY == fv.y, !c.flipped);
  }
  UnregisterVirtualModule(QStringLiteral("fakefv.dll"));
}

// The stand-in library refuses what is no VP6.
TEST(Vp6Wrapper, TheStandInRefusesDamagedPackets) {
  // Makes the module name used by Init below known, so it has to run first.
  RegisterPProcModules();
  TFLV4VideoCodec codec;
  AM_MEDIA_TYPE mt{};
  mt.subtype = FourCCGuid("FLV4");
  ASSERT_TRUE(codec.Init(QStringLiteral("PProcDLL.dll"), 94, 64, 48, MAKEFOURCC('F', 'L', 'V', '4'), nullptr, 0, &mt, 0));
  TFakeTrans trans;
  // Five bytes are given and the remaining eleven are zero.
  const std::uint8_t junk[16] = {0xFF, 0x13, 0x37, 0x00, 0xAA};
  // A damaged packet has to be reported as a failure, and no picture may be sent for it.
  EXPECT_EQ(codec.Decode(junk, sizeof junk, &trans, 0, 0), E_FAIL);
  EXPECT_TRUE(trans.FOut.empty());
}

}  // namespace
