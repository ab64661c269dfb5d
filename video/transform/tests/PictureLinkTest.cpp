// The transform paired with a decoder that hands its pictures over directly: it pairs when its
// input connects to such a decoder, takes the decoder's aspect and its later changes, renders the
// planes it is handed when the decoder's (empty) sample follows, and unpairs on a disconnect or
// when it goes first.
#include <gtest/gtest.h>

#include "TransformHarness.h"
#include "codecs/link/DecodedPictureLink.h"

namespace {
using namespace vttest;

constexpr GUID kClsidDecoder = "{6E0D8B7A-0C39-4F0E-9C55-2B1A7C5E9D41}"_guid;

// A source that answers as the system's decoder does.
class TLinkedDecoder final : public TBCBaseFilter, public IDecodedPictureSource {
 public:
  explicit TLinkedDecoder(const TBCMediaType& mt) : TBCBaseFilter("Linked decoder", nullptr, &lock, kClsidDecoder) {
    pin = new TFramePin(this, &lock, mt);
  }
  ~TLinkedDecoder() override { delete pin; }
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IDecodedPictureSource::iid) return GetInterface(static_cast<IDecodedPictureSource*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? pin : nullptr; }

  void PairPictureSink(IDecodedPictureSink* s) override { sink = s, ++pairings; }
  void PictureAspect(std::uint32_t& x, std::uint32_t& y) override { x = 16, y = 9; }
  bool DecodedQuants(TDecodedQuants&) override { return false; }
  QString InputFourCC() override { return QStringLiteral("XVID"); }
  std::int32_t PicturesDecoded() override { return 0; }
  std::int64_t InputBytes() override { return 0; }

  TBCCritSec lock;
  TFramePin* pin;
  IDecodedPictureSink* sink = nullptr;
  int pairings = 0;
};

struct TLinkedGraph {
  static constexpr int W = 32, H = 16;
  TControlGraph graph;
  TOptionArea area{{{"DoubleSampling", 2}}};
  TLinkedDecoder* decoder = new TLinkedDecoder(YV12Type(W, H));
  TVideoTransform* transform = new TVideoTransform(QStringLiteral("Transform under test"), false, false, false);
  TFrameRenderer* renderer = new TFrameRenderer;
  TLinkedGraph() {
    for (TBCBaseFilter* f : filters()) f->NonDelegatingAddRef(), f->JoinFilterGraph(&graph, u"f");
  }
  ~TLinkedGraph() {
    for (TBCBaseFilter* f : filters())
      if (f) f->Stop();
    for (TBCBaseFilter* f : filters())
      if (f) f->JoinFilterGraph(nullptr, nullptr), f->NonDelegatingRelease();
    TTransformGraph::ResetVideoOptions();
  }
  std::vector<TBCBaseFilter*> filters() { return {decoder, transform, renderer}; }
};

}  // namespace

TEST(PictureLink, TheTransformTakesTheDecodersPlanesAndAspect) {
  TLinkedGraph g;
  ASSERT_EQ(g.decoder->pin->Connect(g.transform->GetPin(0), nullptr), S_OK);
  EXPECT_EQ(g.decoder->sink, static_cast<IDecodedPictureSink*>(g.transform));
  EXPECT_EQ(g.transform->FPictAspectRatioX.load(), 16u);
  EXPECT_EQ(g.transform->FPictAspectRatioY.load(), 9u);
  ASSERT_EQ(g.transform->GetPin(1)->Connect(g.renderer->InputPin(), nullptr), S_OK);
  for (TBCBaseFilter* f : g.filters()) ASSERT_EQ(f->Run(0), S_OK);

  // The planes go straight to the transform; the sample after them only carries the time.
  const int W = TLinkedGraph::W, H = TLinkedGraph::H;
  Bytes y(std::size_t(W) * H), u(y.size() / 4, 90), v(y.size() / 4, 170);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::uint8_t(16 + i % 200);
  g.decoder->sink->TakeDecodedPicture(y.data(), u.data(), v.data(), W, W / 2, 0, 400000);
  ASSERT_EQ(g.decoder->pin->Push(Bytes(16, 0), 0), S_OK);
  const std::vector<TFrame> frames = g.renderer->Frames();
  ASSERT_EQ(frames.size(), 1u);
  Bytes want = y;
  want.insert(want.end(), v.begin(), v.end());  // YV12: V before U
  want.insert(want.end(), u.begin(), u.end());
  EXPECT_EQ(frames[0].bytes, want);

  g.decoder->sink->PictureAspectChanged(4, 3);
  EXPECT_EQ(g.transform->FOrgPictAspectRatioX.load(), 4u);
  EXPECT_EQ(g.transform->FPictAspectRatioX.load(), 4u);
  EXPECT_EQ(g.transform->FPictAspectRatioY.load(), 3u);
}

