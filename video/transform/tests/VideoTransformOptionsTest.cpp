// What the transform reads from the option area, and the connection geometry it derives.
#include <gtest/gtest.h>

#include "TransformHarness.h"
#include "codecs/link/VideoMemAllocator.h"

namespace {
using namespace vttest;

// Each value given lies outside its range and must land on the nearest limit as soon as the graph
// is constructed, with no connection made: MpNewSizeMul 100 becomes 400, and MpNewRateWidth 100000
// becomes 50000.
TEST(VideoTransformOptions, ClampsAndCorrections) {
  TTransformGraph g({{"MpNewSizeMul", 100}, {"MpNewRateWidth", 100000}, {"MpNewSizeWidth", 200}, {"VideoAlign", 2},
                     {"MpNewSizeHeight", 100}, {"MpNewRateHeight", 10}},
                    YV12Type(64, 48));
  EXPECT_EQ(g.transform->FMpNewSizeMul, 400);
  EXPECT_EQ(g.transform->FMpNewRateWidth, 50000);
  EXPECT_EQ(g.transform->FMpNewRateHeight, 400);
  EXPECT_EQ(g.transform->FMpNewSizeWidth, 320);
  EXPECT_EQ(g.transform->FMpNewSizeHeight, 240);
  // The alignment is read from VideoOptions rather than from the transform, so it must be checked
  // after the graph is built.
  EXPECT_EQ(VideoOptions.VideoAlign.load(), 4);
}

TEST(VideoTransformOptions, ExtensionModeNeedsItsEntryInBothTables) {
  const std::vector<double> two{1.0, 2.0};
  struct Case {
    int mode;
    std::vector<double> x, y;
    // Extension mode left after the options are read; 0 means the request was dropped. Modes 3 and
    // 4 use entry 1, so two-entry tables keep mode 4, while mode 3 is lost because its X table
    // holds entry 0 only.
    int kept;
  } cases[] = {{5, two, two, 0}, {4, two, two, 4}, {3, {1.0}, two, 0}, {1, {}, {}, 0}};
  for (const Case& c : cases) {
    TSettings s{{"VideoExtendMode", c.mode}};
    // An empty vector leaves the key out altogether, so the mode 1 case covers absent tables
    // rather than empty ones.
    if (!c.x.empty()) s["ImageExtXScale"] = c.x;
    if (!c.y.empty()) s["ImageExtYScale"] = c.y;
    TTransformGraph g(s, YV12Type(64, 48));
    EXPECT_EQ(g.transform->FExtentMode, c.kept) << c.mode;
  }
}

TEST(VideoTransformOptions, ColourSpaceLists) {
  {
    TTransformGraph g({{"InputYV12", true}}, YV12Type(64, 48));
    EXPECT_FALSE(g.transform->FIsInputYV12);  // only with "ForceInputYV12"
    EXPECT_TRUE(g.transform->FInputColorSpaces & InputBit(miYV12));
    EXPECT_FALSE(g.transform->FInputColorSpaces & InputBit(miIYUV));  // off by default
    EXPECT_EQ(g.transform->FColorSpaceList.front(), moYV12);
  }
  TSettings off;
  for (const char* k : {"OutputRGB32", "OutputRGB32BF", "OutputRGB24", "OutputRGB24BF", "OutputRGB565", "OutputRGB565BF",
                        "OutputRGB555", "OutputRGB555BF"})
    off[QString::fromLatin1(k)] = false;
  off["ForceInputYV12"] = true;
  TTransformGraph g(off, YV12Type(64, 48));
  EXPECT_TRUE(g.transform->FIsInputYV12);
  // The order counts in this comparison. With all eight RGB options off, the list still ends in
  // 32-bit RGB types, and moYUY2 occurs twice, so entries can't be taken as unique.
  const std::vector<TTransOutputMediaType> want{moYV12, moYUY2, moUYVY, moYVYU, moYUY2, moRGB32, moARGB32,
                                                moRGB32BF, moARGB32BF};
  EXPECT_EQ(g.transform->FColorSpaceList, want);
}

// The output size of a connection, from the input size and the options.
struct TSizeCase {
  const char* what;
  TSettings settings;
  LONG w, h;
  LONG wantW, wantH;
  int doubleSampling;
};

TEST(VideoTransformConnection, OutputSizeAndResizeDecision) {
  // In the last two rows entry 0 is 4:3, which already fits 320x240, so only entry 1 (16:9) can
  // change the size. Padding keeps the height, and 240 * 16 / 9 is about 426.7, giving 428;
  // cropping keeps the width, and 320 * 9 / 16 gives 180. A top margin of 13 counts as 12, hence
  // 252.
  const TSizeCase cases[] = {
      {"defaults keep a 320x240 picture", {}, 320, 240, 320, 240, 0},
      {"a narrow picture is resized", {}, 288, 352, 640, 480, 1},
      {"both limits with DSLimOper", {{"DSLimOper", 1}}, 288, 352, 288, 352, 0},
      {"align 16 rounds 718 up", {{"VideoAlign", 16}}, 718, 480, 720, 480, 0},
      {"align 12 is not an alignment", {{"VideoAlign", 12}}, 718, 480, 718, 480, 0},
      {"odd margins become even", {{"TopSpacePix", 13}}, 320, 240, 320, 252, 0},
      {"mode 3 pads with entry 1", {{"VideoExtendMode", 3}, {"ImageExtXScale", std::vector<double>{4, 16}},
                                    {"ImageExtYScale", std::vector<double>{3, 9}}}, 320, 240, 428, 240, 0},
      {"mode 4 crops with entry 1", {{"VideoExtendMode", 4}, {"ImageExtXScale", std::vector<double>{4, 16}},
                                     {"ImageExtYScale", std::vector<double>{3, 9}}}, 320, 240, 320, 180, 0},
  };
  for (const TSizeCase& c : cases) {
    TTransformGraph g(c.settings, YV12Type(c.w, c.h));
    // The input must be connected before GetMediaType is asked, since the output size derives from
    // the connected type.
    ASSERT_EQ(g.ConnectInput(), S_OK) << c.what;
    EXPECT_EQ(g.transform->FDoubleSampling, c.doubleSampling) << c.what;
    TBCMediaType mt;
    ASSERT_EQ(g.transform->GetMediaType(0, &mt), S_OK) << c.what;
    const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
    EXPECT_EQ(vi->bmiHeader.biWidth, c.wantW) << c.what;
    EXPECT_EQ(vi->bmiHeader.biHeight, c.wantH) << c.what;
  }
}

TEST(VideoTransformConnection, OfferedTypesAndTheirBlocks) {
  // DoubleSampling 2 keeps the picture at 64x48, which the image size check at the end depends on.
  // RGB565BF is the one RGB option besides OutputRGB32 not switched off here.
  TSettings s{{"DoubleSampling", 2}, {"Output_YV12", false}, {"OutputUYVY", false}, {"OutputYVYU", false}, {"OutputRGB32BF", false},
              {"OutputRGB24", false}, {"OutputRGB24BF", false}, {"OutputRGB565", false}, {"OutputRGB555", false},
              {"OutputRGB555BF", false}};
  TTransformGraph g(s, RawVideoType(MEDIASUBTYPE_YUY2, MAKEFOURCC('Y', 'U', 'Y', '2'), 16, 64, 48, true, 4, 3));
  ASSERT_EQ(g.ConnectInput(), S_OK);
  // YUY2, RGB32, ARGB32, RGB565BF: VIDEOINFOHEADER2 versions first (the input has that header).
  const int n = 4;
  ASSERT_EQ(int(g.transform->FColorSpaceList.size()), n);
  TBCMediaType mt;
  // The colour list is walked twice, once per header kind, so index i stands for list entry i % n.
  for (int i = 0; i < 2 * n; ++i) {
    ASSERT_EQ(g.transform->GetMediaType(i, &mt), S_OK);
    EXPECT_EQ(mt.formattype, i < n ? FORMAT_VideoInfo2 : FORMAT_VideoInfo) << i;
  }
  // VFW_S_NO_MORE_ITEMS is a success code, so the end of the list needs an exact comparison; a
  // SUCCEEDED test would run past it.
  EXPECT_EQ(g.transform->GetMediaType(2 * n, &mt), VFW_S_NO_MORE_ITEMS);
  ASSERT_EQ(g.transform->GetMediaType(0, &mt), S_OK);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->dwPictAspectRatioX, 4u);
  ASSERT_EQ(g.transform->GetMediaType(n + 3, &mt), S_OK);  // RGB565 with its masks
  // 88 bytes of VIDEOINFOHEADER plus three DWORD colour masks make 100, which is why the masks are
  // read at offset 88.
  EXPECT_EQ(mt.cbFormat, 100u);
  const auto* masks = reinterpret_cast<const DWORD*>(mt.pbFormat + 88);
  EXPECT_EQ(masks[0], 0xF800u);
  EXPECT_EQ(masks[2], 0x001Fu);
  // Index n + 1 is RGB32 with the plain header; it carries no masks, so the block stays at 88
  // bytes.
  ASSERT_EQ(g.transform->GetMediaType(n + 1, &mt), S_OK);
  EXPECT_EQ(mt.cbFormat, 88u);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader.biSizeImage, 64u * 48 * 4);
}

