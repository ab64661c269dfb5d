// The picture decoders over the recording accelerator: VC-1 re-timing from decoding to display
// order, the store's hold-back, the end of the stream, and the bitstream the accelerator gets.
#include "codecs/dxva2/DXVADecoderH264.h"
#include "codecs/dxva2/DXVADecoderVC1.h"
#include "codecs/dxva2/tests/DxvaHarness.h"

namespace {

using namespace dxvatest;

// The fields add up to 13, 12 and 7 bits, 32 in all, so the record is exactly four bytes. The
// maximum of two B pictures near its end decides how wmv3Frame codes the picture type.
std::vector<std::uint8_t> wmv3Header() {
  TBitWriter w;
  w.put(0b0100, 4), w.put(0, 3), w.put(0, 5), w.put(1, 1);
  w.put(0, 1), w.put(0, 1), w.put(1, 1), w.put(0, 1), w.put(0, 1), w.put(0, 2), w.put(0, 1), w.put(0, 1), w.put(0, 1),
      w.put(0, 1), w.put(0, 1);
  w.put(2, 3), w.put(0, 2), w.put(0, 1), w.put(1, 1);
  return w.bytes();
}

// A main-profile picture header of the type ('I', 'P' or 'B') and some payload.
std::vector<std::uint8_t> wmv3Frame(char type) {
  TBitWriter w;
  w.put(0, 2);  // FRMCNT
  if (type == 'P') w.put(1, 1);
  if (type == 'I') w.put(0b01, 2);
  if (type == 'B') w.put(0b00, 2), w.put(0b000, 3);  // BFRACTION 1/2
  if (type == 'I') w.put(0, 7);                       // buffer fullness
  w.put(5, 5), w.put(0, 1);                           // PQINDEX, HALFQP
  if (type == 'P') w.put(1, 1);                       // MVMODE
  if (type == 'B') w.put(1, 1);
  return w.bytes(64);
}

class TVc1Decode : public TDxvaTest {
 protected:
  // The accelerator must be installed before Open, which looks for it behind the renderer's pin.
  // Commit comes last because it sets up the picture decoder for the codec that Open chose.
  void SetUp() override {
    TDxvaTest::SetUp();
    FAcc = Install();
    ASSERT_TRUE(Open(FCodec, 73, "WMV3", wmv3Header()));
    ASSERT_EQ(Commit(FCodec, 14), S_OK);
    FCodec.FBaseAvgRate = 400000;
    FCodec.NewSegment(0, 0, 1.0);
  }
  void Feed(char type, std::int64_t start) {
    const auto f = wmv3Frame(type);
    FCodec.Decode(f.data(), std::uint32_t(f.size()), nullptr, start, start + 400000);
  }
  // The picture parameters of each frame begun, in decoding order.
  std::vector<std::pair<int, DXVA_PictureParameters>> Params() {
    std::vector<std::pair<int, DXVA_PictureParameters>> out;
    for (const auto& f : FAcc->Frames()) {
      // Zeroed for each frame, so a frame without a parameters buffer shows up as zeros instead of
      // repeating its predecessor's values.
      DXVA_PictureParameters p{};
      for (const auto& e : f.executes)
        for (const auto& b : e)
          if (b.type == DXVA2_PictureParametersBufferType) std::memcpy(&p, b.bytes.constData(), sizeof p);
      out.emplace_back(f.surface, p);
    }
    return out;
  }
  TRecordingAccelerator* FAcc = nullptr;
  TLibAVCodecDXVA FCodec;
};

TEST_F(TVc1Decode, TimesInDecodingOrderLeaveInDisplayOrder) {
  // I0 P3 B1 B2 P6 in decoding order, with the times of their arrival.
  const char order[] = {'I', 'P', 'B', 'B', 'P'};
  // The times belong to arrival, not to display: P3 comes in with 400000 but must leave with
  // 1200000, and B1 comes in with 800000 but must leave with 400000.
  for (int i = 0; i < 5; ++i) Feed(order[i], i * 400000);
  EXPECT_TRUE(Out().empty()) << "five pictures wait";
  const auto params = Params();
  ASSERT_EQ(params.size(), 5u);
  const int i0 = params[0].first, p3 = params[1].first, b1 = params[2].first, b2 = params[3].first, p6 = params[4].first;
  EXPECT_TRUE(params[0].second.bPicIntra);
  EXPECT_EQ(params[0].second.wForwardRefPictureIndex, 0xFFFF);
  EXPECT_EQ(params[1].second.wForwardRefPictureIndex, i0);
  EXPECT_EQ(params[1].second.wBackwardRefPictureIndex, 0xFFFF);
  // Both B pictures lie between I0 and P3 and predict from these two; B2 must not point to B1,
  // since B pictures are no references here.
  for (int b : {2, 3}) {
    EXPECT_TRUE(params[std::size_t(b)].second.bPicBackwardPrediction);
    EXPECT_EQ(params[std::size_t(b)].second.wForwardRefPictureIndex, i0);
    EXPECT_EQ(params[std::size_t(b)].second.wBackwardRefPictureIndex, p3);
    EXPECT_EQ(params[std::size_t(b)].second.bPic4MVallowed, 0);
  }
  EXPECT_EQ(params[4].second.wForwardRefPictureIndex, p3);
  EXPECT_EQ(params[1].second.bPicDeblockConfined & 0x04, 0x04) << "no backward reference";
  EXPECT_EQ(params[1].second.bPicDeblocked & 0x02, 0x02) << "the sequence's loop filter";
  EXPECT_EQ(params[4].second.bPicScanMethod, 5);

  FCodec.EndOfStream();
  const auto out = Out();
  ASSERT_EQ(out.size(), 5u);
  const int surfaces[] = {i0, b1, b2, p3, p6};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(out[std::size_t(k)].surface, surfaces[k]);
    EXPECT_EQ(out[std::size_t(k)].start, k * 400000) << "the last reference gets its owed time";
  }
  EXPECT_EQ(out[1].flags & 0x30, 0x20u) << "B picture";
  EXPECT_EQ(out[3].flags & 0x30, 0x10u) << "P picture";
  EXPECT_EQ(out[0].flags & 0x08, 0x08u) << "a frame";
}

