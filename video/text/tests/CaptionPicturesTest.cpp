// Caption pictures of picture subtitles, on a model whose decoder is a stand-in: lines scaled
// from their reference frame into the area at their place, stacks by alignment cut to their
// rows, refused reference sizes, and the outside library's stream drawn only inside its entry.
#include <gtest/gtest.h>

#include <vector>
#include "foundation/options/OptionVariables.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"
#include "video/text/CaptionPictures.h"

namespace {

// Decodes "WxH@X,Y" lines in a 720 x 480 frame and blits opaque white.
class TFakePictureModel final : public TSmiAnalysis {
 public:
  TBCCritSec lock;
  std::vector<RECT> blits;
  TFakePictureModel() : TSmiAnalysis(&lock) {
    FCaptionMode = 1;
    FSizeWidth = 720;
    FSizeHeight = 480;
  }
  bool DecodeSub(const QString& line) override {
    int w = 0, h = 0, x = 0, y = 0;
    if (std::sscanf(line.toLatin1().constData(), "%dx%d@%d,%d", &w, &h, &x, &y) != 4) return false;
    FImfRect = RECT{0, 0, w, h};
    FOrgRect = RECT{x, y, x + w, y + h};
    return true;
  }
  void BltSub(std::uint32_t* bits, int width, const RECT& r, int pitch, int height) override {
    blits.push_back(r);
    for (int y = std::max<int>(0, r.top); y < std::min<int>(height, r.bottom); ++y)
      for (int x = std::max<int>(0, r.left); x < std::min<int>(width, r.right); ++x)
        bits[std::size_t(y) * std::size_t(pitch / 4) + std::size_t(x)] = 0x00FFFFFF;
  }
};

TCaptionPictureJob area(int w, int h, const QString& text) {
  TCaptionPictureJob job;
  job.Width = w;
  job.Height = h;
  job.Text = text;
  return job;
}

TEST(CaptionPictures, ALineIsScaledToTheAreaAtItsPlace) {
  InitializeOptionVariables();
  TFakePictureModel model;
  std::unique_ptr<TFastDIB> result, work;
  bool stacked = true;
  EXPECT_EQ(MakeCaptionPictureImage(area(1440, 960, QStringLiteral("96x20@310,400")), model, result, work, stacked), 1);
  EXPECT_FALSE(stacked);
  ASSERT_EQ(model.blits.size(), 1u);
  const RECT r = model.blits[0];
  EXPECT_EQ(r.left, 620);
  EXPECT_EQ(r.top, 800);
  EXPECT_EQ(r.right - r.left, 192);
  EXPECT_EQ(r.bottom - r.top, 40);
  // The whole area, transparent but where the line went.
  ASSERT_EQ(result->Width(), 1440);
  ASSERT_EQ(result->Height(), 960);
  EXPECT_EQ(result->GetPixel(10, 10), 0xFF000000u);
  EXPECT_EQ(result->GetPixel(700, 810), 0x00FFFFFFu);

  // Lines beyond the area are pulled inside it; a frame of no size is refused; "ffffffff" is none.
  model.blits.clear();
  MakeCaptionPictureImage(area(720, 480, QStringLiteral("200x50@700,470")), model, result, work, stacked);
  ASSERT_EQ(model.blits.size(), 1u);
  EXPECT_EQ(model.blits[0].right, 720);
  EXPECT_EQ(model.blits[0].bottom, 480);
  model.blits.clear();
  model.FSizeWidth = 0;
  MakeCaptionPictureImage(area(720, 480, QStringLiteral("10x10@0,0")), model, result, work, stacked);
  model.FSizeWidth = -5;
  MakeCaptionPictureImage(area(720, 480, QStringLiteral("10x10@0,0\rffffffff")), model, result, work, stacked);
  EXPECT_TRUE(model.blits.empty());
}

// The area is the panel; the video stands in it with black bars. The frame goes onto the video:
// a DVD frame of its own size, an XSUB picture in the video's pixels.
TEST(CaptionPictures, TheFrameGoesOntoTheVideoNotOntoTheBars) {
  InitializeOptionVariables();
  TFakePictureModel model;
  std::unique_ptr<TFastDIB> result, work;
  bool stacked = false;
  const struct {
    const char* name;
    bool xsub;
    RECT video;
    RECT expected;
  } cases[] = {
      {"a 720 x 480 frame on 750 x 500 below a bar", false, {0, 63, 750, 563}, {270, 458, 478, 520}},
      {"on 600 x 400 between bars at both sides", false, {75, 0, 675, 400}, {291, 316, 457, 366}},
      {"XSUB on an 854 x 480 video at 750 x 421", true, {0, 103, 750, 524}, {228, 436, 403, 488}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.blits.clear();
    model.FIsXSub = c.xsub;
    TCaptionPictureJob job = area(750, 627, QStringLiteral("200x60@260,380"));
    job.VideoRect = c.video;
    job.VideoWidth = 854;
    job.VideoHeight = 480;
    MakeCaptionPictureImage(job, model, result, work, stacked);
    ASSERT_EQ(model.blits.size(), 1u);
    EXPECT_EQ(model.blits[0].left, c.expected.left);
    EXPECT_EQ(model.blits[0].top, c.expected.top);
    EXPECT_EQ(model.blits[0].right, c.expected.right);
    EXPECT_EQ(model.blits[0].bottom, c.expected.bottom);
    EXPECT_EQ(result->Width(), 750) << "the whole area";
    EXPECT_EQ(result->Height(), 627);
  }
}

TEST(CaptionPictures, StacksFollowTheAlignmentAndKeepTheirRows) {
  InitializeOptionVariables();
  TFakePictureModel model;
  std::unique_ptr<TFastDIB> result, work;
  bool stacked = false;
  CaptionAlign[0] = 1;
  MakeCaptionPictureImage(area(720, 480, QStringLiteral("320x40@0,400\r160x30@0,10")), model, result, work, stacked);
  EXPECT_TRUE(stacked);
  ASSERT_EQ(model.blits.size(), 2u);
  EXPECT_EQ(model.blits[0].top, 0);
  EXPECT_EQ(model.blits[0].left, (720 - 320) / 2);
  EXPECT_EQ(model.blits[1].top, 40 + CaptionChHeight[0]);
  EXPECT_EQ(model.blits[1].left, (720 - 160) / 2);
  EXPECT_EQ(result->Height(), 40 + CaptionChHeight[0] + 30 + CaptionChHeight[0]);

  // With a colour, the transparent pixels take it (the panel keys on it).
  TCaptionPictureJob keyed = area(720, 480, QStringLiteral("32x32@0,0"));
  keyed.Colour = 0x101010;
  MakeCaptionPictureImage(keyed, model, result, work, stacked);
  EXPECT_EQ(result->GetPixel(700, 470), 0x101010u);
}

// A stream with one entry from 2 s to 4 s that paints its pictures red.
class TFakeStream final : public ISubRenderCaption {
 public:
  std::vector<std::int64_t> renders;
  BOOL ownSize = TRUE;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != ISubRenderCaption::iid && riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = static_cast<ISubRenderCaption*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  int GetSubIndexAt(std::int64_t, double) override { return 1; }
  HRESULT GetSubTimes(int, std::int64_t* start, std::int64_t* stop) override {
    *start = 20'000'000;
    *stop = 40'000'000;
    return S_OK;
  }
  BOOL IsAnimated(int) override { return FALSE; }
  BOOL GetPictureSize(SIZE* size) override {
    *size = SIZE{320, 240};
    return ownSize;
  }
  HRESULT Render(std::uint32_t* bits, int width, int height, int pitch, const RECT&, const RECT&, std::int64_t time,
                 double) override {
    renders.push_back(time);
    for (int y = 0; y < height; ++y) std::fill_n(bits + std::size_t(y) * std::size_t(pitch / 4), width, 0x00FF0000u);
    return S_OK;
  }
};

TEST(CaptionPictures, TheLibrarysStreamDrawsInsideItsEntryOnly) {
  InitializeOptionVariables();
  TFakeStream stream;
  TFakePictureModel model;
  model.FCaptionMode = 2;
  model.FSubStream = &stream;
  std::unique_ptr<TFastDIB> result;
  CaptionExternalRTRender = false;
  TCaptionPictureJob job = area(640, 360, QString());
  job.Time = 10'000'000;  // before the entry
  EXPECT_EQ(MakeStreamCaptionImage(job, model, result), 1);
  EXPECT_TRUE(stream.renders.empty());
  EXPECT_EQ(result->GetPixel(5, 5), 0xFF000000u);
  job.Time = 25'000'000;
  MakeStreamCaptionImage(job, model, result);
  ASSERT_EQ(stream.renders.size(), 1u);
  EXPECT_EQ(stream.renders[0], 30'000'000) << "the middle of the entry";
  EXPECT_EQ(result->Width(), 640);
  EXPECT_EQ(result->GetPixel(5, 5), 0x00FF0000u);
  // A stream with a size of its own draws at that size.
  stream.ownSize = FALSE;
  MakeStreamCaptionImage(job, model, result);
  EXPECT_EQ(result->Width(), 320);
  EXPECT_EQ(result->Height(), 240);
  CaptionExternalRTRender = true;
  model.FSubStream = nullptr;
}

}  // namespace
