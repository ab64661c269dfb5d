#pragma once
// DirectDraw, as far as the transform's DirectDraw output calls it: the primary surface of a
// window (through a clipper bound to it), plain surfaces in system memory, blits with stretching
// and colour fills, reached as the module "ddraw.dll". This platform has no overlay hardware:
// overlay surfaces are refused with DDERR_NOOVERLAYHW. The primary's coordinates are the window's
// client coordinates (each window is its own screen here), and what is blitted onto it is shown
// in the window.
#include <vector>
#include "platform/gfx/Direct3D9.h"

constexpr HRESULT DDERR_WASSTILLDRAWING = MakeHResult(0x8876021C);
constexpr HRESULT DDERR_SURFACELOST = MakeHResult(0x887601C2);
constexpr HRESULT DDERR_NOOVERLAYHW = MakeHResult(0x88760244);
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeHResult(0x8876023E);
constexpr HRESULT DDERR_NOTFOUND = MakeHResult(0x887600FF);
constexpr HRESULT DDERR_CANTCREATEDC = MakeHResult(0x88760232);
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeHResult(0x88760091);
constexpr HRESULT DDERR_INVALIDMODE = MakeHResult(0x88760078);

constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_BACKBUFFERCOUNT = 0x20,
                DDSD_LPSURFACE = 0x800, DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4, DDSCAPS_COMPLEX = 0x8, DDSCAPS_FLIP = 0x10, DDSCAPS_OFFSCREENPLAIN = 0x40,
                DDSCAPS_OVERLAY = 0x80, DDSCAPS_PRIMARYSURFACE = 0x200, DDSCAPS_SYSTEMMEMORY = 0x800,
                DDSCAPS_TEXTURE = 0x1000, DDSCAPS_3DDEVICE = 0x2000, DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDBLT_COLORFILL = 0x400, DDBLT_WAIT = 0x1000000;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDOVER_SHOW = 0x4000, DDOVER_DDFX = 0x80000, DDOVER_KEYDESTOVERRIDE = 0x800;
// Overlay capabilities (dwCaps) and colour-key capabilities (dwCKeyCaps).
constexpr DWORD DDCAPS_OVERLAY = 0x800, DDCAPS_OVERLAYSTRETCH = 0x4000000, DDCAPS_ALIGNBOUNDARYDEST = 0x2,
                DDCAPS_ALIGNSIZEDEST = 0x4, DDCAPS_ALIGNBOUNDARYSRC = 0x8, DDCAPS_ALIGNSIZESRC = 0x10;
constexpr DWORD DDCKEYCAPS_DESTOVERLAY = 0x200;
constexpr DWORD DDFXCAPS_OVERLAYSHRINKX = 0x80000, DDFXCAPS_OVERLAYSHRINKY = 0x200000,
                DDFXCAPS_OVERLAYSTRETCHX = 0x800000, DDFXCAPS_OVERLAYSTRETCHY = 0x2000000;

struct DDPIXELFORMAT {
  DWORD dwSize = sizeof(DDPIXELFORMAT);
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0, dwGBitMask = 0, dwBBitMask = 0, dwRGBAlphaBitMask = 0;
};

// DirectDraw 7's surface description.
struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = sizeof(DDSURFACEDESC2);
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  void* lpSurface = nullptr;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

struct DDSCAPS {
  DWORD dwCaps = 0;
};

struct DDSURFACEDESC {
  DWORD dwSize = sizeof(DDSURFACEDESC);
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  void* lpSurface = nullptr;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};

struct DDBLTFX {
  DWORD dwSize = sizeof(DDBLTFX);
  DWORD dwFillColor = 0;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0, dwColorSpaceHighValue = 0;
};

struct DDOVERLAYFX {
  DWORD dwSize = sizeof(DDOVERLAYFX);
  DDCOLORKEY dckDestColorkey;
};

struct DDCAPS {
  DWORD dwSize = sizeof(DDCAPS);
  DWORD dwCaps = 0;
  DWORD dwCKeyCaps = 0;
  DWORD dwFXCaps = 0;
  DWORD dwMinOverlayStretch = 0, dwMaxOverlayStretch = 0;
  DWORD dwAlignBoundarySrc = 0, dwAlignSizeSrc = 0, dwAlignBoundaryDest = 0, dwAlignSizeDest = 0;
};

// A clip list: rectangles after the header.
struct RGNDATAHEADER {
  DWORD dwSize = sizeof(RGNDATAHEADER);
  DWORD iType = 1;  // RDH_RECTANGLES
  DWORD nCount = 0;
  DWORD nRgnSize = 0;
  RECT rcBound{};
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

struct IDirectDrawClipper : IUnknown {
  static constexpr GUID iid = "{6C14DB85-A733-11CE-A521-0020AF0BE560}"_guid;
  virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
  virtual HRESULT GetHWnd(HWND* hwnd) = 0;
  // Blits onto a surface with this clipper are cut to the list (nil: no list).
  virtual HRESULT SetClipList(const RGNDATA* clipList, DWORD flags) = 0;
};

// 32-bit RGB, the primary surfaces' and the default plain surfaces' format (both faces).
DDPIXELFORMAT DDPixelFormatRGB32();
// The display mode of the adapter nearest to the window (the first adapter's without one).
D3DDISPLAYMODE DisplayModeOf(HWND window);

// A clipper of no DirectDraw object in particular (both DirectDraw faces hand them out).
IDirectDrawClipper* NewDirectDrawClipper();
// The rectangles of a clipper's clip list; empty without one.
std::vector<RECT> ClipRectsOf(IDirectDrawClipper* clipper);

struct IDirectDrawSurface : IUnknown {
  static constexpr GUID iid = "{6C14DB81-A733-11CE-A521-0020AF0BE560}"_guid;
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
  virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** surface) = 0;
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT Unlock(void* rect) = 0;
  virtual HRESULT UpdateOverlay(RECT* sourceRect, IDirectDrawSurface* destSurface, RECT* destRect, DWORD flags,
                                DDOVERLAYFX* fx) = 0;
};

struct IDirectDraw2 : IUnknown {
  static constexpr GUID iid = "{B3A6F3E0-2B43-11CF-A2DE-00AA00B93356}"_guid;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* helCaps) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
};

struct IDirectDraw : IUnknown {
  static constexpr GUID iid = "{6C14DB80-A733-11CE-A521-0020AF0BE560}"_guid;
};

// The default driver for a null GUID; only the default exists.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
void RegisterDirectDrawModule();
