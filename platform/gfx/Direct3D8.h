/*
 * Declares the interfaces, structures and constants a Direct3D 8 client needs, from the creation
 * function through the adapter object and device to textures and surfaces. Formats, pools, states
 * and error codes are Direct3D 9's own, so their values cross over untranslated. Only the
 * capabilities, the presentation parameters and one swap effect have a form of their own, and the
 * implementation converts them. Whatever a method returns through a pointer is a counted reference
 * that the caller releases.
 */
#pragma once
// Direct3D 8, as far as the Direct3D 8 presenter calls it: a face over the Direct3D 9 device of
// this platform (same surfaces, textures and drawing), reached as the module "d3d8.dll".
#include "platform/gfx/Direct3D9.h"
#include "platform/gfx/TextureStageStates.h"

constexpr UINT D3D8_SDK_VERSION = 220;
// Has no counterpart among the Direct3D 9 swap effects, so CreateDevice must translate it before
// the parameters go on.
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_COPY_VSYNC = 4;

// GetDeviceCaps fills this by position. Swapping two fields of the same type here would still
// compile and mix up their values.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD TextureFilterCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
};

struct D3DPRESENT_PARAMETERS8 {
  // A width or height of 0 takes that dimension from the adapter's display mode.
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  DWORD MultiSampleType = 0;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  // With 0 the device presents into the focus window given to CreateDevice.
  HWND hDeviceWindow = 0;
  BOOL Windowed = TRUE;
  BOOL EnableAutoDepthStencil = FALSE;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT FullScreen_PresentationInterval = 0;
};

struct IDirect3DSurface8 : IUnknown {
  static constexpr GUID iid = "{B96EEBCA-B326-4EA5-882F-2FF5BAE021DD}"_guid;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // On success the rows lie Pitch bytes apart, so step by Pitch rather than by the width in bytes.
  // Pair each lock with UnlockRect.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DTexture8 : IUnknown {
  static constexpr GUID iid = "{E4CDD575-2866-4F01-B12E-7EECE1EC9358}"_guid;
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

// Textures and surfaces passed to these methods must come from this same implementation, since it
// casts them back to its own classes without a check.
struct IDirect3DDevice8 : IUnknown {
  static constexpr GUID iid = "{7385E5DF-8FE8-41D5-86B6-D7B48547B6CF}"_guid;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** texture) = 0;
  // A surface in system memory that can be copied to the device's surfaces.
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) = 0;
  // Rectangles of one surface to points of another (all of it to the origin without rectangles).
  virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                            const POINT* points) = 0;
  // Both textures are unwrapped and the copy is left to the Direct3D 9 device, whose result comes
  // back unchanged.
  virtual HRESULT UpdateTexture(IDirect3DTexture8* source, IDirect3DTexture8* destination) = 0;
  virtual HRESULT GetBackBuffer(UINT backBuffer, DWORD type, IDirect3DSurface8** surface) = 0;
  virtual HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
  // Takes addressing and filter types too, though Direct3D 9 sets those on samplers.
  virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) = 0;
  // A vertex format (no programmable shaders here).
  virtual HRESULT SetVertexShader(DWORD fvf) = 0;
  // count is in primitives, not vertices: a triangle strip with count 2 reads 4 vertices. stride
  // is the bytes from one vertex to the next, 24 for x, y, z, rhw and one pair of texture
  // coordinates as floats.
  virtual HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) = 0;
  virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirty) = 0;
};

struct IDirect3D8 : IUnknown {
  static constexpr GUID iid = "{1DD9E8DA-1C77-4D40-B0CF-98FEFDFF9512}"_guid;
  virtual UINT GetAdapterCount() = 0;
  virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                               D3DPRESENT_PARAMETERS8* parameters, IDirect3DDevice8** device) = 0;
};

// The SDK version must be 220.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
// Must run before anything looks up the module by its name.
void RegisterDirect3D8Module();
