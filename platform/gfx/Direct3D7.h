#pragma once
// Direct3D 7, as far as the DirectDraw 7 presenter calls it: the IDirect3D7 face of a DirectDraw 7
// object and a HAL device on its 3-D back buffer, drawing pre-transformed textured quads with the
// fixed stages (a face over the Direct3D 9 device that owns that back buffer). Textures are
// DirectDraw 7 texture surfaces; Load copies between them.
#include "platform/gfx/DirectDraw7.h"
#include "platform/gfx/TextureStageStates.h"

// Direct3D 7's own filter values.
constexpr DWORD D3DTFG_POINT = 1, D3DTFG_LINEAR = 2;
constexpr DWORD D3DTFN_POINT = 1, D3DTFN_LINEAR = 2;
constexpr DWORD D3DTFP_NONE = 1, D3DTFP_POINT = 2, D3DTFP_LINEAR = 3;
constexpr DWORD D3DDP_WAIT = 0x1;

inline constexpr GUID IID_IDirect3DHALDevice = "{84E63DE0-46AA-11CF-816F-0000C020156E}"_guid;

struct D3DDEVICEDESC7 {
  DWORD dwDevCaps = 0;
  DWORD dwMinTextureWidth = 0, dwMinTextureHeight = 0;
  DWORD dwMaxTextureWidth = 0, dwMaxTextureHeight = 0;
  GUID deviceGUID{};
};

struct IDirect3DDevice7 : IUnknown {
  static constexpr GUID iid = "{F5049E79-4861-11D2-A407-00A0C90629A8}"_guid;
  virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
  // Vertices of the format (D3DFVF_XYZRHW with texture sets), drawn onto the back buffer.
  virtual HRESULT DrawPrimitive(DWORD type, DWORD fvf, void* vertices, DWORD count, DWORD flags) = 0;
  // srcRect of one texture to destPoint of another (all of it to the origin without them).
  virtual HRESULT Load(IDirectDrawSurface7* dest, POINT* destPoint, IDirectDrawSurface7* src, RECT* srcRect,
                       DWORD flags) = 0;
};

struct IDirect3D7 : IUnknown {
  static constexpr GUID iid = "{F5049E77-4861-11D2-A407-00A0C90629A8}"_guid;
  // IID_IDirect3DHALDevice on the object's 3-D back buffer only.
  virtual HRESULT CreateDevice(REFCLSID rclsid, IDirectDrawSurface7* surface, IDirect3DDevice7** device) = 0;
};
