/*
 * Ties a renderer and an allocator-presenter together in both directions: AdviseSurfaceAllocator
 * gives the renderer its allocator, and AdviseNotify gives the allocator the way back to the
 * renderer. The DirectDraw device is passed over that way back, surfaces are then allocated and
 * prepared, and pictures are presented between StartPresenting and StopPresenting. The user id
 * given with the allocator comes back in its calls, so one object can tell several renderers
 * apart.
 */
#pragma once
// The VMR-7's renderless protocol: the allocator-presenter allocates DirectDraw 7 surfaces for the
// renderer to fill (the stock one of CLSID_AllocPresenter doing the allocation for others) and
// presents each of them at its time.
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/gfx/DirectDraw7.h"

constexpr DWORD VMRMode_Windowed = 0x1, VMRMode_Windowless = 0x2, VMRMode_Renderless = 0x4;
constexpr DWORD AMAP_PIXELFORMAT_VALID = 0x01, AMAP_3D_TARGET = 0x02, AMAP_ALLOW_SYSMEM = 0x04,
                AMAP_FORCE_SYSMEM = 0x08;

// The VMR-7's stock allocator-presenter.
inline constexpr GUID CLSID_AllocPresenter = "{99D54F63-1A69-41AE-AA4D-C976EB3F0713}"_guid;

struct VMRALLOCATIONINFO {
  DWORD dwFlags;
  BITMAPINFOHEADER* lpHdr;
  DDPIXELFORMAT* lpPixFmt;
  SIZE szAspectRatio;
  // The minimum is what the renderer needs to work; the count really made goes back through
  // lpdwActualBuffers.
  DWORD dwMinBuffers;
  DWORD dwMaxBuffers;
  DWORD dwInterlaceFlags;
  SIZE szNativeSize;
};

struct VMRPRESENTATIONINFO {
  DWORD dwFlags;
  IDirectDrawSurface7* lpSurf;
  REFERENCE_TIME rtStart;
  REFERENCE_TIME rtEnd;
  SIZE szAspectRatio;
  RECT rcSrc;
  RECT rcDst;
  DWORD dwTypeSpecificFlags;
  DWORD dwInterlaceFlags;
};

// Declared ahead because the allocator and the notify interface name each other.
struct IVMRSurfaceAllocatorNotify;

struct IVMRSurfaceAllocator : IUnknown {
  static constexpr GUID iid = "{31CE832E-4484-458B-8CCA-F4D7E3DB0B52}"_guid;
  // Returns one surface pointer even for several buffers; the others are reached as surfaces
  // attached to it.
  virtual HRESULT AllocateSurface(DWORD_PTR dwUserID, VMRALLOCATIONINFO* lpAllocInfo, DWORD* lpdwActualBuffers,
                                  IDirectDrawSurface7** lplpSurface) = 0;
  virtual HRESULT FreeSurface(DWORD_PTR dwID) = 0;
  virtual HRESULT PrepareSurface(DWORD_PTR dwUserID, IDirectDrawSurface7* lpSurface, DWORD dwSurfaceFlags) = 0;
  virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify* lpIVMRSurfAllocNotify) = 0;
};

struct IVMRImagePresenter : IUnknown {
  static constexpr GUID iid = "{CE704FE7-E71E-41FB-BAA2-C4403E1182F5}"_guid;
  virtual HRESULT StartPresenting(DWORD_PTR dwUserID) = 0;
  virtual HRESULT StopPresenting(DWORD_PTR dwUserID) = 0;
  virtual HRESULT PresentImage(DWORD_PTR dwUserID, VMRPRESENTATIONINFO* lpPresInfo) = 0;
};

struct IVMRSurfaceAllocatorNotify : IUnknown {
  static constexpr GUID iid = "{AADA05A8-5A4E-4729-AF0B-CEA27AEDF5E0}"_guid;
  virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator* lpIVRMSurfaceAllocator) = 0;
  virtual HRESULT SetDDrawDevice(IDirectDraw7* lpDDrawDevice, HMONITOR hMonitor) = 0;
  // Replaces a device already set, for instance when the window moves to another monitor; surfaces
  // of the old device cannot be used with the new one.
  virtual HRESULT ChangeDDrawDevice(IDirectDraw7* lpDDrawDevice, HMONITOR hMonitor) = 0;
  virtual HRESULT RestoreDDrawSurfaces() = 0;
  virtual HRESULT NotifyEvent(LONG EventCode, LONG_PTR Param1, LONG_PTR Param2) = 0;
  virtual HRESULT SetBorderColor(COLORREF clrBorder) = 0;
};
