// Copies between memory surfaces of a full-HD picture, which convert in bands of rows on several
// threads: the whole picture at once gives what it gives two rows at a time (on one thread).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/tests/SurfacePixels.h"

namespace {

constexpr UINT W = 1920, H = 1080;

ComPtr<IDirect3DDevice9> MakeDevice(ComPtr<IDirect3D9>& d3d) {
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS pp{};
  ComPtr<IDirect3DDevice9> dev;
  if (d3d) d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.ReleaseAndGetAddressOf());
  return dev;
}

// Every byte of the surface from its position, so that each row and plane differs.
void Fill(IDirect3DSurface9* s, UINT bytesHigh) {
  D3DLOCKED_RECT r{};
  ASSERT_EQ(s->LockRect(&r, nullptr, 0), S_OK);
  auto* p = static_cast<std::uint8_t*>(r.pBits);
  for (UINT y = 0; y < bytesHigh; ++y)
    for (int x = 0; x < r.Pitch; ++x) p[std::size_t(y) * r.Pitch + x] = std::uint8_t((x * 7 + y * 13 + (x * y) / 5) & 0xFF);
  s->UnlockRect();
}

}  // namespace

TEST(SurfaceConversion, AWholePictureConvertsAsItsRowsDo) {
  ComPtr<IDirect3D9> d3d;
  ComPtr<IDirect3DDevice9> dev = MakeDevice(d3d);
  ASSERT_TRUE(dev);
  const struct {
    D3DFORMAT format;
    UINT bytesHigh;  // rows of bytes the format's planes take
  } formats[] = {{D3DFourCC('Y', 'V', '1', '2'), H * 3 / 2}, {D3DFourCC('N', 'V', '1', '2'), H * 3 / 2},
                 {D3DFourCC('Y', 'U', 'Y', '2'), H},         {D3DFMT_X8R8G8B8, H}};
  for (const auto& f : formats) {
    SCOPED_TRACE(std::uint32_t(f.format));
    ComPtr<IDirect3DSurface9> src, whole, rows;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(W, H, f.format, D3DPOOL_DEFAULT, src.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(W, H, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, whole.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(W, H, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, rows.ReleaseAndGetAddressOf(), nullptr), S_OK);
    Fill(src.Get(), f.bytesHigh);
    ASSERT_EQ(dev->StretchRect(src.Get(), nullptr, whole.Get(), nullptr, D3DTEXF_NONE), S_OK);
    for (LONG y = 0; y < LONG(H); y += 2) {
      const RECT r{0, y, LONG(W), y + 2};
      ASSERT_EQ(dev->StretchRect(src.Get(), &r, rows.Get(), &r, D3DTEXF_NONE), S_OK);
    }
    const std::vector<std::uint32_t> a = SurfacePixels(whole.Get(), W, H), b = SurfacePixels(rows.Get(), W, H);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    EXPECT_EQ(differ, 0u);
    // Not all one colour: the pattern reached the picture.
    EXPECT_NE(a[0], a[a.size() / 2 + 777]);
    EXPECT_EQ(a[12345] >> 24, 0xFFu);
  }
}
