// The Direct3D 9 presenter over the software device: the facade, the frame composition with its
// picture slots, clipping, device loss, monitor changes and the external device.
#include <gtest/gtest.h>

#include <QImage>
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Time.h"
#include "video/presenters/Allocator9.h"
#include "video/presenters/tests/FlatPicture.h"

namespace {

// A presenter on a headless window of the given client size, display mode 640x360.
struct TPresenterFixture {
  explicit TPresenterFixture(QSize client = QSize(320, 240)) {
    SetDisplayModeOverride(640, 360, 60);
    target = std::make_shared<TOffscreenPresentTarget>(client);
    window = CreatePresentWindow(target);
    presenter = std::make_unique<TAllocator9>(hr, window, false, nullptr);
  }
  ~TPresenterFixture() {
    presenter.reset();
    DestroyPresentWindow(window);
    SetDisplayModeOverride(0, 0, 0);
    SetAdapterCountOverride(0);
  }
  // A video surface of one colour (X8R8G8B8 words 0x00RRGGBB).
  ComPtr<IDirect3DSurface9> Surface(int w, int h, std::uint32_t colour) {
    ComPtr<IDirect3DSurface9> s;
    presenter->Device()->CreateOffscreenPlainSurface(UINT(w), UINT(h), D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                     s.ReleaseAndGetAddressOf(), nullptr);
    D3DLOCKED_RECT r{};
    s->LockRect(&r, nullptr, 0);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch);
      std::fill(row, row + w, colour);
    }
    s->UnlockRect();
    return s;
  }
  HRESULT Present(IDirect3DSurface9* s) {
    TBCAutoLock l(&presenter->FObjectLock);
    presenter->FVideoWidth = 320, presenter->FVideoHeight = 240;
    return presenter->PresentSurface(s);
  }
  std::uint32_t Pixel(int x, int y) { return target->LastPicture().pixel(x, y) & 0xFFFFFF; }

  HRESULT hr = E_FAIL;
  std::shared_ptr<TOffscreenPresentTarget> target;
  HWND window = 0;
  std::unique_ptr<TAllocator9> presenter;
};

TEST(PresenterFacade, SizesAspectBorderAndDestination) {
  TPresenterFixture f;
  ASSERT_EQ(f.hr, S_OK);
  TBaseAllocator& p = *f.presenter;
  LONG w = 0, h = 0;
  p.GetVideoSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  p.GetPreferredAspectRatio(&w, &h);
  EXPECT_EQ(w, 0);
  p.get_VideoWidth(&w);
  EXPECT_EQ(w, 320);
  p.FVideoWidth = 720, p.FVideoHeight = 576, p.FAspectRatio = {16, 9};
  p.get_VideoWidth(&w);
  p.get_VideoHeight(&h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 576);
  p.FVideoWidth = 576, p.FVideoHeight = 720, p.FAspectRatio = {9, 16};
  p.get_VideoHeight(&h);
  EXPECT_EQ(h, 1024);
  p.put_BorderColor(0x0000FF);
  EXPECT_EQ(p.FBoderColor, 0xFF0000u);
  p.SetDestinationPosition(10, 20, 100, 50);
  LONG l = 0, t = 0;
  p.GetDestinationPosition(&l, &t, &w, &h);
  EXPECT_EQ(QRect(l, t, w, h), QRect(10, 20, 100, 50));
  p.SetDefaultDestinationPosition();
  f.target->Resize(QSize(200, 100));
  p.GetDestinationPosition(&l, &t, &w, &h);
  EXPECT_EQ(QRect(l, t, w, h), QRect(0, 0, 200, 100));
  BSTR caption = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(p.get_Caption(&caption), E_NOTIMPL);
  EXPECT_EQ(caption, nullptr);
}

// The back buffer has the screen's size; a frame clears only the window's part of it, so the
// rest never takes memory: around a picture smaller than the window the border colour shows, and
// beyond the window the buffer is as it was made.
TEST(PresenterComposition, AFrameClearsOnlyTheWindowsPartOfTheBackBuffer) {
  TPresenterFixture f;
  ASSERT_EQ(f.hr, S_OK);
  f.presenter->put_BorderColor(0x0000FF);
  f.presenter->SetDestinationPosition(40, 30, 100, 80);
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x123456).Get()), S_OK);
  EXPECT_EQ(f.Pixel(60, 60), 0x123456u);
  EXPECT_EQ(f.Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(f.Pixel(319, 239), 0xFF0000u);
  ComPtr<IDirect3DSurface9> bb;
  ASSERT_EQ(f.presenter->Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, bb.ReleaseAndGetAddressOf()), S_OK);
  D3DLOCKED_RECT r{};
  ASSERT_EQ(bb->LockRect(&r, nullptr, D3DLOCK_READONLY), S_OK);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(r.pBits) + std::size_t(y) * r.Pitch)[x];
  };
  EXPECT_EQ(at(319, 239) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(at(320, 0), 0u);
  EXPECT_EQ(at(0, 240), 0u);
  EXPECT_EQ(at(639, 359), 0u);
  bb->UnlockRect();
}

