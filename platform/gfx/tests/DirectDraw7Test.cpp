// The Direct3D 9 memory surfaces and DirectDraw 7 over them: formats, fills cut to a clip list,
// converting blits, rectangle locks, texture loads and lost surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D7.h"
#include "platform/gfx/DirectDraw7.h"

namespace {

// The result code is dropped: a failed creation shows only as a null pointer, which the tests have
// to check before they use it.
ComPtr<IDirectDraw7> directDraw() {
  ComPtr<IDirectDraw7> dd;
  DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(dd.ReleaseAndGetAddressOf()), IDirectDraw7::iid, nullptr);
  return dd;
}

// A refused description also comes back as null, without its error code; a test that needs the
// code calls CreateSurface itself.
ComPtr<IDirectDrawSurface7> surface(IDirectDraw7* dd, DWORD w, DWORD h, DDPIXELFORMAT pf, DWORD caps = DDSCAPS_OFFSCREENPLAIN) {
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = w, desc.dwHeight = h;
  desc.ddsCaps.dwCaps = caps;
  desc.ddpfPixelFormat = pf;
  ComPtr<IDirectDrawSurface7> s;
  dd->CreateSurface(&desc, s.ReleaseAndGetAddressOf(), nullptr);
  return s;
}

// In field order: size, flags, no FourCC, 32 bits, the red, green and blue masks, and no alpha
// mask.
const DDPIXELFORMAT kRGB32{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};

// Reads one 32-bit pixel under a lock of its own, so the surface must not be locked by the caller.
// The pitch counts bytes: with a pitch of 32, pixel (5, 3) is at 3 * 32 + 5 * 4 = 116. A failed
// lock gives 0xDEADBEEF, a value that no check here expects.
std::uint32_t word(IDirectDrawSurface7* s, int x, int y) {
  DDSURFACEDESC2 d{};
  if (FAILED(s->Lock(nullptr, &d, 0, 0))) return 0xDEADBEEF;
  std::uint32_t v;
  std::memcpy(&v, static_cast<std::uint8_t*>(d.lpSurface) + std::size_t(y) * std::size_t(d.lPitch) + std::size_t(x) * 4, 4);
  s->Unlock(nullptr);
  return v;
}

