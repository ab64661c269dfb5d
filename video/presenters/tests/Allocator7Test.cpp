// The DirectDraw 7 presenter over the software device: behind a VMR-7 (its notify interface
// faked) and as the transform's external device.
#include <gtest/gtest.h>

#include <QImage>
#include "platform/com/ComObject.h"
#include "platform/dshow/renderers/RendererFilters.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/presenters/Allocator7.h"
#include "video/presenters/tests/FlatPicture.h"

namespace {

// Plays the renderer's side of the contract: it records the DirectDraw object it is handed and
// counts replacements, and answers S_OK to everything else. A presenter call that fails in these
// tests therefore failed for a reason of its own, not because the renderer refused.
class TFakeNotify final : public TComObject<TBCUnknown, IVMRSurfaceAllocatorNotify> {
 public:
  HRESULT AdviseSurfaceAllocator(DWORD_PTR, IVMRSurfaceAllocator*) override { return S_OK; }
  HRESULT SetDDrawDevice(IDirectDraw7* dd, HMONITOR) override {
    FDirectDraw = dd;
    return S_OK;
  }
  // Kept apart from SetDDrawDevice by the counter, so a test can tell a device replaced after a
  // loss from the first one handed over by AdviseNotify.
  HRESULT ChangeDDrawDevice(IDirectDraw7* dd, HMONITOR) override {
    FDirectDraw = dd;
    ++FChanges;
    return S_OK;
  }
  HRESULT RestoreDDrawSurfaces() override { return S_OK; }
  HRESULT NotifyEvent(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT SetBorderColor(COLORREF) override { return S_OK; }
  // A plain pointer without a reference: good for comparing identity while the presenter lives,
  // not for calling through later.
  IDirectDraw7* FDirectDraw = nullptr;
  int FChanges = 0;
};

// Global because the window procedure gets no pointer to the fixture. It is not reset between
// tests, so compare a difference, not the total.
int gAspectNotices = 0;
LRESULT parentProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == MsgPresenterAspect) ++gAspectNotices;
  return 0;
}

// Moves only when a test adds to it, so waits can be checked to the millisecond without sleeping.
DWORD gTick = 1000;
DWORD fakeTick() { return gTick; }

BITMAPINFOHEADER header(int w, int h, DWORD compression, WORD bits) {
  BITMAPINFOHEADER b{};
  b.biSize = sizeof b;
  b.biWidth = w, b.biHeight = h;
  b.biPlanes = 1;
  b.biBitCount = bits;
  b.biCompression = compression;
  return b;
}