TEST(PresenterFacade, NotAWindowIsRefused) {
  HRESULT hr = S_OK;
  TAllocator9 p(hr, HWND(12345), false, nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(PresenterComposition, SlotsDrawTwoOneZeroWithMessagesOverSubs) {
  TPresenterFixture f;
  // Opaque pictures (alpha 0) of different colours, overlapping from slot 2 to slot 0.
  auto sub2 = picture(40, 40, 0x00000020), sub1 = picture(40, 40, 0x00000040), sub0 = picture(40, 40, 0x00000060);
  auto msg0 = picture(20, 20, 0x00000080), clear = picture(40, 40, 0xFF000000);
  f.presenter->LoadSubDIB(2, sub2.get(), RECT{0, 0, 40, 40});
  f.presenter->LoadSubDIB(1, sub1.get(), RECT{20, 0, 60, 40});
  f.presenter->LoadSubDIB(0, sub0.get(), RECT{40, 0, 80, 40});
  f.presenter->LoadMsgDIB(0, msg0.get(), RECT{50, 10, 70, 30});
  f.presenter->LoadMsgDIB(1, clear.get(), RECT{100, 0, 140, 40});  // fully transparent
  // A slot whose destination ends at 0 is not drawn.
  f.presenter->LoadMsgDIB(2, msg0.get(), RECT{-30, 100, 0, 120});
  auto video = f.Surface(320, 240, 0x00505050);
  ASSERT_EQ(f.Present(video.Get()), S_OK);
  EXPECT_EQ(f.Pixel(10, 20), 0x20u);
  EXPECT_EQ(f.Pixel(30, 20), 0x40u);   // slot 1 over 2
  EXPECT_EQ(f.Pixel(45, 5), 0x60u);    // slot 0 over 1
  EXPECT_EQ(f.Pixel(60, 20), 0x80u);   // message over sub of the same index
  EXPECT_EQ(f.Pixel(120, 20), 0x505050u);
  EXPECT_EQ(f.Pixel(200, 110), 0x505050u);
  EXPECT_TRUE(f.presenter->IsSubAble(0));
  // Hiding a slot keeps its textures.
  f.presenter->LoadSubDIB(0, nullptr, RECT{});
  ASSERT_EQ(f.Present(video.Get()), S_OK);
  EXPECT_EQ(f.Pixel(75, 5), 0x505050u);
  EXPECT_TRUE(f.presenter->IsSubAble(0));
}

TEST(PresenterComposition, BlendsPremultipliedColourOverTheVideo) {
  TPresenterFixture f;
  // Half transparent: d x 128 / 255 + c.
  auto sub = picture(10, 10, 0x80102030);
  f.presenter->LoadSubDIB(0, sub.get(), RECT{0, 0, 10, 10});
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x00C86432).Get()), S_OK);
  const int r = 0xC8 * 128 / 255 + 0x10, g = 0x64 * 128 / 255 + 0x20, b = 0x32 * 128 / 255 + 0x30;
  EXPECT_EQ(f.Pixel(5, 5), std::uint32_t(r << 16 | g << 8 | b));
  // Drawn into directly through a lock.
  int pitch = 0;
  auto* bits = static_cast<std::uint32_t*>(f.presenter->LockMsgMemory(1, pitch));
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits[0], 0xFF000000u);  // cleared to transparent
  bits[0] = 0x00FFFFFF;
  auto size = picture(1, 1, 0);
  f.presenter->UnlockMsgMemory(1, size.get(), RECT{300, 200, 301, 201});
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0).Get()), S_OK);
  EXPECT_EQ(f.Pixel(300, 200), 0xFFFFFFu);
}

TEST(PresenterComposition, ClippingAndWindowsThatShowNothing) {
  RECT src{0, 0, 960, 540}, dst{0, 0, 2020, 1080};
  TAllocator9::ClipToSurface(1920, 1080, src, dst);
  EXPECT_EQ(dst.right, 1920);
  EXPECT_EQ(src.right & ~1, 912);
  RECT missS{0, 0, 10, 10}, missD{-50, 0, -10, 10};
  TAllocator9::ClipToSurface(100, 100, missS, missD);
  EXPECT_EQ(missD.right, 0);

  TPresenterFixture f(QSize(320, 1));
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x123456).Get()), S_OK);
  EXPECT_FALSE(f.presenter->FGotImage);
  f.target->Resize(QSize(320, 240));
  f.presenter->SetDestinationPosition(-10000, 0, 320, 240);
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x123456).Get()), S_OK);
  EXPECT_FALSE(f.presenter->FGotImage);
  f.presenter->SetDefaultDestinationPosition();
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x123456).Get()), S_OK);
  EXPECT_TRUE(f.presenter->FGotImage);
  EXPECT_EQ(f.Pixel(100, 100), 0x123456u);
}

