#pragma once
// The Direct3D 9 objects the presenters and the renderers' mixers use, over plain memory: an
// adapter per screen, a device with a display-mode-sized back buffer presented into a window's
// target, plain surfaces in the RGB formats 20 to 24 and the YUV FourCCs, textures in both pools,
// StretchRect (YUV converted with the BT.601 studio-range arithmetic), textured quads with the two
// picture blends, and device loss. Rows are `pitch` bytes apart, top row first; planar surfaces
// keep their chroma planes behind the luma plane at half the pitch.
#include <cstdint>
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

constexpr UINT D3D_SDK_VERSION = 31;
constexpr UINT D3DADAPTER_DEFAULT = 0;
using D3DFORMAT = DWORD;
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFourCC(char a, char b, char c, char d) {
  return DWORD(std::uint8_t(a)) | DWORD(std::uint8_t(b)) << 8 | DWORD(std::uint8_t(c)) << 16 | DWORD(std::uint8_t(d)) << 24;
}
using D3DDEVTYPE = DWORD;
constexpr D3DDEVTYPE D3DDEVTYPE_HAL = 1;
using D3DPOOL = DWORD;
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
constexpr D3DPOOL D3DPOOL_SYSTEMMEM = 2;
constexpr DWORD D3DUSAGE_RENDERTARGET = 1;
using D3DSWAPEFFECT = DWORD;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_DISCARD = 1;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_COPY = 3;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x04;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x01;
constexpr DWORD D3DPRESENTFLAG_VIDEO = 0x10;
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DCLEAR_TARGET = 0x01;
using D3DTEXTUREFILTERTYPE = DWORD;
constexpr D3DTEXTUREFILTERTYPE D3DTEXF_NONE = 0;
constexpr D3DTEXTUREFILTERTYPE D3DTEXF_POINT = 1;
constexpr D3DTEXTUREFILTERTYPE D3DTEXF_LINEAR = 2;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x200;
constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;
constexpr DWORD D3DBACKBUFFER_TYPE_MONO = 0;
// Render states, texture stage states and sampler states the presenters set.
constexpr DWORD D3DRS_ZENABLE = 7, D3DRS_ALPHATESTENABLE = 15, D3DRS_SRCBLEND = 19, D3DRS_DESTBLEND = 20,
                D3DRS_CULLMODE = 22, D3DRS_ALPHABLENDENABLE = 27, D3DRS_STENCILENABLE = 52,
                D3DRS_TEXTUREFACTOR = 60, D3DRS_LIGHTING = 137, D3DRS_COLORWRITEENABLE = 168,
                D3DRS_SCISSORTESTENABLE = 174;
constexpr DWORD D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_ALPHAOP = 4, D3DTSS_ALPHAARG1 = 5,
                D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_TEXTURE = 2, D3DTA_TFACTOR = 3;
constexpr DWORD D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_MAGFILTER = 5, D3DSAMP_MINFILTER = 6,
                D3DSAMP_MIPFILTER = 7;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DFVF_XYZRHW = 0x004, D3DFVF_TEX1 = 0x100, D3DFVF_TEX2 = 0x200, D3DFVF_TEX3 = 0x300,
                D3DFVF_TEX4 = 0x400, D3DFVF_TEX5 = 0x500, D3DFVF_TEXCOUNT_MASK = 0xF00, D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | major << 8 | minor; }
constexpr DWORD D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6;
constexpr HRESULT D3DERR_INVALIDCALL = MakeHResult(0x8876086C);
constexpr HRESULT D3DERR_DEVICELOST = MakeHResult(0x88760868);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeHResult(0x88760869);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeHResult(0x8876086A);

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  DWORD MultiSampleType = 0;
  DWORD MultiSampleQuality = 0;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND hDeviceWindow = 0;
  BOOL Windowed = TRUE;
  BOOL EnableAutoDepthStencil = FALSE;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = 0;
};

struct D3DCAPS9 {
  DWORD StretchRectFilterCaps;
  DWORD PixelShaderVersion;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DPOOL Pool;
  UINT Width;
  UINT Height;
  DWORD Usage = 0;
};

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

using HMONITOR = void*;
struct IDirect3DDevice9;
struct IDirect3DPixelShader9;