// A presenter on a headless window (320x240 client, display mode 640x360) whose parent counts
// the aspect notices.
struct TAllocator7Fixture {
  // The display mode must be overridden before the presenter is built, as the back buffer takes
  // its size from it (640x360), not from the 320x240 client. The constructor reports through hr,
  // which starts as E_FAIL so that an untouched value cannot pass for success.
  TAllocator7Fixture() {
    RegisterRendererFilters();
    SetDisplayModeOverride(640, 360, 60);
    parent = CreateMessageWindow(parentProc);
    target = std::make_shared<TOffscreenPresentTarget>(QSize(320, 240), parent);
    window = CreatePresentWindow(target);
    presenter = std::make_unique<TAllocator7>(hr, window, false, nullptr);
    presenter->FRenderType = 3;
    notify = MakeComObject<IVMRSurfaceAllocatorNotify, TFakeNotify>();
  }
  // The presenter goes before the window it draws to, and that window before its parent. The
  // display mode and the tick source are process-wide: left as they are, later tests would run on
  // this mode and on a clock that stands still.
  ~TAllocator7Fixture() {
    presenter.reset();
    DestroyPresentWindow(window);
    DestroyWindow(parent);
    SetDisplayModeOverride(0, 0, 0);
    PresenterTickCount = GetTickCount;
  }
  TFakeNotify* Notify() { return static_cast<TFakeNotify*>(notify.Get()); }
  // Asks for one buffer. ReleaseAndGetAddressOf drops the former surface before the call, so after
  // a refused request the member is empty rather than holding an older surface. The header is a
  // local, valid only during the call.
  HRESULT Allocate(DWORD compression, WORD bits, SIZE aspect = {4, 3}) {
    BITMAPINFOHEADER h = header(320, 240, compression, bits);
    VMRALLOCATIONINFO info{};
    info.lpHdr = &h;
    info.szAspectRatio = aspect;
    DWORD buffers = 1;
    return presenter->AllocateSurface(PresenterUserID, &info, &buffers, surface.ReleaseAndGetAddressOf());
  }
  // The allocated (RGB32) surface filled with one colour and presented.
  HRESULT Present(std::uint32_t colour, SIZE aspect = {4, 3}) {
    DDSURFACEDESC2 d{};
    if (FAILED(surface->Lock(nullptr, &d, 0, 0))) return E_FAIL;
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      // lPitch counts bytes and may exceed width x 4, so the row is found on a byte pointer and
      // cast afterwards.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(d.lpSurface) + std::size_t(y) * d.lPitch);
      std::fill(row, row + d.dwWidth, colour);
    }
    // DirectDraw refuses to blit from a locked surface, so the lock must end before PresentImage.
    surface->Unlock(nullptr);
    VMRPRESENTATIONINFO info{};
    info.lpSurf = surface.Get();
    info.szAspectRatio = aspect;
    return presenter->PresentImage(PresenterUserID, &info);
  }
  // The mask drops the alpha byte that QImage puts in the top, leaving 0xRRGGBB to compare.
  std::uint32_t Pixel(int x, int y) { return target->LastPicture().pixel(x, y) & 0xFFFFFF; }
  // Drains the parent's queue first, so that notices still waiting there reach parentProc before
  // the count is read.
  int Notices() {
    MSG m;
    while (PeekMessage(&m, parent, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    return gAspectNotices;
  }

  HRESULT hr = E_FAIL;
  HWND parent = 0, window = 0;
  std::shared_ptr<TOffscreenPresentTarget> target;
  std::unique_ptr<TAllocator7> presenter;
  ComPtr<IVMRSurfaceAllocatorNotify> notify;
  ComPtr<IDirectDrawSurface7> surface;
};

TEST(Allocator7, ConstructionNeedsAWindow) {
  RegisterRendererFilters();
  // Starts as success, so the E_INVALIDARG below can only come from the constructor.
  HRESULT hr = S_OK;
  TAllocator7 bad(hr, HWND(12345), false, nullptr);
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_FALSE(bad.FDirectDraw);
  TAllocator7Fixture f;
  ASSERT_EQ(f.hr, S_OK);
  DDSURFACEDESC2 d{};
  ASSERT_EQ(f.presenter->FBackBuffer->GetSurfaceDesc(&d), S_OK);
  EXPECT_EQ(d.dwWidth, 640u);
  EXPECT_EQ(d.dwHeight, 360u);
}

TEST(Allocator7, AllocationNeedsTheRendererAndHonoursForcedRgb) {
  TAllocator7Fixture f;
  EXPECT_EQ(f.Allocate(0, 32), E_FAIL);  // no renderer advised yet
  ASSERT_EQ(f.presenter->AdviseNotify(f.notify.Get()), S_OK);
  EXPECT_EQ(f.Notify()->FDirectDraw, f.presenter->FDirectDraw.Get());
  f.presenter->FForceUseRGB = true;
  EXPECT_EQ(f.Allocate(0x32595559 /* YUY2 */, 16), E_FAIL);
  EXPECT_FALSE(f.surface);
  // The 16:9 aspect differs from the 320x240 picture on purpose: size and aspect must be stored
  // separately.
  ASSERT_EQ(f.Allocate(0, 32, SIZE{16, 9}), S_OK);
  ASSERT_TRUE(f.surface);
  EXPECT_EQ(f.presenter->FVideoWidth, 320);
  EXPECT_EQ(f.presenter->FAspectRatio.cx, 16);
  EXPECT_TRUE(f.presenter->FVideoTexture);  // render type 3 draws its own surface as a texture
  f.presenter->FForceUseRGB = false;
  // The same YUY2 request now succeeds, which pins the earlier refusal on the forced RGB flag.
  EXPECT_EQ(f.Allocate(0x32595559, 16), S_OK);
}

TEST(Allocator7, FramesWithPicturesInSlotOrderAndOneAspectNoticePerChange) {
  TAllocator7Fixture f;
  f.presenter->AdviseNotify(f.notify.Get());
  ASSERT_EQ(f.Allocate(0, 32), S_OK);
  // Taken after the allocation, so a notice sent by allocating does not count against the frames.
  const int before = f.Notices();
  ASSERT_EQ(f.Present(0x00505050), S_OK);
  EXPECT_EQ(f.Pixel(160, 120), 0x505050u);
  // The rectangles overlap in steps: x = 10 lies in sub 2 alone, (25, 5) in both subs but outside
  // the message, (40, 20) in sub 0 and the message, and (55, 35) in sub 0 alone.
  auto sub2 = picture(40, 40, 0x00000020), sub0 = picture(40, 40, 0x00000060), msg0 = picture(20, 20, 0x00000080);
  f.presenter->LoadSubDIB(2, sub2.get(), RECT{0, 0, 40, 40});
  f.presenter->LoadSubDIB(0, sub0.get(), RECT{20, 0, 60, 40});
  f.presenter->LoadMsgDIB(0, msg0.get(), RECT{30, 10, 50, 30});
  ASSERT_EQ(f.Present(0x00505050), S_OK);
  EXPECT_EQ(f.Pixel(10, 20), 0x20u);
  EXPECT_EQ(f.Pixel(25, 5), 0x60u);   // slot 0 over slot 2
  EXPECT_EQ(f.Pixel(40, 20), 0x80u);  // the message over the sub of its slot
  // A null picture empties the slot: (55, 35) shows the video again while slot 2 stays.
  f.presenter->LoadSubDIB(0, nullptr, RECT{});
  ASSERT_EQ(f.Present(0x00505050, SIZE{16, 9}), S_OK);
  EXPECT_EQ(f.Pixel(55, 35), 0x505050u);
  EXPECT_EQ(f.Pixel(10, 20), 0x20u);
  ASSERT_EQ(f.Present(0x00505050, SIZE{16, 9}), S_OK);
  // The first 16:9 frame differs from the allocated 4:3 and gives the one notice; the second
  // repeats 16:9 and gives none.
  EXPECT_EQ(f.Notices() - before, 1);
  EXPECT_EQ(f.presenter->FramesDrawn(), 4u);
}

TEST(Allocator7, HiddenDestinationsAndFlatWindowsDrawNothing) {
  TAllocator7Fixture f;
  f.presenter->AdviseNotify(f.notify.Get());
  ASSERT_EQ(f.Allocate(0, 32), S_OK);
  f.presenter->SetDestinationPosition(-10000, 0, 320, 240);
  EXPECT_EQ(f.Present(0x00111111), S_OK);
  // Back to a visible destination, so that the next frame is held back by the one-row window
  // alone.
  f.presenter->SetDefaultDestinationPosition();
  f.target->Resize(QSize(320, 1));
  EXPECT_EQ(f.Present(0x00111111), S_OK);
  EXPECT_EQ(f.presenter->FramesDrawn(), 0u);
  // The bars around a smaller destination take the border colour.
  f.target->Resize(QSize(320, 240));
  f.presenter->put_BorderColor(0x0000FF);  // a COLORREF: red
  // Covers x from 40 to 280, which leaves x = 20 in the left bar and x = 160 in the picture.
  f.presenter->SetDestinationPosition(40, 0, 240, 240);
  ASSERT_EQ(f.Present(0x00111111), S_OK);
  EXPECT_EQ(f.Pixel(20, 120), 0xFF0000u);
  EXPECT_EQ(f.Pixel(160, 120), 0x111111u);
}

TEST(Allocator7, RepaintsWaitSixtyMillisecondsAndLostSurfacesComeBack) {
  TAllocator7Fixture f;
  // Installed before the first frame, so that the time of that frame and the later checks come
  // from the same clock.
  PresenterTickCount = fakeTick;
  f.presenter->AdviseNotify(f.notify.Get());
  ASSERT_EQ(f.Allocate(0, 32), S_OK);
  ASSERT_EQ(f.Present(0x00222222), S_OK);
  const std::uint32_t drawn = f.presenter->FramesDrawn();
  // Exactly 60 ms after the frame is still too early; the repaint comes at 61.
  gTick += 60;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FramesDrawn(), drawn);
  gTick += 1;
  f.presenter->UpdateScreen();
  EXPECT_EQ(f.presenter->FramesDrawn(), drawn + 1);

  auto sub = picture(10, 10, 0x00000077);
  f.presenter->LoadSubDIB(0, sub.get(), RECT{0, 0, 10, 10});
  LoseDirectDrawSurfaces(f.presenter->FDirectDraw.Get());
  EXPECT_EQ(f.Present(0x00333333), S_OK);  // repaired, not reported
  // The repair made a new device and told the renderer through ChangeDDrawDevice, once.
  EXPECT_EQ(f.Notify()->FChanges, 1);
  EXPECT_FALSE(f.presenter->IsSubAble(0));  // loaded again on next use
  EXPECT_EQ(f.presenter->AltNeedFullUpdate(), S_OK);
  // Presents the surface from before the loss, without a new Allocate.
  ASSERT_EQ(f.Present(0x00444444), S_OK);
  EXPECT_EQ(f.Pixel(160, 120), 0x444444u);
  f.presenter->LoadSubDIB(0, sub.get(), RECT{0, 0, 10, 10});
  EXPECT_TRUE(f.presenter->IsSubAble(0));
}