// A 10-bit picture from the decoder is rounded to 8 bits as it is copied into the work picture,
// read at its own strides (rows wider than the picture here).
TEST(PictureLink, ADeepPictureIsRoundedAsItIsTaken) {
  TLinkedGraph g;
  ASSERT_EQ(g.decoder->pin->Connect(g.transform->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(g.transform->GetPin(1)->Connect(g.renderer->InputPin(), nullptr), S_OK);
  for (TBCBaseFilter* f : g.filters()) ASSERT_EQ(f->Run(0), S_OK);
  const int W = TLinkedGraph::W, H = TLinkedGraph::H, pad = 8;
  const int strides[3] = {(W + pad) * 2, (W / 2 + pad) * 2, (W / 2 + pad) * 2};
  std::vector<std::uint16_t> planes[3];
  for (int p = 0; p < 3; ++p) planes[p].assign(std::size_t(strides[p] / 2) * (p ? H / 2 : H), 0);
  auto sample = [](int p, int x, int y) { return (p * 211 + x * 37 + y * 101) % 1024; };
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < (p ? H / 2 : H); ++y)
      for (int x = 0; x < (p ? W / 2 : W); ++x) planes[p][std::size_t(y * strides[p] / 2 + x)] = std::uint16_t(sample(p, x, y));
  planes[0][0] = 1023;  // rounds past the top: kept at 255
  const TDeepPlanes deep{{reinterpret_cast<const std::uint8_t*>(planes[0].data()),
                          reinterpret_cast<const std::uint8_t*>(planes[1].data()),
                          reinterpret_cast<const std::uint8_t*>(planes[2].data())},
                         {strides[0], strides[1], strides[2]},
                         10};
  g.decoder->sink->TakeDeepPicture(deep, 0, 400000);
  ASSERT_EQ(g.decoder->pin->Push(Bytes(16, 0), 0), S_OK);
  const std::vector<TFrame> frames = g.renderer->Frames();
  ASSERT_EQ(frames.size(), 1u);
  Bytes want;
  for (int p : {0, 2, 1})  // YV12: V before U
    for (int y = 0; y < (p ? H / 2 : H); ++y)
      for (int x = 0; x < (p ? W / 2 : W); ++x)
        want.push_back(std::uint8_t(std::min(255, (planes[p][std::size_t(y * strides[p] / 2 + x)] + 2) >> 2)));
  EXPECT_EQ(frames[0].bytes, want);
}

TEST(PictureLink, ADisconnectOrTheTransformGoingFirstUnpairs) {
  {
    TLinkedGraph g;
    ASSERT_EQ(g.decoder->pin->Connect(g.transform->GetPin(0), nullptr), S_OK);
    ASSERT_NE(g.decoder->sink, nullptr);
    g.decoder->pin->Disconnect();
    g.transform->GetPin(0)->Disconnect();
    EXPECT_EQ(g.decoder->sink, nullptr);
  }
  TLinkedGraph g;
  ASSERT_EQ(g.decoder->pin->Connect(g.transform->GetPin(0), nullptr), S_OK);
  const int before = g.decoder->pairings;
  g.decoder->pin->Disconnect();
  g.transform->JoinFilterGraph(nullptr, nullptr);
  g.transform->NonDelegatingRelease();
  g.transform = nullptr;
  EXPECT_EQ(g.decoder->sink, nullptr);
  EXPECT_GT(g.decoder->pairings, before);
}
