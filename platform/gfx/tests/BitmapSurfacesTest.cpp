/*
 * Checks that surface requests with an impossible size or format fail with an error code, and that
 * locks and unlocks of a surface must pair up.
 */
#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/gfx/BitmapSurfaces.h"

namespace {

TEST(BitmapSurfaces, RefuseWhatTheyCannotHold) {
  EXPECT_EQ(Direct3DCreate9(32), nullptr);
  ComPtr<IDirect3D9> d3d;
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS pp{};
  ComPtr<IDirect3DDevice9> dev;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IDirect3DSurface9> s;
  // The three refused requests differ from the accepted one below in size or format only, so the
  // pool and the other arguments cannot be what is refused.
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
  // The refused second lock must leave the first in force: the next unlock still succeeds, and
  // only the one after it finds nothing locked.
  EXPECT_EQ(s->LockRect(&r, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(s->UnlockRect(), S_OK);
  EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL);

  ComPtr<IDirectDraw7> dd;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(dd.ReleaseAndGetAddressOf()), IDirectDraw7::iid, nullptr),
            S_OK);
  // The description starts zeroed, and dwFlags names the fields that are filled in below.
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 2;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0};
  ComPtr<IDirectDrawSurface7> ds;
  EXPECT_EQ(dd->CreateSurface(&desc, ds.ReleaseAndGetAddressOf(), nullptr), DDERR_INVALIDPIXELFORMAT);
}

}  // namespace