TEST(Allocator7, ExternalDeviceTakesTheFirstOfferedFormatClearedToBlack) {
  TAllocator7Fixture f;
  TAllocator7& p = *f.presenter;
  // Replaces the fixture's type 3 before the external device is made.
  p.FRenderType = 0;
  struct TCase {
    bool yv12, nv12, iyuv, yuy2, uyvy, yvyu;
    TD3PixelFormat format;
    int bytes;
    // Black is Y = 0x10 with U = V = 0x80. YUY2 stores Y U Y V, so the bytes 10 80 10 80 read as
    // the little-endian word 0x80108010; UYVY puts the chroma first and gives 0x10801080. The
    // planar formats start with their luma plane, cleared to 0.
    std::uint32_t firstWord;  // the first four bytes after the clear
  } cases[] = {
      {true, true, false, true, false, false, d3pfYV12, 1, 0},
      {false, true, false, true, false, false, d3pfNV12, 1, 0},
      {false, false, false, true, true, false, d3pfYUY2, 2, 0x80108010},
      {false, false, false, false, true, true, d3pfUYVY, 2, 0x10801080},
      {false, false, false, false, false, true, d3pfYVYU, 2, 0x80108010},
      {false, false, false, false, false, false, d3pfRGB32, 4, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    // Called again on the same presenter, so each case must also replace the device of the case
    // before.
    ASSERT_TRUE(p.InitExternDevice(320, 240, c.yv12, c.nv12, c.iyuv, c.yuy2, c.uyvy, c.yvyu));
    EXPECT_EQ(p.FPixelformat, c.format);
    EXPECT_EQ(p.FExternBPP, c.bytes);
    void* memory = nullptr;
    std::int32_t stride = 0;
    p.LockVideoMemory(memory, stride);
    ASSERT_NE(memory, nullptr);
    EXPECT_GE(stride, 320);
    EXPECT_EQ(*static_cast<std::uint32_t*>(memory), c.firstWord);
    if (c.bytes == 1) {
      // The first byte after 240 luma rows belongs to the chroma, where 128 is neutral; 0 there
      // would tint the picture.
      EXPECT_EQ(static_cast<std::uint8_t*>(memory)[std::size_t(stride) * 240], 128);
    }
    p.UnlockVideoMemory();
  }
  // A frame written as the transform writes it is shown by the next repaint.
  void* memory = nullptr;
  std::int32_t stride = 0;
  p.LockVideoMemory(memory, stride);
  for (int y = 0; y < 240; ++y) {
    // The stride counts pixels here, unlike lPitch above: it is added to a 32-bit pointer. The
    // last case left the device in RGB32, which this write relies on.
    auto* row = static_cast<std::uint32_t*>(memory) + std::size_t(y) * std::size_t(stride);
    std::fill(row, row + 320, 0x00336699u);
  }
  p.UnlockVideoMemory();
  // No renderer was advised in this test; the repaint alone brings the frame to the window.
  p.UpdateScreen();
  EXPECT_EQ(f.Pixel(160, 120), 0x336699u);
}

}  // namespace
