/*
 * Declares one COM object that answers to three VMR-7 interfaces and to the presenter calls of
 * TBaseAllocator. Frames arrive either from the renderer through PresentImage or from the video
 * transform between LockVideoMemory and UnlockVideoMemory. Sub and message pictures come in by
 * index, whole through a Load call or in place through a Lock and Unlock pair. The private helpers
 * take the texture and rectangle slots by reference, so the same code can serve either set of
 * three.
 */
#pragma once
// The DirectDraw 7 presenter: the renderless allocator-presenter of a VMR-7 and an external device
// of the video transform. It composes on a 3-D back buffer of the display-mode size (the video by
// a DirectDraw blit or as a Direct3D 7 texture, then sub and message pictures as textured quads)
// and blits the window's part of it onto the primary, clipped to the video window.
#include <array>
#include "platform/com/ComPtr.h"
#include "platform/dshow/VMR7Interfaces.h"
#include "platform/dshow/VMR9Interfaces.h"
#include "platform/gfx/Direct3D7.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/TexturedQuad.h"

class TAllocator7 : public TBaseAllocator,
                    public IVMRWindowlessControl,
                    public IVMRImagePresenter,
                    public IVMRSurfaceAllocator {
 public:
  // A constructor cannot return a result, so success or failure comes back through hr, and the
  // caller has to read it before using the object.
  TAllocator7(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs);
  ~TAllocator7() override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // Each VMR interface brings its own IUnknown. Forwarding to the base keeps a single count,
  // whichever interface pointer a reference was taken through.
  ULONG AddRef() override { return TBaseAllocator::AddRef(); }
  ULONG Release() override { return TBaseAllocator::Release(); }

  // TBaseAllocator
  HRESULT AltNeedFullUpdate() override;
  HRESULT AltGetScreenSize(LONG* width, LONG* height) override;
  HRESULT AltLockBuffer(RECT* rect, void** buffer, LONG* pitch) override;
  HRESULT AltUnlockBuffer(LONG alpha, RECT* src, RECT* dst) override;
  void LoadSubDIB(int index, const TFastDIB* dib, const RECT& dst) override;
  void* LockSubMemory(int index, int& pitch) override;
  void UnlockSubMemory(int index, const TFastDIB* dib, const RECT& dst) override;
  void LoadMsgDIB(int index, const TFastDIB* dib, const RECT& dst) override;
  void* LockMsgMemory(int index, int& pitch) override;
  void UnlockMsgMemory(int index, const TFastDIB* dib, const RECT& dst) override;
  bool IsSubAble(int index) override;
  bool IsMsgAble(int index) override;
  void UpdateScreen() override;
  bool InitExternDevice(int width, int height, bool yv12, bool nv12, bool iyuv, bool yuy2, bool uyvy,
                        bool yvyu) override;
  void LockVideoMemory(void*& memory, std::int32_t& stride) override;
  void UnlockVideoMemory() override;

  // IVMRSurfaceAllocator
  HRESULT AllocateSurface(DWORD_PTR dwUserID, VMRALLOCATIONINFO* lpAllocInfo, DWORD* lpdwActualBuffers,
                          IDirectDrawSurface7** lplpSurface) override;
  HRESULT FreeSurface(DWORD_PTR dwID) override;
  HRESULT PrepareSurface(DWORD_PTR, IDirectDrawSurface7*, DWORD) override { return S_OK; }
  HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify* lpIVMRSurfAllocNotify) override;
  // IVMRImagePresenter
  HRESULT StartPresenting(DWORD_PTR dwUserID) override;
  HRESULT StopPresenting(DWORD_PTR) override { return S_OK; }
  HRESULT PresentImage(DWORD_PTR dwUserID, VMRPRESENTATIONINFO* lpPresInfo) override;
  // IVMRWindowlessControl
  HRESULT GetNativeVideoSize(LONG* lpWidth, LONG* lpHeight, LONG* lpARWidth, LONG* lpARHeight) override;
  // The E_NOTIMPL answers in this group mean that position, clipping window and border colour
  // cannot be changed through the windowless interface.
  HRESULT GetMinIdealVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetMaxIdealVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetVideoPosition(const RECT*, const RECT*) override { return E_NOTIMPL; }
  HRESULT GetVideoPosition(RECT* lpSRCRect, RECT* lpDSTRect) override;
  HRESULT GetAspectRatioMode(DWORD* lpAspectRatioMode) override;
  HRESULT SetAspectRatioMode(DWORD) override { return E_NOTIMPL; }
  HRESULT SetVideoClippingWindow(HWND) override { return E_NOTIMPL; }
  HRESULT RepaintVideo(HWND, HDC) override { return E_NOTIMPL; }
  HRESULT DisplayModeChanged() override { return E_NOTIMPL; }
  HRESULT GetCurrentImage(BYTE**) override { return E_NOTIMPL; }
  HRESULT SetBorderColor(COLORREF) override { return E_NOTIMPL; }
  HRESULT GetBorderColor(COLORREF* lpClr) override;

  // Members are destroyed in reverse order of declaration, so surfaces still held at the end go
  // before the device, and the device before FD3D and FDirectDraw. Keep new surface members below
  // these three.
  ComPtr<IDirectDraw7> FDirectDraw;
  ComPtr<IDirect3D7> FD3D;
  ComPtr<IDirect3DDevice7> FD3DDev;
  // A raw pointer, unlike its neighbours: nothing releases it automatically, so replacing or
  // clearing it needs an explicit Release.
  IVMRSurfaceAllocatorNotify* FlpIVMRSurfAllocNotify = nullptr;  // holds a reference
  ComPtr<IVMRSurfaceAllocator> FSA;
  D3DDEVICEDESC7 Fdevcaps{};
  ComPtr<IDirectDrawSurface7> FPrimary, FBackBuffer, FVideoSurface, FVideoTexture;
  std::array<ComPtr<IDirectDrawSurface7>, 3> FMsgVidTexture, FMsgOffTexture, FMsgLockTexture;
  std::array<ComPtr<IDirectDrawSurface7>, 3> FSubVidTexture, FSubOffTexture, FSubLockTexture;
  ComPtr<IDirectDrawSurface7> FAltVidTexture, FAltOffTexture;
  std::array<RECT, 3> FSubSrc{}, FSubDst{}, FMsgSrc{}, FMsgDst{};
  RECT FAltSrc{}, FAltDst{};
  // DirectDraw checks dwSize in this structure, and the braces leave it at zero. It has to be set
  // before the structure is passed to a DirectDraw call.
  DDSURFACEDESC2 Fdm{};
  // One flag for each kind of picture, not for each index: the three sub pictures share the first
  // and the three message pictures the second.
  bool FRestoreSubTexture = false, FRestoreMsgTexture = false, FRestoreAltTexture = false;
  LONG FAltAlphaValue = 255;
  DWORD FVideoDrawTick = 0;
  // Atomic, so that one thread can test it while another sets it, without a lock.
  std::atomic<bool> FVideoLocking{false};
  RECT FOldLockRect{};
  bool FHasOldLockRect = false;

 private:
  HRESULT SetupDevice();
  void FreeVideoSurfaces();
  bool RestoreDevice();
  HRESULT CreateVideoSurface();
  void CreateSubTextures(int index);
  void CreateMsgTextures(int index);
  void CreateAltTextures();
  void CreateTextures(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& off, bool& restore);
  void LoadDIB(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& off, RECT& src, RECT& dst,
               const TFastDIB* dib, const RECT& where);
  // LockPicture and UnlockPicture share the locked slot, which carries the picture from one call
  // to the other.
  void* LockPicture(ComPtr<IDirectDrawSurface7>& off, ComPtr<IDirectDrawSurface7>& locked, int& pitch);
  void UnlockPicture(ComPtr<IDirectDrawSurface7>& vid, ComPtr<IDirectDrawSurface7>& locked, RECT& src, RECT& dst,
                     const TFastDIB* dib, const RECT& where);
  HRESULT ColourFill(IDirectDrawSurface7* surface, RECT* area, DWORD colour);
  HRESULT PaintVideo(IDirectDrawSurface7* surface);
  void DrawTexture(const RECT& src, const RECT& dst, IDirectDrawSurface7* texture, TQuadMode mode, LONG alpha);
};
