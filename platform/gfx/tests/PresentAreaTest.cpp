// Presenting a part of the back buffer into a window: the window's picture is its client size,
// holds the part's pixels from its corner on, and is black past the part and past the buffer,
// whatever size the part asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/PresentTarget.h"

namespace {

constexpr UINT BW = 128, BH = 96;
constexpr int CW = 40, CH = 30;

std::uint32_t Pattern(int x, int y) { return 0xFF000000u | std::uint32_t(x * 2) << 16 | std::uint32_t(y * 2) << 8 | 0x40u; }

}  // namespace

TEST(PresentArea, TheWindowGetsItsClientSizeWhateverPartIsAsked) {
  auto target = std::make_shared<TOffscreenPresentTarget>(QSize(CW, CH));
  const HWND window = CreatePresentWindow(target);
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = BW, pp.BackBufferHeight = BH, pp.hDeviceWindow = window;
  ComPtr<IDirect3DDevice9> dev;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IDirect3DSurface9> back;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.ReleaseAndGetAddressOf()), S_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(back->LockRect(&lr, nullptr, 0), S_OK);
  for (UINT y = 0; y < BH; ++y)
    for (UINT x = 0; x < BW; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = Pattern(int(x), int(y));
  back->UnlockRect();

  const RECT parts[] = {{0, 0, LONG(BW), LONG(BH)},   // larger than the window
                        {10, 5, 10 + CW, 5 + CH},     // the window's size, inside
                        {100, 80, 100 + CW, 80 + CH},  // running past the buffer
                        {0, 0, 20, 10}};              // smaller than the window
  for (const RECT& part : parts) {
    SCOPED_TRACE(testing::Message() << part.left << "," << part.top << " " << part.right << "," << part.bottom);
    ASSERT_EQ(dev->Present(&part, nullptr, nullptr, nullptr), S_OK);
    const QImage shown = target->LastPicture();
    ASSERT_EQ(shown.size(), QSize(CW, CH));
    for (int y = 0; y < CH; ++y)
      for (int x = 0; x < CW; ++x) {
        const int bx = part.left + x, by = part.top + y;
        const bool inPart = bx < part.right && by < part.bottom && bx < int(BW) && by < int(BH);
        const std::uint32_t want = inPart ? Pattern(bx, by) : 0xFF000000u;
        ASSERT_EQ(shown.pixel(x, y), want) << x << "," << y;
      }
  }
  dev.Reset();
  DestroyPresentWindow(window);
}
