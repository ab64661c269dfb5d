// The decoder as the transform after it sees it: found through its filter, and a decoder that
// goes before its transform tells the transform, which then no longer asks it for anything.
#include <gtest/gtest.h>

#include "DecoderHarness.h"
#include "codecs/link/DecodedPictureLink.h"

namespace {

struct TRecordingSink final : IDecodedPictureSink {
  IPin* PictureSinkPin() override { return nullptr; }
  void PictureSourceGone() override { ++gone; }
  void PictureAspectChanged(std::uint32_t, std::uint32_t) override {}
  void TakeDecodedPicture(std::uint8_t*, std::uint8_t*, std::uint8_t*, int, int, REFERENCE_TIME, REFERENCE_TIME) override {}
  void TakeDeepPicture(const TDeepPlanes&, REFERENCE_TIME, REFERENCE_TIME) override {}
  int gone = 0;
};

}  // namespace

TEST(VideoDecoderPictureSource, ADecoderGoingFirstTellsItsTransform) {
  TRecordingSink sink;
  {
    vdtest::TDecoderUnderTest d;
    IDecodedPictureSource* source = nullptr;
    ASSERT_EQ(d.codec->NonDelegatingQueryInterface(IDecodedPictureSource::iid, reinterpret_cast<void**>(&source)), S_OK);
    ASSERT_NE(source, nullptr);
    source->Release();
    source->PairPictureSink(&sink);
    EXPECT_EQ(sink.gone, 0);
  }
  EXPECT_EQ(sink.gone, 1);
}