TEST_F(TVc1Decode, TheSixthPictureReleasesTheFirstAndAFlushWaitsForAnIntraPicture) {
  for (int i = 0; i < 5; ++i) Feed(i ? 'P' : 'I', i * 400000);
  EXPECT_TRUE(Out().empty());
  Feed('P', 5 * 400000);
  auto out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].start, 0);
  // Six pictures went in and one came out, so the store holds back five, and it takes a sixth to
  // push out the first.
  EXPECT_EQ(FCodec.PictureDecoder()->WaitingPictures(), 5);

  FCodec.NewSegment(0, 0, 1.0);
  EXPECT_EQ(FCodec.PictureDecoder()->WaitingPictures(), 0);
  // Counted after the new segment, so the checks below see only pictures begun since the flush.
  const std::size_t begun = FAcc->Frames().size();
  Feed('P', 0);
  Feed('B', 400000);
  EXPECT_EQ(FAcc->Frames().size(), begun) << "nothing decodes before an intra picture";
  Feed('I', 800000);
  EXPECT_EQ(FAcc->Frames().size(), begun + 1);
}

TEST_F(TVc1Decode, ASkippedFrameDecodesNothing) {
  Feed('I', 0);
  const std::uint8_t skipped[1] = {0};
  FCodec.Decode(skipped, 1, nullptr, 400000, 800000);
  EXPECT_EQ(FAcc->Frames().size(), 1u);
}

// Runs CopyBitstream on a plain vector, with no driver buffer. Members need this-> because the
// base depends on the template parameter.
template <class D>
struct TCopy : D {
  using D::D;
  std::vector<std::uint8_t> Copy(const std::vector<std::uint8_t>& in, std::uint32_t& size, std::uint32_t capacity = 4096) {
    this->FBufferCapacity = capacity;
    // The 0xEE fill makes padding visible: zeros found later must have been written by
    // CopyBitstream.
    std::vector<std::uint8_t> out(capacity, 0xEE);
    size = std::uint32_t(in.size());
    // size goes in as the input length and comes back as the bytes written; a refusal is expected
    // to leave 0, which gives an empty result.
    this->CopyBitstream(out.data(), in.data(), size);
    out.resize(size);
    return out;
  }
};

