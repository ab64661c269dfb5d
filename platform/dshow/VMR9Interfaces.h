/*
 * Sets out the calls by which a renderer obtains Direct3D 9 surfaces from an allocator-presenter
 * and hands them back filled. After both sides have been introduced by the two advise calls and
 * the device is set, InitializeDevice creates the surfaces, GetSurface fetches one by index and
 * PresentImage shows it. TerminateDevice ends the use of those surfaces. The windowless controls
 * serve the other arrangement, where the renderer presents by itself into a window the application
 * owns.
 */
#pragma once
// The VMR-9's renderless protocol between the renderer and an allocator-presenter: the
// presenter allocates the surfaces the renderer fills (through the renderer's helper on the
// presenter's device) and presents each of them at its time.
#include "platform/dshow/DShowTypes.h"
#include "platform/gfx/Direct3D9.h"

constexpr DWORD VMR9AllocFlag_3DRenderTarget = 0x01;
constexpr DWORD VMR9AllocFlag_DXVATarget = 0x02;
constexpr DWORD VMR9AllocFlag_TextureSurface = 0x04;
constexpr DWORD VMR9AllocFlag_OffscreenSurface = 0x08;

// Filled in by the renderer as its request; the presenter may adjust it, say to a texture surface,
// before passing it to AllocateSurfaceHelper.
struct VMR9AllocationInfo {
  DWORD dwFlags;
  DWORD dwWidth;
  DWORD dwHeight;
  D3DFORMAT Format;
  D3DPOOL Pool;
  DWORD MinBuffers;
  SIZE szAspectRatio;
  SIZE szNativeSize;
};

// Describes one picture to show. The times are in 100-nanosecond units, and the surface is on loan
// for the call, so a presenter that queues it needs its own reference.
struct VMR9PresentationInfo {
  DWORD dwFlags;
  IDirect3DSurface9* lpSurf;
  REFERENCE_TIME rtStart;
  REFERENCE_TIME rtEnd;
  SIZE szAspectRatio;
  RECT rcSrc;
  RECT rcDst;
  DWORD dwReserved1;
  DWORD dwReserved2;
};

// Lets the allocator's AdviseNotify name this type before its definition further down.
struct IVMRSurfaceAllocatorNotify9;

struct IVMRSurfaceAllocator9 : IUnknown {
  static constexpr GUID iid = "{8D5148EA-3F5D-46CF-9DF1-D1B896EEDB1F}"_guid;
  // lpNumBuffers goes both ways: the wanted count comes in and the count made goes out.
  virtual HRESULT InitializeDevice(DWORD_PTR dwUserID, VMR9AllocationInfo* lpAllocInfo, DWORD* lpNumBuffers) = 0;
  virtual HRESULT TerminateDevice(DWORD_PTR dwID) = 0;
  // SurfaceIndex counts from zero, so with three buffers the valid values are 0 to 2. The surface
  // is returned with a reference that the caller releases.
  virtual HRESULT GetSurface(DWORD_PTR dwUserID, DWORD SurfaceIndex, DWORD SurfaceFlags,
                             IDirect3DSurface9** lplpSurface) = 0;
  virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* lpIVMRSurfAllocNotify) = 0;
};

struct IVMRImagePresenter9 : IUnknown {
  static constexpr GUID iid = "{69188C61-12A3-40F0-8FFC-342E7B433FD7}"_guid;
  virtual HRESULT StartPresenting(DWORD_PTR dwUserID) = 0;
  virtual HRESULT StopPresenting(DWORD_PTR dwUserID) = 0;
  virtual HRESULT PresentImage(DWORD_PTR dwUserID, VMR9PresentationInfo* lpPresInfo) = 0;
};

