#pragma once
// The Direct3D 9 and DirectDraw 7 objects that carry a still picture to a video renderer's
// mixer, as far as that needs them: a device and an off-screen plain surface in system memory.
// Surfaces are plain CPU memory of 32-bit pixels (B, G, R, A bytes, i.e. A8R8G8B8 words), rows
// `pitch` bytes apart, top row first. A renderer reads them with GetDesc + LockRect
// (Direct3D) or Lock (DirectDraw).
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

// Direct3D 9.
constexpr UINT D3D_SDK_VERSION = 31;
constexpr UINT D3DADAPTER_DEFAULT = 0;
using D3DFORMAT = DWORD;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
using D3DDEVTYPE = DWORD;
constexpr D3DDEVTYPE D3DDEVTYPE_HAL = 1;
using D3DPOOL = DWORD;
constexpr D3DPOOL D3DPOOL_SYSTEMMEM = 2;
using D3DSWAPEFFECT = DWORD;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_DISCARD = 1;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr HRESULT D3DERR_INVALIDCALL = MakeHResult(0x8876086C);

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  D3DFORMAT BackBufferFormat;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DPOOL Pool;
  UINT Width;
  UINT Height;
};

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct IDirect3DSurface9 : IUnknown {
  static constexpr GUID iid = "{0CFBAF3A-9FF6-429A-99B3-A2796AF8B89B}"_guid;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Only the whole surface (pRect nil) can be locked.
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DDevice9 : IUnknown {
  static constexpr GUID iid = "{D0223B96-BF7A-43FD-92BD-A43B0D82B9EB}"_guid;
  // 32-bit formats in system memory only.
  virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
};

struct IDirect3D9 : IUnknown {
  static constexpr GUID iid = "{81BDCBCA-64D4-426D-AE8D-AD0147F4275C}"_guid;
  virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// Nil for an SDK version other than D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

// DirectDraw 7.
constexpr DWORD DDSCL_NORMAL = 0x08;
constexpr DWORD DDSD_CAPS = 0x01;
constexpr DWORD DDSD_HEIGHT = 0x02;
constexpr DWORD DDSD_WIDTH = 0x04;
constexpr DWORD DDSD_PITCH = 0x08;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDPF_ALPHAPIXELS = 0x01;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDLOCK_WAIT = 0x01;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeHResult(0x88760091);

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
  DWORD dwCaps;
};

struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  void* lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

struct IDirectDrawSurface7 : IUnknown {
  static constexpr GUID iid = "{06675A80-3B9B-11D2-B92F-00609797EA5B}"_guid;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* lpDDSurfaceDesc) = 0;
  // Only the whole surface (lpDestRect nil) can be locked.
  virtual HRESULT Lock(RECT* lpDestRect, DDSURFACEDESC2* lpDDSurfaceDesc, DWORD dwFlags, HANDLE hEvent) = 0;
  virtual HRESULT Unlock(RECT* lpRect) = 0;
};

struct IDirectDraw7 : IUnknown {
  static constexpr GUID iid = "{15E65EC0-3B9C-11D2-B92F-00609797EA5B}"_guid;
  virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
  // An off-screen plain system-memory surface of a 32-bit RGB format (with or without alpha).
  virtual HRESULT CreateSurface(DDSURFACEDESC2* lpDDSurfaceDesc2, IDirectDrawSurface7** lplpDDSurface,
                                IUnknown* pUnkOuter) = 0;
};

HRESULT DirectDrawCreateEx(GUID* lpGuid, void** lplpDD, REFIID iid, IUnknown* pUnkOuter);
