// The Direct3D 8 presenter over the software device: the external device's surface, the
// composition with its picture slots, windows that show nothing, another adapter's monitor and a
// missing Direct3D 8.
#include <gtest/gtest.h>

#include <QImage>
#include "platform/gfx/Direct3D8.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Library.h"
#include "video/presenters/Allocator8.h"
#include "video/presenters/tests/FlatPicture.h"

namespace {

struct TAllocator8Fixture {
  explicit TAllocator8Fixture(QSize client = QSize(320, 240)) {
    RegisterDirect3D8Module();
    SetDisplayModeOverride(640, 360, 60);
    target = std::make_shared<TOffscreenPresentTarget>(client);
    window = CreatePresentWindow(target);
    presenter = std::make_unique<TAllocator8>(hr, window, false, nullptr);
  }
  ~TAllocator8Fixture() {
    presenter.reset();
    DestroyPresentWindow(window);
    SetDisplayModeOverride(0, 0, 0);
    SetAdapterCountOverride(0);
  }
  // One frame of one colour written as the transform writes it, then shown.
  void Frame(std::uint32_t colour) {
    void* memory = nullptr;
    std::int32_t stride = 0;
    presenter->LockVideoMemory(memory, stride);
    ASSERT_NE(memory, nullptr);
    for (int y = 0; y < presenter->FVideoHeight; ++y) {
      auto* row = static_cast<std::uint32_t*>(memory) + std::size_t(y) * stride;
      std::fill(row, row + presenter->FVideoWidth, colour);
    }
    presenter->UnlockVideoMemory();
    presenter->UpdateScreen();
  }
  std::uint32_t Pixel(int x, int y) { return target->LastPicture().pixel(x, y) & 0xFFFFFF; }

  HRESULT hr = E_FAIL;
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0;
  std::unique_ptr<TAllocator8> presenter;
};

TEST(Allocator8, TheExternalDeviceIsAlways32BitRgbAndStartsBlack) {
  TAllocator8Fixture f;
  ASSERT_EQ(f.hr, S_OK);
  EXPECT_FALSE(f.presenter->FD3D);  // made by the first InitExternDevice
  ASSERT_TRUE(f.presenter->InitExternDevice(320, 240, true, true, true, true, true, true));
  EXPECT_EQ(f.presenter->FPixelformat, d3pfRGB32);
  EXPECT_EQ(f.presenter->FExternBPP, 4);
  EXPECT_EQ(f.presenter->FRenderType, 3);
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.Pixel(160, 120), 0u);
  f.Frame(0x00336699);
  EXPECT_EQ(f.Pixel(160, 120), 0x336699u);
  EXPECT_EQ(f.presenter->FramesDrawn(), 2u);
}

TEST(Allocator8, SlotsDrawTwoOneZeroAndHiddenWindowsShowNothing) {
  TAllocator8Fixture f;
  ASSERT_TRUE(f.presenter->InitExternDevice(320, 240, false, false, false, false, false, false));
  auto sub2 = picture(40, 40, 0x00000020), sub0 = picture(40, 40, 0x00000060), msg0 = picture(20, 20, 0x00000080);
  f.presenter->LoadSubDIB(2, sub2.get(), RECT{0, 0, 40, 40});
  f.presenter->LoadSubDIB(0, sub0.get(), RECT{20, 0, 60, 40});
  f.presenter->LoadMsgDIB(0, msg0.get(), RECT{30, 10, 50, 30});
  f.Frame(0x00505050);
  EXPECT_EQ(f.Pixel(10, 20), 0x20u);
  EXPECT_EQ(f.Pixel(25, 5), 0x60u);   // slot 0 over slot 2
  EXPECT_EQ(f.Pixel(40, 20), 0x80u);  // the message over the sub of its slot
  EXPECT_EQ(f.Pixel(200, 200), 0x505050u);
  f.presenter->LoadSubDIB(0, nullptr, RECT{});
  EXPECT_TRUE(f.presenter->IsSubAble(0));
  f.Frame(0x00505050);
  EXPECT_EQ(f.Pixel(55, 35), 0x505050u);
  // Parked off screen, then a window one row high: frames keep coming, nothing is drawn.
  const std::uint32_t drawn = f.presenter->FramesDrawn();
  f.presenter->SetDestinationPosition(-10000, 0, 320, 240);
  f.Frame(0x00111111);
  f.presenter->SetDefaultDestinationPosition();
  f.target->Resize(QSize(320, 1));
  f.Frame(0x00111111);
  EXPECT_EQ(f.presenter->FramesDrawn(), drawn);
  // The alternate image's buffer is the whole texture, whatever is asked.
  RECT part{10, 10, 20, 20};
  void* bits = nullptr;
  LONG pitch = 0;
  ASSERT_EQ(f.presenter->AltLockBuffer(&part, &bits, &pitch), S_OK);
  EXPECT_EQ(pitch, 640);
  EXPECT_EQ(f.presenter->AltUnlockBuffer(128, &part, &part), S_OK);
  EXPECT_EQ(f.presenter->FAltAlphaValue, 128);
}

TEST(Allocator8, AnotherAdaptersMonitorRebuildsTheDeviceAndDropsThePictures) {
  TAllocator8Fixture f;
  ASSERT_TRUE(f.presenter->InitExternDevice(320, 240, false, false, false, false, false, false));
  auto sub = picture(10, 10, 0x00000077);
  f.presenter->LoadSubDIB(0, sub.get(), RECT{0, 0, 10, 10});
  f.Frame(0x00222222);
  SetAdapterCountOverride(2);
  f.target->MoveToScreen(1);
  const std::uint32_t drawn = f.presenter->FramesDrawn();
  f.Frame(0x00333333);  // rebuilt, nothing drawn
  EXPECT_EQ(f.presenter->FMonitorIdx, 1);
  EXPECT_EQ(f.presenter->FramesDrawn(), drawn);
  EXPECT_FALSE(f.presenter->IsSubAble(0));
  f.Frame(0x00444444);
  EXPECT_EQ(f.Pixel(5, 5), 0x444444u);  // the sub picture is gone until loaded again
}

TEST(Allocator8, WithoutDirect3D8ThereIsNoDevice) {
  TAllocator8Fixture f;
  UnregisterVirtualModule(QStringLiteral("d3d8.dll"));
  EXPECT_FALSE(f.presenter->InitExternDevice(320, 240, false, false, false, false, false, false));
  void* memory = reinterpret_cast<void*>(1);
  std::int32_t stride = 1;
  f.presenter->LockVideoMemory(memory, stride);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(stride, 0);
  f.presenter->UnlockVideoMemory();
  RegisterDirect3D8Module();
}

}  // namespace