// A pixel shader made from the compiler module's byte code (D3DX9.h).
struct IDirect3DPixelShader9 : IUnknown {
  static constexpr GUID iid = "{6D3BDBDC-5B02-4415-B852-CE5E8BCCB289}"_guid;
};

struct IDirect3DSurface9 : IUnknown {
  static constexpr GUID iid = "{0CFBAF3A-9FF6-429A-99B3-A2796AF8B89B}"_guid;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Only the whole surface (pRect nil) can be locked.
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect() = 0;
  // The texture the surface is a level of (IDirect3DTexture9), E_NOINTERFACE for a plain one.
  virtual HRESULT GetContainer(REFIID riid, void** ppContainer) = 0;
};

struct IDirect3DTexture9 : IUnknown {
  static constexpr GUID iid = "{85C31227-3DE5-4F00-9B3A-F11AC38C18B5}"_guid;
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
  virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect(UINT Level) = 0;
};

struct D3DADAPTER_IDENTIFIER9 {
  char Driver[512];
  char Description[512];
  char DeviceName[32];
  std::int64_t DriverVersion;
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  DWORD WHQLLevel;
};

struct IDirect3D9 : IUnknown {
  static constexpr GUID iid = "{81BDCBCA-64D4-426D-AE8D-AD0147F4275C}"_guid;
  virtual UINT GetAdapterCount() = 0;
  // The memory adapters have no maker: vendor and device are 0.
  virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
  virtual HMONITOR GetAdapterMonitor(UINT Adapter) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

struct IDirect3DDevice9 : IUnknown {
  static constexpr GUID iid = "{D0223B96-BF7A-43FD-92BD-A43B0D82B9EB}"_guid;
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDirect3D(IDirect3D9** ppD3D9) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
  virtual HRESULT UpdateTexture(IDirect3DTexture9* pSourceTexture, IDirect3DTexture9* pDestinationTexture) = 0;
  virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, DWORD Type, IDirect3DSurface9** ppBackBuffer) = 0;
  virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
  virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
  virtual HRESULT Clear(DWORD Count, const RECT* pRects, DWORD Flags, DWORD Color, float Z, DWORD Stencil) = 0;
  virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                              const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(DWORD State, DWORD Value) = 0;
  virtual HRESULT GetRenderState(DWORD State, DWORD* pValue) = 0;
  virtual HRESULT SetTextureStageState(DWORD Stage, DWORD Type, DWORD Value) = 0;
  virtual HRESULT SetSamplerState(DWORD Sampler, DWORD Type, DWORD Value) = 0;
  virtual HRESULT SetTexture(DWORD Stage, IDirect3DTexture9* pTexture) = 0;
  virtual HRESULT SetFVF(DWORD FVF) = 0;
  // Without OpenGL there are no pixel shaders: D3DERR_NOTAVAILABLE.
  virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
  virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
  // Triangle fans of pre-transformed, textured vertices (x, y, z, rhw, then the vertex format's
  // texture coordinate sets). Without a pixel shader stage 0 is drawn with the fixed stages, its
  // pixel centres half a pixel from the vertex coordinates; with one the shader runs on all
  // stages and pixel centres lie on whole coordinates, as Direct3D 9 has them.
  virtual HRESULT DrawPrimitiveUP(DWORD PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                                  UINT VertexStreamZeroStride) = 0;
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const void* pDirtyRegion) = 0;
};

// The picture a device's last Present showed (the renderers' frame log); null before one.
// With an area set by the presenter, only the video's area of it.
class QImage;
QImage LastPresentedPicture(IDirect3DDevice9* device);
void SetPresentedVideoArea(IDirect3DDevice9* device, const RECT& area);

// Nil for an SDK version other than D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

// The monitor nearest to a window: the adapter of its screen.
HMONITOR MonitorFromWindow(HWND hwnd);

// For tests: the display mode every adapter reports (0 x 0: the screens' own), the screens there
// are, and a device that loses itself at its next Present.
void SetDisplayModeOverride(UINT width, UINT height, UINT refreshRate);
void SetAdapterCountOverride(UINT count);
void LoseDevice(IDirect3DDevice9* device);
