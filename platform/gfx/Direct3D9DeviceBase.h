#pragma once
// What both Direct3D 9 devices share: the memory side (surfaces, textures, the back buffer's
// memory, the copies between them) and the recorded states; the drawing calls are each device's.
#include <array>
#include <memory>
#include <mutex>
#include "platform/gfx/Direct3D9Impl.h"
#include "platform/gfx/ShaderContext.h"

namespace d3d9impl {

// The quad of a textured triangle fan: device pixels and the texture coordinates at its corners.
struct TQuad {
  float x0, y0, x1, y1, u0, v0, u1, v1;
  // Each vertex on its own corner with that corner's texture coordinates: neither turned nor sheared.
  bool upright;
};
// False for anything but a fan of two triangles of (x, y, z, rhw, u, v) vertices.
bool ReadQuad(DWORD type, UINT count, const void* data, UINT stride, TQuad& quad);

// A quad on whole pixels that samples whole texels of tex: its rectangles on the target and in
// the texture. False for a quad off the pixel grid.
bool QuadRects(const TQuad& quad, const TSurface& tex, QRect& target, QRect& texels);

// A picture stretched on the calling thread: nearest texel, or bilinear between texel centres.
QImage StretchPicture(const QImage& src, QSize size, bool linear);

class TDeviceBase : public TComObject<TBCUnknown, IDirect3DDevice9>, public TLosableDevice {
 public:
  ~TDeviceBase() override;
  // The back buffer (X8R8G8B8) of the size given.
  HRESULT InitBase(IDirect3D9* d3d, HWND window, UINT width, UINT height);

  HRESULT TestCooperativeLevel() override { return FLost ? D3DERR_DEVICENOTRESET : S_OK; }
  HRESULT GetDirect3D(IDirect3D9** pp) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL pool, IDirect3DSurface9** pp,
                                      HANDLE*) override;
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool, IDirect3DTexture9** pp,
                        HANDLE*) override;
  HRESULT UpdateTexture(IDirect3DTexture9* src, IDirect3DTexture9* dst) override;
  HRESULT GetBackBuffer(UINT, UINT index, DWORD, IDirect3DSurface9** pp) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* target) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** target) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT SetRenderState(DWORD state, DWORD value) override;
  HRESULT GetRenderState(DWORD state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override;
  HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
  HRESULT SetFVF(DWORD fvf) override {
    FFVF = fvf;
    return S_OK;
  }
  HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  // The picture the last Present showed (LastPresentedPicture).
  QImage Shown();
  void SetVideoArea(const QRect& area);

 protected:
  // The render target, or only the given rectangles of it, in one colour.
  HRESULT ClearMemory(DWORD color, DWORD count = 0, const RECT* rects = nullptr);
  bool OnBackBuffer() const { return FTarget.Get() == FBackBuffer.Get(); }
  bool Linear(int sampler = 0) const {
    const auto& s = FSamplers[std::size_t(sampler)];
    return s[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR || s[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR;
  }
  void KeepShown(const QImage& shown);
  // The context the device's pixel shaders run on (nil: none can be made).
  virtual std::shared_ptr<TShaderContext> ShaderContext() = 0;
  // Where a shader draw into the current render target goes.
  virtual TShaderTarget ShaderTarget() { return {SurfaceOf(FTarget.Get()), 0, 0, 0}; }
  // With a pixel shader bound: the fan drawn through it (true, hr its answer); false without one.
  bool DrawWithShader(DWORD type, UINT count, const void* data, UINT stride, HRESULT& hr);

  IDirect3D9* FD3D = nullptr;
  HWND FWindow = 0;
  ComPtr<IDirect3DSurface9> FBackBuffer, FTarget;
  static constexpr int kStages = 8, kRegisters = 224;
  std::array<ComPtr<IDirect3DTexture9>, kStages> FTextures;
  std::array<DWORD, 256> FRender{};
  std::array<DWORD, 32> FStage{};
  std::array<std::array<DWORD, 16>, kStages> FSamplers{};
  DWORD FFVF = 0;
  ComPtr<IDirect3DPixelShader9> FPixelShader;
  std::array<float, kRegisters * 4> FConstants{};
  std::mutex FShownLock;
  QImage FShown;     // the whole picture presented, shared with the window (cut when asked)
  QRect FShownArea;  // the video's part of it
  QRect FVideoArea;
  bool FInScene = false;
};

// A stretch between memory surfaces: a copy for the same layout, else through 32-bit RGB (the
// destination must be a 32-bit one).
HRESULT StretchMemory(TSurface* s, const QRect& sr, TSurface* d, const QRect& dr, bool linear);

// The rectangle of a RECT pointer, or the whole of the surface.
QRect RectOr(const RECT* r, const TSurface* s);

}  // namespace d3d9impl