TEST(PresenterDevice, LostDeviceComesBackAndAnotherScreenRecreatesIt) {
  TPresenterFixture f;
  auto sub = picture(10, 10, 0x00000077);
  f.presenter->LoadSubDIB(0, sub.get(), RECT{0, 0, 10, 10});
  IDirect3DDevice9* before = f.presenter->Device();
  LoseDevice(before);
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x111111).Get()), S_OK);  // lost: S_OK, a new device
  EXPECT_EQ(f.presenter->Device()->TestCooperativeLevel(), S_OK);  // a new device
  EXPECT_FALSE(f.presenter->IsSubAble(0));  // pictures come back with their next load
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x222222).Get()), S_OK);
  EXPECT_EQ(f.Pixel(50, 50), 0x222222u);

  SetAdapterCountOverride(2);
  f.target->MoveToScreen(1);
  const std::uint32_t drawn = f.presenter->FTotalFrameDrawn;
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x333333).Get()), S_OK);  // recreated, nothing drawn
  EXPECT_EQ(f.presenter->FMonitorIdx, 1);
  EXPECT_EQ(f.presenter->FTotalFrameDrawn, drawn);
  ASSERT_EQ(f.Present(f.Surface(320, 240, 0x444444).Get()), S_OK);
  EXPECT_EQ(f.Pixel(50, 50), 0x444444u);
}

DWORD gTick = 1000;
DWORD fakeTick() { return gTick; }

// Within 60 ms of a present a repaint draws nothing, unless a picture changed since: paused, an
// on-screen message and the caption drawn just after it both show.
TEST(PresenterDevice, RepaintWithinSixtyMillisecondsDrawsOnlyWhatChanged) {
  TPresenterFixture f;
  PresenterTickCount = fakeTick;
  {
    TBCAutoLock l(&f.presenter->FObjectLock);
    f.presenter->FVideoSurface[0] = f.Surface(320, 240, 0x010101);
  }
  ASSERT_EQ(f.Present(f.presenter->FVideoSurface[0].Get()), S_OK);
  const std::uint32_t drawn = f.presenter->FTotalFrameDrawn;
  gTick += 60;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FTotalFrameDrawn, drawn);
  gTick += 1;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FTotalFrameDrawn, drawn + 1);
  auto message = picture(20, 20, 0x00000080), caption = picture(40, 20, 0x00000060);
  f.presenter->LoadMsgDIB(0, message.get(), RECT{10, 10, 30, 30});
  f.presenter->UpdateScreen();
  f.presenter->LoadSubDIB(0, caption.get(), RECT{100, 200, 140, 220});
  gTick += 20;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FTotalFrameDrawn, drawn + 3);
  EXPECT_EQ(f.Pixel(20, 20), 0x80u);
  EXPECT_EQ(f.Pixel(120, 210), 0x60u);
  f.presenter->LoadSubDIB(0, nullptr, RECT{});
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.Pixel(120, 210), 0x010101u) << "a hidden caption goes at once too";
  gTick += 20;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FTotalFrameDrawn, drawn + 4);
  PresenterTickCount = GetTickCount;
}

TEST(PresenterExternalDevice, FormatsTriedInOrder) {
  TPresenterFixture f;
  TAllocator9& p = *f.presenter;
  EXPECT_TRUE(p.InitExternDevice(320, 240, true, false, false, true, false, false));
  EXPECT_EQ(p.FPixelformat, d3pfYV12);
  EXPECT_EQ(p.FExternBPP, 1);
  void* memory = nullptr;
  std::int32_t stride = 0;
  p.LockVideoMemory(memory, stride);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(static_cast<std::uint8_t*>(memory)[0], 0);  // cleared to black
  EXPECT_EQ(static_cast<std::uint8_t*>(memory)[std::size_t(stride) * 240], 128);
  p.UnlockVideoMemory();
  // A YUY2 surface this device cannot make (an odd width): RGB instead.
  EXPECT_TRUE(p.InitExternDevice(321, 240, false, false, false, true, false, false));
  EXPECT_EQ(p.FPixelformat, d3pfRGB32);
  EXPECT_EQ(p.FExternBPP, 4);
  p.LockVideoMemory(memory, stride);
  EXPECT_GE(stride, 321);
  p.UnlockVideoMemory();
}

}  // namespace
