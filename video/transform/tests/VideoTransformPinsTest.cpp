// The pieces the video filters share: a type's picture aspect, comparing formats, the output
// pin's flush and queue behaviour.
#include <gtest/gtest.h>

#include "TransformHarness.h"
#include "codecs/link/VideoMediaTypes.h"
#include "codecs/link/VideoTransformOutputPin.h"

namespace {
using namespace vttest;

// An MPEG-2 video type whose sequence header names the size and the aspect code.
TBCMediaType mpeg2Type(int w, int h, int code) {
  TBCMediaType mt(MEDIATYPE_Video);
  mt.SetFormatType(&FORMAT_MPEG2Video);
  // The structure already ends in one DWORD of sequence header, so 8 more bytes make room for the
  // 12 announced below.
  BYTE* p = mt.AllocFormatBuffer(sizeof(MPEG2VIDEOINFO) + 8);
  std::memset(p, 0, sizeof(MPEG2VIDEOINFO) + 8);
  auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(p);
  info->cbSequenceHeader = 12;
  auto* seq = reinterpret_cast<BYTE*>(info->dwSequenceHeader);
  // Start code, then 12 bits each of width and height, then the aspect code in the high nibble.
  // For 720x576 with code 3 the last four bytes are 2D 02 40 33. The other format fields stay
  // zero, so the size can only come from here.
  const BYTE header[8] = {0, 0, 1, 0xB3, BYTE(w >> 4), BYTE(((w & 15) << 4) | (h >> 8)), BYTE(h), BYTE(code << 4 | 3)};
  std::memcpy(seq, header, 8);
  return mt;
}

TEST(VideoMediaTypes, AspectRatioOfATypes) {
  struct Case {
    const char* what;
    TBCMediaType mt;
    std::uint32_t x, y;
    std::int32_t w, h;
  } cases[] = {{"16:9 code", mpeg2Type(720, 576, 3), 16, 9, 720, 576},
               {"square pixels of 720x480", mpeg2Type(720, 480, 1), 3, 2, 720, 480},
               {"a 1:1 result is none", mpeg2Type(640, 640, 1), 0, 0, 640, 640},
               {"no aspect in VIDEOINFOHEADER", YV12Type(320, -240), 0, 0, 320, 240}};
  for (const Case& c : cases) {
    // Starting at 9 shows that a missing aspect is actively written as 0:0.
    std::uint32_t x = 9, y = 9;
    std::int32_t w = 0, h = 0;
    // Height comes before width in this call; both are the same type, so a swap would still
    // compile.
    GetMediaTypeAspectRatio(c.mt, x, y, h, w);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
    EXPECT_EQ(w, c.w) << c.what;
    EXPECT_EQ(h, c.h) << c.what;
  }
}

TEST(VideoMediaTypes, FormatsEqualUpTo1024Bytes) {
  TBCMediaType a(MEDIATYPE_Video), b(MEDIATYPE_Video);
  for (TBCMediaType* m : {&a, &b}) {
    BYTE* p = m->AllocFormatBuffer(2000);
    std::memset(p, 1, 2000);
  }
  // Byte 1500 lies beyond the compared 1024 and is ignored, while byte 1000 below falls inside.
  b.pbFormat[1500] = 2;
  EXPECT_TRUE(IsEqualMediaTypeFormat(a, b, a.pbFormat));
  b.pbFormat[1000] = 2;
  EXPECT_FALSE(IsEqualMediaTypeFormat(a, b, a.pbFormat));
}

TEST(VideoTransformOutputPin, FlushDropsAllButTheFirstSampleAndEndOfStreamWaitsForTheQueue) {
  TTransformGraph g({{"DoubleSampling", 2}, {"UseOutputQueue", true}}, YV12Type(32, 16), {MEDIASUBTYPE_YV12},
                    CLSID_VideoMixingRenderer);
  ASSERT_EQ(g.ConnectAll(), S_OK);
  // Without a queue the final frame count would not show that the end of stream waits.
  ASSERT_TRUE(g.transform->FIsQueue);
  ASSERT_EQ(g.Run(), S_OK);
  auto* out = g.transform->VideoOutputPin();
  auto deliver = [&] {
    IMediaSample* s = nullptr;
    EXPECT_EQ(out->GetDeliveryBuffer(&s, nullptr, nullptr, 0), S_OK);
    const HRESULT hr = out->Deliver(s);
    // The caller's reference must go after each delivery, or the small buffer pool would run dry
    // and GetDeliveryBuffer would block.
    s->Release();
    return hr;
  };
  g.transform->FAboutToFlash = true;
  EXPECT_EQ(deliver(), S_OK);  // the pin's very first sample goes
  EXPECT_EQ(deliver(), S_FALSE);
  g.transform->FAboutToFlash = false;
  // These five plus the one let through during the flush make the six frames expected; the sample
  // answered with S_FALSE never counts.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(deliver(), S_OK);
  EXPECT_EQ(out->DeliverEndOfStream(), S_OK);
  // Everything queued reached the renderer before the end of stream came back.
  EXPECT_EQ(g.renderer->Frames().size(), 6u);
}

}  // namespace
