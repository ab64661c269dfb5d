#pragma once
// The DXVA2 device manager: one Direct3D 9 device shared by a presenter and the renderer's mixer
// under handles that go stale when the device is replaced.
#include "platform/gfx/Dxva2.h"

constexpr HRESULT DXVA2_E_NOT_INITIALIZED = MakeHResult(0x80041000);
constexpr HRESULT DXVA2_E_NEW_VIDEO_DEVICE = MakeHResult(0x80041001);

HRESULT DXVA2CreateDirect3DDeviceManager9(UINT* resetToken, IDirect3DDeviceManager9** manager);
// The "dxva2.dll" and "evr.dll" modules of this process.
void RegisterMediaFoundationModules();