TEST(BitmapSurfaces, RefuseWhatTheyCannotHold) {
  EXPECT_EQ(Direct3DCreate9(32), nullptr);
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp{};
  ComPtr<IDirect3DDevice9> dev;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IDirect3DSurface9> s;
  // Each refusal spoils one argument of the request that succeeds further down: no width, too
  // great a width, then a format that is not supported.
  EXPECT_EQ(dev->CreateOffscreenPlainSurface(0, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, s.ReleaseAndGetAddressOf(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->CreateOffscreenPlainSurface(100000, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                             s.ReleaseAndGetAddressOf(), nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->CreateOffscreenPlainSurface(4, 4, 50, D3DPOOL_SYSTEMMEM, s.ReleaseAndGetAddressOf(), nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, s.ReleaseAndGetAddressOf(), nullptr),
            S_OK);
  D3DLOCKED_RECT r{};
  ASSERT_EQ(s->LockRect(&r, nullptr, 0), S_OK);
  EXPECT_EQ(s->LockRect(&r, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(s->UnlockRect(), S_OK);
  EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL);

  ComPtr<IDirectDraw7> dd = directDraw();
  ASSERT_TRUE(dd);
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 2;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  // Eight-bit RGB is refused, while the 5-6-5 format put into the same description next is
  // accepted, so the refusal comes from the format alone.
  desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 8, 0xE0, 0x1C, 0x3, 0};
  ComPtr<IDirectDrawSurface7> ds;
  EXPECT_EQ(dd->CreateSurface(&desc, ds.ReleaseAndGetAddressOf(), nullptr), DDERR_INVALIDPIXELFORMAT);
  desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
  EXPECT_EQ(dd->CreateSurface(&desc, ds.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // The pixel format stays the accepted one; only the caps change, and the overlay has an error
  // code of its own.
  desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY;
  EXPECT_EQ(dd->CreateSurface(&desc, ds.ReleaseAndGetAddressOf(), nullptr), DDERR_NOOVERLAYHW);
}

TEST(DirectDraw7, FillsKeepToTheClipListAndBlitsConvertYuv) {
  ComPtr<IDirectDraw7> dd = directDraw();
  ComPtr<IDirectDrawSurface7> rgb = surface(dd.Get(), 8, 8, kRGB32);
  ASSERT_TRUE(rgb);
  ComPtr<IDirectDrawClipper> clipper;
  ASSERT_EQ(dd->CreateClipper(0, clipper.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Laid out as RGNDATA is, with the rectangles straight after the header, so that the cast below
  // can pass it as one. Of the header only nCount is set.
  struct {
    RGNDATAHEADER header;
    RECT rects[2];
  } list{};
  list.header.nCount = 2;
  list.rects[0] = RECT{0, 0, 4, 4};
  list.rects[1] = RECT{6, 6, 20, 20};  // reaching past the surface
  ASSERT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0), S_OK);
  rgb->SetClipper(clipper.Get());
  DDBLTFX fx{};
  fx.dwFillColor = 0x00123456;
  ASSERT_EQ(rgb->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), S_OK);
  // Right and bottom edges are exclusive: (3, 3) is the last pixel of the first rectangle and (4,
  // 0) the first beyond it. (7, 7) lies in the part of the second that is on the surface, (5, 5)
  // between the two. The zeros also rely on a new surface starting out cleared.
  EXPECT_EQ(word(rgb.Get(), 3, 3), 0x123456u);
  EXPECT_EQ(word(rgb.Get(), 7, 7), 0x123456u);
  EXPECT_EQ(word(rgb.Get(), 5, 5), 0u);
  EXPECT_EQ(word(rgb.Get(), 4, 0), 0u);
  // The clip list has to go before the next blit: pixel (5, 3), read after it, lies outside both
  // rectangles and would keep its old value.
  rgb->SetClipper(nullptr);

  // Studio-range red as YUY2, stretched over the whole RGB surface.
  ComPtr<IDirectDrawSurface7> yuy2 = surface(dd.Get(), 4, 2, {sizeof(DDPIXELFORMAT), DDPF_FOURCC, 0x32595559, 16, 0, 0, 0, 0});
  ASSERT_TRUE(yuy2);
  DDSURFACEDESC2 d{};
  ASSERT_EQ(yuy2->Lock(nullptr, &d, 0, 0), S_OK);
  for (DWORD y = 0; y < 2; ++y) {
    auto* row = static_cast<std::uint8_t*>(d.lpSurface) + std::size_t(y) * std::size_t(d.lPitch);
    // YUY2 packs two pixels into four bytes: luma, U, luma, V. By YuvToRgb's sums, 81, 90, 240
    // gives red 2084063 >> 13 = 254, while green and blue fall below zero and clamp to 0.
    for (int x = 0; x < 4; x += 2) row[2 * x] = 81, row[2 * x + 1] = 90, row[2 * x + 2] = 81, row[2 * x + 3] = 240;
  }
  yuy2->Unlock(nullptr);
  ASSERT_EQ(rgb->Blt(nullptr, yuy2.Get(), nullptr, DDBLT_WAIT, nullptr), S_OK);
  // The 4 by 2 picture is stretched twice in width and four times in height, so this pixel comes
  // from source pixel (2, 0). The bounds leave a few steps for rounding.
  const std::uint32_t red = word(rgb.Get(), 5, 3);
  EXPECT_GE((red >> 16) & 0xFF, 250u);
  EXPECT_LE((red >> 8) & 0xFF, 3u);
  EXPECT_LE(red & 0xFF, 3u);
}

TEST(DirectDraw7, RectangleLocksTextureLoadsAndLostSurfaces) {
  ComPtr<IDirectDraw7> dd = directDraw();
  ComPtr<IDirectDrawSurface7> a = surface(dd.Get(), 4, 4, kRGB32, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY);
  ComPtr<IDirectDrawSurface7> b = surface(dd.Get(), 4, 4, kRGB32, DDSCAPS_TEXTURE);
  ASSERT_TRUE(a && b);
  DDSURFACEDESC2 whole{}, part{};
  ASSERT_EQ(a->Lock(nullptr, &whole, 0, 0), S_OK);
  auto* words = static_cast<std::uint32_t*>(whole.lpSurface);
  // Every word gets its own index, row padding included, so that pixel (x, y) holds y * stride + x
  // and a copied value tells where it came from.
  for (int i = 0; i < 4 * int(whole.lPitch / 4); ++i) words[i] = std::uint32_t(i);  // 4 rows
  a->Unlock(nullptr);
  RECT r{1, 2, 3, 4};
  ASSERT_EQ(a->Lock(&r, &part, 0, 0), S_OK);
  // Two rows down and one pixel of four bytes across. The first lock has ended, so this also needs
  // the surface's memory to stay in place between locks.
  EXPECT_EQ(static_cast<std::uint8_t*>(part.lpSurface) - static_cast<std::uint8_t*>(whole.lpSurface), 2 * whole.lPitch + 4);
  a->Unlock(&r);
  // Its right edge, 5, is past the width of 4; the lock is refused, not cut to fit.
  RECT outside{2, 2, 5, 3};
  EXPECT_EQ(a->Lock(&outside, &part, 0, 0), DDERR_INVALIDPARAMS);

  // Load copies a rectangle of one texture to a point of another; only as much as fits.
  ComPtr<IDirect3D7> d3d;
  ASSERT_EQ(dd->QueryInterface(IDirect3D7::iid, reinterpret_cast<void**>(d3d.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(0, DDSCL_NORMAL), S_OK);
  DDSURFACEDESC2 back{};
  back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  back.dwWidth = back.dwHeight = 16;
  back.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  ComPtr<IDirectDrawSurface7> backBuffer;
  ASSERT_EQ(dd->CreateSurface(&back, backBuffer.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ComPtr<IDirect3DDevice7> dev;
  // The texture was created without DDSCAPS_3DDEVICE and is refused as a render target; the back
  // buffer has that cap and is accepted.
  EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, a.Get(), dev.ReleaseAndGetAddressOf()), DDERR_INVALIDPARAMS);
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, backBuffer.Get(), dev.ReleaseAndGetAddressOf()), S_OK);
  // Three columns and two rows, but from x 2 only two columns fit into the width of 4, so source
  // column 2 is dropped. Source (0, 1) lands on (2, 1) and source (1, 2) on (3, 2); with a stride
  // of 4 words their values are 4 and 9.
  RECT from{0, 1, 3, 3};
  POINT to{2, 1};
  ASSERT_EQ(dev->Load(b.Get(), &to, a.Get(), &from, 0), S_OK);
  const int stride = int(whole.lPitch) / 4;
  EXPECT_EQ(word(b.Get(), 2, 1), std::uint32_t(stride * 1 + 0));
  EXPECT_EQ(word(b.Get(), 3, 2), std::uint32_t(stride * 2 + 1));
  // Just left of the target point, so the copy must not have touched it.
  EXPECT_EQ(word(b.Get(), 1, 1), 0u);

  // Loss strikes the surfaces that exist at this moment, the one in system memory included. One
  // created afterwards from the same object is usable at once.
  LoseDirectDrawSurfaces(dd.Get());
  EXPECT_EQ(a->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(b->Blt(nullptr, a.Get(), nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  ComPtr<IDirectDrawSurface7> fresh = surface(dd.Get(), 4, 4, kRGB32);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->IsLost(), S_OK);
}

}  // namespace
