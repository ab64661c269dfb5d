#pragma once
// The Direct3D 9 presenter: allocator-presenter of the VMR-9 in renderless mode, external device
// of the video transform, and picture host beside another maker's renderer. Every frame it
// composes the video and up to three sub and three message pictures into the back buffer and
// presents it into the video window's client area.
#include <array>
#include <string>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/VMR9Interfaces.h"
#include "platform/gfx/Direct3D9.h"
#include "video/presenters/BaseAllocator.h"

class TAllocator9 : public TBaseAllocator,
                    public IVMRWindowlessControl9,
                    public IVMRImagePresenter9,
                    public IVMRSurfaceAllocator9 {
 public:
  static constexpr int kSlots = 22;  // 0..19 pictures, 20 and 21 the shader chain's targets

  TAllocator9(HRESULT& hr, HWND wnd, bool vsync, IBaseFilter* bs);
  ~TAllocator9() override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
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
  virtual HRESULT CreateVideoSurfaces();
  virtual void RecreateDevice();
  HRESULT SetPixelShader(int index, const char* pSrcData, const char* pTarget, QString& err) override;
  // The stereo output: mode 0..4 (off, side by side, top and bottom, each shown flat), the
  // views swapped, tool 0..10 (anaglyphs, row or column interlacing).
  HRESULT SetS3DShader(int mode, bool swap, int tool);
  // Compiles with the process's shader compiler library (found once) and makes the shader.
  HRESULT CompileShader(const char* entry, const std::string& source, ComPtr<IDirect3DPixelShader9>& shader,
                        QString& err, const char* profile);
  // The HLSL text of the stereo shader for a mode, swap and tool ("" for mode 0).
  static std::string StereoShaderSource(int mode, bool swap, int tool);
  // The built-in resizer source with its parameter in place (modes 2 to 5).
  static std::string ResizerSource(int mode);

  // IVMRSurfaceAllocator9
  HRESULT InitializeDevice(DWORD_PTR dwUserID, VMR9AllocationInfo* lpAllocInfo, DWORD* lpNumBuffers) override;
  HRESULT TerminateDevice(DWORD_PTR dwID) override;
  HRESULT GetSurface(DWORD_PTR dwUserID, DWORD SurfaceIndex, DWORD SurfaceFlags, IDirect3DSurface9** lplpSurface) override;
  HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* lpIVMRSurfAllocNotify) override;
  // IVMRImagePresenter9
  HRESULT StartPresenting(DWORD_PTR dwUserID) override;
  HRESULT StopPresenting(DWORD_PTR dwUserID) override;
  HRESULT PresentImage(DWORD_PTR dwUserID, VMR9PresentationInfo* lpPresInfo) override;
  // IVMRWindowlessControl9
  HRESULT GetNativeVideoSize(LONG* lpWidth, LONG* lpHeight, LONG* lpARWidth, LONG* lpARHeight) override;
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

  // Cuts the destination to the surface and the source in proportion; both empty when the
  // destination misses the surface.
  static void ClipToSurface(UINT surfaceWidth, UINT surfaceHeight, RECT& source, RECT& destination);
  // The device the presenter draws with (for the renderer uses and tests).
  IDirect3DDevice9* Device() const { return FD3DDev.Get(); }
  // Composes one frame from a surface and presents it; the caller holds FObjectLock.
  HRESULT PresentSurface(IDirect3DSurface9* surface);
  // The picture-host use beside another maker's renderer: its device lent to the presenter.
  void ReleaseLentSurfaces() { ReleaseSurfaces(); }
  void AdoptDevice(IDirect3DDevice9* dev);
  void DropLentPictures() { DropPictureTextures(); }
  // The pictures on the lent device, index 0 first (so index 2 ends on top).
  void DrawLentPictures() { DrawPictures(true); }

  ComPtr<IDirect3D9> FD3D;
  ComPtr<IDirect3DDevice9> FD3DDev;
  IVMRSurfaceAllocatorNotify9* FlpIVMRSurfAllocNotify = nullptr;  // holds a reference
  std::array<ComPtr<IDirect3DSurface9>, kSlots> FVideoSurface;
  std::array<ComPtr<IDirect3DTexture9>, kSlots> FVideoTexture;
  std::vector<ComPtr<IDirect3DSurface9>> Fsurfaces;
  D3DCAPS9 Fdevcaps{};
  std::array<ComPtr<IDirect3DTexture9>, 3> FSubVidTexture, FSubOffTexture, FSubLockTexture;
  std::array<ComPtr<IDirect3DTexture9>, 3> FMsgVidTexture, FMsgOffTexture, FMsgLockTexture;
  ComPtr<IDirect3DTexture9> FAltVidTexture, FAltOffTexture;
  LONG FAltAlphaValue = 255;
  D3DTEXTUREFILTERTYPE FFilter = D3DTEXF_NONE;
  std::array<RECT, 3> FSubSrc{}, FSubDst{}, FMsgSrc{}, FMsgDst{};
  RECT FAltSrc{}, FAltDst{};
  D3DDISPLAYMODE Fdm{};
  std::int32_t FMonitorIdx = 0;
  bool FRestoreSubTexture = false, FRestoreMsgTexture = false, FRestoreAltTexture = false;
  std::int32_t FResizerMode = -1;
  bool FIsBicubic = false;
  bool FReInitPixelShader = false;
  std::vector<ComPtr<IDirect3DPixelShader9>> FpPixelShader;
  std::int32_t FS3DTextureMode = 0, FS3DTextureTool = 0;
  bool FS3DTextureSwap = false;
  ComPtr<IDirect3DPixelShader9> FS3DPixelShader;
  ComPtr<IDirect3DTexture9> FS3DTexture;
  ComPtr<IDirect3DSurface9> FS3DSurface;
  std::array<ComPtr<IDirect3DPixelShader9>, 3> FResizer;  // bilinear, bicubic one pass, bicubic per axis
  ComPtr<IDirect3DTexture9> FResizerBicubic1stPass;
  bool FYV12 = false, FNV12 = false, FIYUV = false, FYUY2 = false, FUYVY = false, FYVYU = false;
  bool FInitExtDevice = false;
  std::atomic<DWORD> FVideoDrawTick{0};  // the caption thread asks it before it takes the lock
  // A sub, message or alternative picture changed since the last present: a repaint shows it
  // however soon it follows that present.
  std::atomic<bool> FPicturesChanged{false};
  std::atomic<bool> FVideoLocking{false};
  std::int32_t FCurPicture = 0;
  std::int32_t FUsedBuffer = 0;
  std::int32_t FRefreshRate = 0;

 protected:
  HRESULT CreateDevice();
  void ReleaseSurfaces();
  // The device's sub, message and alternative textures dropped and marked for re-creation.
  void DropPictureTextures();
  int MonitorIndexOfWindow();
  void DrawTexture(const RECT& source, const RECT& destination, LONG alpha, int mode, D3DTEXTUREFILTERTYPE filter,
                   bool blend, bool video, IDirect3DTexture9* texture);
  // Draws the sub and message pictures in the frame's order and the alternative image.
  void DrawPictures(bool topFirst);
  // The shader stages of the texture path: the user chain, the stereo target, the resize and the
  // stereo output; a failing chain target ends the frame with its answer.
  HRESULT DrawVideoThroughShaders(IDirect3DTexture9* texture, const RECT& source, const RECT& destination,
                                  D3DTEXTUREFILTERTYPE filter);
  // A video quad through a bound pixel shader, Direct3D 9's way: positions moved by -0.5 and the
  // coordinate sets of the resizer modes (0 and 1 as DrawTexture's).
  void DrawShaded(int mode, const RECT& destination, IDirect3DTexture9* texture, D3DTEXTUREFILTERTYPE filter,
                  IDirect3DPixelShader9* shader);
  void BuildStereoShader();
  void BuildResizers();
  // The shaders and their targets dropped with the device objects.
  void ReleaseShaders();

 private:
  bool EnsureTextures(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off, bool& restore);
  void LoadDIB(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off, bool& restore, RECT& src, RECT& dst,
               const TFastDIB* dib, const RECT& where);
  void* LockPicture(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& off, ComPtr<IDirect3DTexture9>& locked,
                    bool& restore, int& pitch);
  void UnlockPicture(ComPtr<IDirect3DTexture9>& vid, ComPtr<IDirect3DTexture9>& locked, RECT& src, RECT& dst,
                     const TFastDIB* dib, const RECT& where);
  // The external surface cleared to black.
  void ClearExternSurface();
};
