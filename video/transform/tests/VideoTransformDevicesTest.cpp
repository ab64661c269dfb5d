// The transform writing its pictures into an output device instead of the output sample.
#include <gtest/gtest.h>

#include "TransformHarness.h"
#include "outside/glout/PictureOutputModule.h"
#include "platform/gfx/PresentTarget.h"
#include "video/presenters/Allocator9.h"

namespace {
using namespace vttest;

TEST(VideoTransformDevices, Direct3DSurfaceFollowsTheOfferedColourSpaces) {
  // The renderer is offered both YV12 and YUY2 in each pass, so Output_YV12 alone decides which
  // pixel format the Direct3D surface gets.
  for (bool yv12 : {true, false}) {
    TTransformGraph g({{"DoubleSampling", 2}, {"Output_YV12", yv12}}, YV12Type(64, 48),
                      {MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2});
    ASSERT_EQ(g.ConnectAll(), S_OK);
    auto target = std::make_shared<TOffscreenPresentTarget>(QSize(64, 48));
    const HWND window = CreatePresentWindow(target);
    EXPECT_TRUE(g.transform->InitDirect3D(window, true, 1, false, false));
    std::unique_ptr<TBaseAllocator> presenter(g.transform->TakeDirect3D());
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->FPixelformat, yv12 ? d3pfYV12 : d3pfYUY2);
    // A frame goes into the surface and onto the window.
    ASSERT_EQ(g.Run(), S_OK);
    // 64 * 48 = 3072 luma bytes come first, then 1536 chroma bytes that stay at 128, so the
    // picture has no colour and one channel is enough to check.
    Bytes picture(64 * 48 * 3 / 2, 128);
    std::fill(picture.begin(), picture.begin() + 64 * 48, 235);
    ASSERT_EQ(g.Push(picture), S_OK);
    const QImage shown = target->LastPicture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qRed(shown.pixel(32, 24)), 254);  // Y 235 on grey, BT.601 studio range
    // The transform outlives the presenter in this scope, so its pointer is cleared before the
    // presenter is freed. The window goes last because the presenter shows in it.
    g.transform->FDirect3D = nullptr;
    presenter.reset();
    DestroyPresentWindow(window);
  }
}

TEST(VideoTransformDevices, OpenGLWithoutItsModuleIsRefused) {
  TTransformGraph g({{"DoubleSampling", 2}, {"VideoAlign", 16}}, YV12Type(90, 48));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  // 200 is planted so the check below can tell that the refused call set FOutWidth back to
  // FRealWidth. That is 96, since a width of 90 aligned to 16 rounds up.
  g.transform->FOutWidth = 200;
  EXPECT_FALSE(g.transform->InitOpenGL(0));
  EXPECT_EQ(g.transform->FOutWidth, g.transform->FRealWidth);
  EXPECT_EQ(g.transform->FRealWidth, 96);
}

TEST(VideoTransformDevices, PictureOutputModuleShowsThePicture) {
  RegisterPictureOutputModule();
  TTransformGraph g({{"DoubleSampling", 2}}, YV12Type(64, 48), {MEDIASUBTYPE_YV12, MEDIASUBTYPE_RGB24});
  ASSERT_EQ(g.ConnectAll(), S_OK);
  auto target = std::make_shared<TOffscreenPresentTarget>(QSize(128, 96));
  const HWND window = CreatePresentWindow(target);
  EXPECT_FALSE(g.transform->InitOpenGL(0));  // not a window it can show in
  ASSERT_TRUE(g.transform->InitOpenGL(window));
  ASSERT_EQ(g.Run(), S_OK);
  Bytes picture(64 * 48 * 3 / 2, 128);
  // The target is twice the picture each way, so shown row 10 comes from source row 5 (235) and
  // shown row 85 from source row 42 (16).
  for (int y = 0; y < 48; ++y) std::fill_n(picture.begin() + y * 64, 64, y < 24 ? 235 : 16);
  ASSERT_EQ(g.Push(picture), S_OK);
  const QImage shown = target->LastPicture();
  ASSERT_EQ(shown.size(), QSize(128, 96));
  EXPECT_GE(qRed(shown.pixel(64, 10)), 253);  // the top half white (either formula), scaled to the client area
  EXPECT_EQ(qRed(shown.pixel(64, 85)), 0);
  DestroyPresentWindow(window);
}

}  // namespace