struct IVMRSurfaceAllocatorNotify9 : IUnknown {
  static constexpr GUID iid = "{DCA3F5DF-BB3A-4D03-BD81-84614BFBFA0C}"_guid;
  virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR dwUserID, IVMRSurfaceAllocator9* lpIVRMSurfaceAllocator) = 0;
  virtual HRESULT SetD3DDevice(IDirect3DDevice9* lpD3DDevice, HMONITOR hMonitor) = 0;
  // For a device that replaces an earlier one, after a loss or a move to another monitor. Surfaces
  // belong to the device that made them, so the old ones must be let go.
  virtual HRESULT ChangeD3DDevice(IDirect3DDevice9* lpD3DDevice, HMONITOR hMonitor) = 0;
  // lplpSurface points to an array with room for the number of pointers asked for in lpNumBuffers,
  // not to a single pointer.
  virtual HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* lpAllocInfo, DWORD* lpNumBuffers,
                                        IDirect3DSurface9** lplpSurface) = 0;
  virtual HRESULT NotifyEvent(LONG EventCode, LONG_PTR Param1, LONG_PTR Param2) = 0;
};

struct IVMRWindowlessControl9 : IUnknown {
  static constexpr GUID iid = "{8F537D09-F85E-4414-B23B-502E54C79927}"_guid;
  virtual HRESULT GetNativeVideoSize(LONG* lpWidth, LONG* lpHeight, LONG* lpARWidth, LONG* lpARHeight) = 0;
  virtual HRESULT GetMinIdealVideoSize(LONG* lpWidth, LONG* lpHeight) = 0;
  virtual HRESULT GetMaxIdealVideoSize(LONG* lpWidth, LONG* lpHeight) = 0;
  // The source rectangle is in pixels of the native video and the destination in client
  // coordinates of the clipping window.
  virtual HRESULT SetVideoPosition(const RECT* lpSRCRect, const RECT* lpDSTRect) = 0;
  virtual HRESULT GetVideoPosition(RECT* lpSRCRect, RECT* lpDSTRect) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* lpAspectRatioMode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD AspectRatioMode) = 0;
  virtual HRESULT SetVideoClippingWindow(HWND hwnd) = 0;
  // To be called when the window gets a paint message, since a paused video sends no new frame to
  // cover the damage.
  virtual HRESULT RepaintVideo(HWND hwnd, HDC hdc) = 0;
  virtual HRESULT DisplayModeChanged() = 0;
  // The renderer allocates the packed bitmap and the caller frees it with CoTaskMemFree.
  virtual HRESULT GetCurrentImage(BYTE** lpDib) = 0;
  virtual HRESULT SetBorderColor(COLORREF Clr) = 0;
  virtual HRESULT GetBorderColor(COLORREF* lpClr) = 0;
};

// The VMR-7's windowless control: the same calls.
struct IVMRWindowlessControl : IUnknown {
  // A separate id and no common base with the VMR-9 control, so a pointer to one cannot serve as
  // the other and each must be queried for.
  static constexpr GUID iid = "{0EB1088C-4DCD-46F0-878F-39DAE86A51B7}"_guid;
  virtual HRESULT GetNativeVideoSize(LONG* lpWidth, LONG* lpHeight, LONG* lpARWidth, LONG* lpARHeight) = 0;
  virtual HRESULT GetMinIdealVideoSize(LONG* lpWidth, LONG* lpHeight) = 0;
  virtual HRESULT GetMaxIdealVideoSize(LONG* lpWidth, LONG* lpHeight) = 0;
  virtual HRESULT SetVideoPosition(const RECT* lpSRCRect, const RECT* lpDSTRect) = 0;
  virtual HRESULT GetVideoPosition(RECT* lpSRCRect, RECT* lpDSTRect) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* lpAspectRatioMode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD AspectRatioMode) = 0;
  virtual HRESULT SetVideoClippingWindow(HWND hwnd) = 0;
  virtual HRESULT RepaintVideo(HWND hwnd, HDC hdc) = 0;
  virtual HRESULT DisplayModeChanged() = 0;
  virtual HRESULT GetCurrentImage(BYTE** lpDib) = 0;
  virtual HRESULT SetBorderColor(COLORREF Clr) = 0;
  virtual HRESULT GetBorderColor(COLORREF* lpClr) = 0;
};