TEST(VideoTransformConnection, InputCheck) {
  TTransformGraph g({}, YV12Type(64, 48));
  TBCMediaType zero = YV12Type(64, 0);
  EXPECT_EQ(g.transform->CheckInputType(&zero), VFW_E_TYPE_NOT_ACCEPTED);
  TBCMediaType iyuv = RawVideoType(MEDIASUBTYPE_IYUV, MAKEFOURCC('I', 'Y', 'U', 'V'), 12, 64, 48);
  EXPECT_EQ(g.transform->CheckInputType(&iyuv), VFW_E_TYPE_NOT_ACCEPTED);  // "InputIYUV" is off
  TBCMediaType rgb = RawVideoType(MEDIASUBTYPE_RGB24, BI_RGB, 24, 64, 48);
  EXPECT_EQ(g.transform->CheckInputType(&rgb), S_OK);
  // CheckInputType also stores what it found in the transform, so these two fields must be read
  // before another type is checked.
  EXPECT_EQ(g.transform->FOutFourcc, QStringLiteral("RGB24"));
  EXPECT_EQ(g.transform->FSignInHeight, 48);
  // The same IYUV type refused above is accepted once this call has widened the set of inputs.
  g.transform->AllInputCllorSpace();
  EXPECT_EQ(g.transform->CheckInputType(&iyuv), S_OK);
}

