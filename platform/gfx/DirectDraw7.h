#pragma once
// DirectDraw 7 over the Direct3D 9 stand-in's memory: plain surfaces in the RGB formats and the
// YUV FourCCs (which also carry still pictures to the renderers' mixers), textures, a primary
// surface showing in its clipper's window, and one 3-D back buffer per DirectDraw object on which
// a Direct3D 7 device draws (Direct3D7.h). Blits stretch and convert (YUV with the BT.601
// studio-range arithmetic) into 32-bit RGB surfaces and the back buffer; blitting the back buffer
// onto the primary shows that part of it in the window. Rows are `pitch` bytes apart, top row
// first; planar surfaces keep their chroma planes behind the luma plane at half the pitch.
#include <QImage>
#include "platform/com/Unknown.h"
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD DDSCAPS2_HINTSTATIC = 0x8, DDSCAPS2_TEXTUREMANAGE = 0x10;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;

struct IDirectDrawSurface7 : IUnknown {
  static constexpr GUID iid = "{06675A80-3B9B-11D2-B92F-00609797EA5B}"_guid;
  // A stretching copy (DDBLT_COLORFILL: a fill with fx's colour) into destRect of this surface,
  // cut to the clipper's list when it has one. Onto the primary only the back buffer is blitted.
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* lpDDSurfaceDesc) = 0;
  // DDERR_SURFACELOST once the surfaces of its DirectDraw object were lost.
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(RECT* lpDestRect, DDSURFACEDESC2* lpDDSurfaceDesc, DWORD dwFlags, HANDLE hEvent) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT Unlock(RECT* lpRect) = 0;
};

struct IDirectDraw7 : IUnknown {
  static constexpr GUID iid = "{15E65EC0-3B9C-11D2-B92F-00609797EA5B}"_guid;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  // The primary (DDSCAPS_PRIMARYSURFACE), the 3-D back buffer (DDSCAPS_3DDEVICE, made on the
  // cooperative window), textures (DDSCAPS_TEXTURE) or plain surfaces.
  virtual HRESULT CreateSurface(DDSURFACEDESC2* lpDDSurfaceDesc2, IDirectDrawSurface7** lplpDDSurface,
                                IUnknown* pUnkOuter) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
  // Returns at the next refresh of the display.
  virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
};

// The default driver only (a nil GUID); IDirectDraw7 only.
HRESULT DirectDrawCreateEx(GUID* lpGuid, void** lplpDD, REFIID iid, IUnknown* pUnkOuter);

// What the primary of a DirectDraw object last showed (the renderers' frame log); null before
// anything was shown. With an area set, only that area of it.
QImage LastShownPicture(IDirectDraw7* directDraw);
void SetShownVideoArea(IDirectDraw7* directDraw, const RECT& area);
// Loses every surface the object has made so far, as a display change does.
void LoseDirectDrawSurfaces(IDirectDraw7* directDraw);
