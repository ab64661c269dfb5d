#pragma once
// The DirectDraw 7 objects that carry a still picture to a video renderer's mixer (the Direct3D 9
// ones are in Direct3D9.h): an off-screen plain surface in system memory.
// Surfaces are plain CPU memory of 32-bit pixels (B, G, R, A bytes, i.e. A8R8G8B8 words), rows
// `pitch` bytes apart, top row first. A renderer reads them with GetDesc + LockRect
// (Direct3D) or Lock (DirectDraw).
#include "platform/com/Unknown.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/win32/WinTypes.h"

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