TEST(VideoTransformConnection, BuffersAndTheQueueByRenderer) {
  // UseOutputQueue is on in every case, so the renderer's class alone decides: the first gets a
  // queue, the second three buffers without one, and the last a single buffer.
  struct Case {
    GUID renderer;
    bool queue;
    LONG buffers;
  } cases[] = {{CLSID_VideoMixingRenderer, true, 3}, {CLSID_VideoMixingRenderer9, false, 3},
               {dstest::kClsidRenderer, false, 1}};
  for (const Case& c : cases) {
    TTransformGraph g({{"UseOutputQueue", true}}, YV12Type(64, 48), {MEDIASUBTYPE_YV12}, c.renderer);
    ASSERT_EQ(g.ConnectAll(), S_OK);
    EXPECT_EQ(g.transform->FIsQueue, c.queue);
    ALLOCATOR_PROPERTIES p{};
    static_cast<TBCBaseOutputPin*>(g.transform->GetPin(1))->PeekAllocator()->GetProperties(&p);
    EXPECT_EQ(p.cBuffers, c.buffers);
    // The buffer must hold 10 extra pixels each way at 4 bytes per pixel, 74 * 58 * 4 = 17168
    // bytes, although a 64x48 YV12 picture fills only 4608.
    EXPECT_GE(p.cbBuffer, (64 + 10) * (48 + 10) * 4);
  }
}

}  // namespace