TEST(DxvaBitstream, H264SlicesGoOutBehindStartCodesPaddedTo128) {
  TLibAVCodecDXVA codec;
  DXVA2_ConfigPictureDecode config{};
  config.ConfigBitstreamRaw = 2;
  TCopy<TDXVADecoderH264> d(&codec, nullptr, 0, 22, config);
  // Start codes where four-byte lengths were expected: read again as start codes. A slice of 125
  // bytes fills 128 with its start code, so a full 128 of padding follows.
  std::vector<std::uint8_t> in = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x65};
  in.resize(in.size() + 124, 0x42);
  std::uint32_t size = 0;
  const auto out = d.Copy(in, size);
  ASSERT_EQ(size, 256u);
  // The unit starting with 0x67, a sequence parameter set, is not copied; the output opens with
  // the slice.
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{0, 0, 1, 0x65}));
  EXPECT_TRUE(std::all_of(out.begin() + 128, out.end(), [](std::uint8_t b) { return b == 0; }));
  // The same slice behind a four-byte length.
  std::vector<std::uint8_t> prefixed = {0, 0, 0, 125, 0x65};
  prefixed.resize(prefixed.size() + 124, 0x42);
  EXPECT_EQ(d.Copy(prefixed, size), out);
  // What does not fit is refused, not cut.
  EXPECT_TRUE(d.Copy(in, size, 200).empty());
}

TEST(DxvaBitstream, Vc1FramesGetTheirStartCodeAndPadding) {
  TLibAVCodecDXVA codec;
  TCopy<TDXVADecoderVC1> d(&codec, nullptr, 1, 14, DXVA2_ConfigPictureDecode{});
  std::uint32_t size = 0;
  const std::vector<std::uint8_t> raw(124, 0x11);
  const auto out = d.Copy(raw, size);
  EXPECT_EQ(size, 256u) << "124 + 4 is a multiple of 128: a full 128 more";
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{0, 0, 1, 0x0D}));
  // A sequence header before the frame is left out.
  std::vector<std::uint8_t> bdus = {0, 0, 1, 0x0F, 9, 9, 9, 0, 0, 1, 0x0D, 7, 7, 7, 7, 7, 7, 7};
  // The header's seven bytes are dropped, and the frame's 4 + 7 = 11 bytes are padded up to 128.
  const auto frame = d.Copy(bdus, size);
  ASSERT_EQ(size, 128u);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 11),
            (std::vector<std::uint8_t>{0, 0, 1, 0x0D, 7, 7, 7, 7, 7, 7, 7}));

  const struct {
    std::vector<std::uint8_t> data;
    bool found;
    // The offset of the start code itself, and the length counted from it. In the third case the
    // sequence header takes six of 15 bytes, so the frame is at 6 with length 9.
    std::uint32_t pos, len;
  } cases[] = {
      {{0, 0, 1}, false, 0, 0},
      {{0, 0, 1, 0x0D, 5}, true, 0, 5},
      {{0, 0, 1, 0x0F, 1, 2, 0, 0, 1, 0x0D, 3, 4, 5, 6, 7}, true, 6, 9},
      {{0, 0, 1, 0x0D, 3, 4, 5, 6, 0, 0, 1, 0x0C, 8, 8, 8, 8, 8}, true, 0, 9},
      {{0, 0, 1, 0x0F, 1, 2, 3, 4, 5, 6}, false, 0, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t pos = 0, len = 0;
    ASSERT_EQ(TDXVADecoderVC1::FindFrameStart(c.data.data(), std::uint32_t(c.data.size()), pos, len), c.found);
    if (!c.found) continue;
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(len, c.len);
  }
}

}  // namespace
