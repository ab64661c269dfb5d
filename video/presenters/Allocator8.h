/*
 * Holds the device, the video surfaces and the picture slots of a presenter that has no renderer
 * interfaces of its own. InitExternDevice has to succeed before frames can be locked and shown.
 * Pictures may be loaded from another thread, so their rectangles are changed under the lock of
 * the base class, which is also held while a frame is drawn.
 */
#pragma once
// The Direct3D 8 presenter: only an external device of the video transform. Each picture the
// transform writes as 32-bit RGB into its image surface is copied into a texture and drawn as a
// quad, with three sub and three message pictures and the alternate image blended over it.
#include <array>
#include "platform/com/ComPtr.h"
#include "platform/gfx/Direct3D8.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/TexturedQuad.h"

class TAllocator8 : public TBaseAllocator {
 public:
  TAllocator8(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs);
  ~TAllocator8() override;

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

  ComPtr<IDirect3D8> FD3D;
  ComPtr<IDirect3DDevice8> FD3DDev;
  ComPtr<IDirect3DSurface8> FVideoSurface;
  ComPtr<IDirect3DTexture8> FVideoTexture;
  // Level 0 of FVideoTexture, not separate memory: copying into it fills the texture that is
  // drawn. Reset and remake the two together.
  ComPtr<IDirect3DSurface8> FAltVideoSurface;
  D3DCAPS8 Fdevcaps{};
  // For each index, Vid is the drawn texture and Off its lockable source. Lock is set between a
  // Lock call and its Unlock, and keeps the source alive if the other two are dropped meanwhile.
  std::array<ComPtr<IDirect3DTexture8>, 3> FSubVidTexture, FSubOffTexture, FSubLockTexture;
  std::array<ComPtr<IDirect3DTexture8>, 3> FMsgVidTexture, FMsgOffTexture, FMsgLockTexture;
  std::array<RECT, 3> FSubSrc{}, FSubDst{}, FMsgSrc{}, FMsgDst{};
  RECT FAltSrc{}, FAltDst{};
  ComPtr<IDirect3DTexture8> FAltVidTexture, FAltOffTexture;
  LONG FAltAlphaValue = 255;
  // The display mode read by SetupDevice. It gives the size of the back buffer and of the picture
  // textures.
  D3DDISPLAYMODE Fdm{};
  // The adapter the device was made on; PaintVideo compares it with the window's present one
  // before drawing.
  std::int32_t FMonitorIdx = 0;
  bool FYV12 = false, FNV12 = false, FIYUV = false, FYUY2 = false, FUYVY = false, FYVYU = false;
  bool FInitExtDevice = false;
  // Atomic because UpdateScreen reads it before it takes the object lock.
  std::atomic<bool> FVideoLocking{false};

 private:
  int FindAdapterOfWindow();
  HRESULT SetupDevice();
  void FreeVideoSurfaces();
  void CreateTextures(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off);
  void LoadDIB(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off, RECT& src, RECT& dst,
               const TFastDIB* dib, const RECT& where);
  void* LockPicture(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& off,
                    ComPtr<IDirect3DTexture8>& locked, int& pitch);
  void UnlockPicture(ComPtr<IDirect3DTexture8>& vid, ComPtr<IDirect3DTexture8>& locked, RECT& src, RECT& dst,
                     const TFastDIB* dib, const RECT& where);
  HRESULT PaintVideo();
  void DrawTexture(const RECT& src, const RECT& dst, IDirect3DTexture8* texture, TQuadMode mode, LONG alpha);
  using PDirect3DCreate8 = IDirect3D8* (*)(UINT);
  // Released in the destructor, after the device and FD3D.
  HMODULE FD3D8Module = nullptr;
};
