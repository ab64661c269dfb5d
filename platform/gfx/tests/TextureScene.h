#pragma once
// The memory device as the drawing tests use it: a back buffer and one texture, with their surfaces.
#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D9.h"

struct TTextureScene {
  ComPtr<IDirect3D9> d3d;
  ComPtr<IDirect3DDevice9> dev;
  ComPtr<IDirect3DTexture9> texture;
  ComPtr<IDirect3DSurface9> level, back;
  // A device with a backWidth x backHeight back buffer and a width x height texture of the format.
  void MakeScene(UINT width, UINT height, D3DFORMAT format, DWORD usage, UINT backWidth, UINT backHeight) {
    d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = backWidth, pp.BackBufferHeight = backHeight;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, dev.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(dev->CreateTexture(width, height, 1, usage, format, D3DPOOL_DEFAULT, texture.ReleaseAndGetAddressOf(), nullptr),
              S_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.ReleaseAndGetAddressOf()), S_OK);
  }
};
