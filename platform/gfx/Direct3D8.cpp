/*
 * Implements the Direct3D 8 interfaces by wrapping Direct3D 9 objects: a wrapper holds a counted
 * reference to its object and forwards calls to it, translating where the two versions differ.
 * Control starts at Direct3DCreate8, whose object creates devices, which in turn create or fetch
 * textures and surfaces. Objects going out get a new wrapper, and wrappers coming in as arguments
 * are unwrapped by surface9 and texture9 before the Direct3D 9 call. Render states, scenes and
 * locks are kept by the Direct3D 9 objects, not here.
 */
#include "platform/gfx/Direct3D8.h"

#include "platform/com/ComObject.h"
#include "platform/win32/Library.h"

namespace {

class TSurface8 final : public TComObject<TBCUnknown, IDirect3DSurface8> {
 public:
  explicit TSurface8(IDirect3DSurface9* s) : FSurface(s) {}
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override { return FSurface->GetDesc(desc); }
  // The rectangle is handed on as it is, and the Direct3D 9 surface locks only as a whole, so
  // callers pass null for it.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return FSurface->LockRect(locked, rect, flags);
  }
  HRESULT UnlockRect() override { return FSurface->UnlockRect(); }
  // Public because surface9 reads it when the wrapper comes back as an argument.
  ComPtr<IDirect3DSurface9> FSurface;
};

class TTexture8 final : public TComObject<TBCUnknown, IDirect3DTexture8> {
 public:
  explicit TTexture8(IDirect3DTexture9* t) : FTexture(t) {}
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return FTexture->GetLevelDesc(level, desc); }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // s holds the level until the wrapper has its own reference; Detach then passes the wrapper's
    // reference to the caller. Asking twice for one level gives two wrappers, so their pointers
    // can't tell whether the level is the same.
    ComPtr<IDirect3DSurface9> s;
    HRESULT hr = FTexture->GetSurfaceLevel(level, s.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) *surface = MakeComObject<IDirect3DSurface8, TSurface8>(s.Get()).Detach();
    return hr;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return FTexture->LockRect(level, locked, rect, flags);
  }
  HRESULT UnlockRect(UINT level) override { return FTexture->UnlockRect(level); }
  ComPtr<IDirect3DTexture9> FTexture;
};

// The downcast is unchecked: the argument must be a TSurface8 from this file, not another
// implementation of the interface. The result is borrowed and lives only as long as something
// holds it; null stays null. texture9 follows the same rules.
IDirect3DSurface9* surface9(IDirect3DSurface8* s) { return s ? static_cast<TSurface8*>(s)->FSurface.Get() : nullptr; }
IDirect3DTexture9* texture9(IDirect3DTexture8* t) { return t ? static_cast<TTexture8*>(t)->FTexture.Get() : nullptr; }

class TDevice8 final : public TComObject<TBCUnknown, IDirect3DDevice8> {
 public:
  TDevice8(IDirect3DDevice9* d, UINT adapter) : FDevice(d), FAdapter(adapter) {}
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
    if (!caps) return D3DERR_INVALIDCALL;
    // Zeroed first, because the caller's structure is filled from it even when the query fails;
    // the HRESULT tells whether the limits count.
    D3DCAPS9 c{};
    HRESULT hr = FDevice->GetDeviceCaps(&c);
    *caps = D3DCAPS8{D3DDEVTYPE_HAL, FAdapter, c.StretchRectFilterCaps, c.MaxTextureWidth, c.MaxTextureHeight};
    return hr;
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    ComPtr<IDirect3DTexture9> t;
    HRESULT hr = FDevice->CreateTexture(w, h, levels, usage, format, pool, t.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) *texture = MakeComObject<IDirect3DTexture8, TTexture8>(t.Get()).Detach();
    return hr;
  }
  HRESULT CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** surface) override {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    ComPtr<IDirect3DSurface9> s;
    HRESULT hr = FDevice->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, s.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) *surface = MakeComObject<IDirect3DSurface8, TSurface8>(s.Get()).Detach();
    return hr;
  }
  // Copies by StretchRect with source and destination of equal size, so nothing is scaled. Both
  // surfaces must be non-null wrappers.
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* destination,
                    const POINT* points) override {
    IDirect3DSurface9 *s = surface9(source), *d = surface9(destination);
    if (!s || !d) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC sd{}, dd{};
    s->GetDesc(&sd);
    d->GetDesc(&dd);
    // StretchRect can convert between formats, which a plain copy must not do, so differing
    // formats are refused before any pixel moves.
    if (sd.Format != dd.Format) return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, LONG(sd.Width), LONG(sd.Height)};
    // Without rectangles the loop runs once for the whole source, whatever count says; with
    // rectangles and a count of 0 it copies nothing and succeeds.
    for (UINT i = 0; i < (rects ? count : 1); ++i) {
      const RECT r = rects ? rects[i] : whole;
      // Without points a rectangle keeps its own position, so the whole surface lands at 0, 0.
      const POINT at = points ? points[i] : POINT{r.left, r.top};
      // The point gives the top left corner and the source rectangle the size: 10, 20, 110, 70
      // copied to point 5, 5 fills 5, 5, 105, 55.
      const RECT to{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)};
      // Stops at the first failure; rectangles copied before it stay copied.
      if (HRESULT hr = FDevice->StretchRect(s, &r, d, &to, D3DTEXF_NONE); FAILED(hr)) return hr;
    }
    return S_OK;
  }
  HRESULT UpdateTexture(IDirect3DTexture8* source, IDirect3DTexture8* destination) override {
    return FDevice->UpdateTexture(texture9(source), texture9(destination));
  }
  HRESULT GetBackBuffer(UINT backBuffer, DWORD type, IDirect3DSurface8** surface) override {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    ComPtr<IDirect3DSurface9> s;
    // Direct3D 8's call names no swap chain, so the back buffer is taken from chain 0.
    HRESULT hr = FDevice->GetBackBuffer(0, backBuffer, type, s.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) *surface = MakeComObject<IDirect3DSurface8, TSurface8>(s.Get()).Detach();
    return hr;
  }
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float z, DWORD stencil) override {
    return FDevice->Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT BeginScene() override { return FDevice->BeginScene(); }
  HRESULT EndScene() override { return FDevice->EndScene(); }
  HRESULT SetRenderState(DWORD state, DWORD value) override { return FDevice->SetRenderState(state, value); }
  // Direct3D 9 moved addressing and filtering from the texture stages to the samplers. Those five
  // types go to the sampler with the stage's number, value unchanged: D3DTSS_MAGFILTER with 2 on
  // stage 0 becomes D3DSAMP_MAGFILTER with 2 on sampler 0. The remaining types keep their number
  // and go to the stage.
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override {
    switch (type) {
      case D3DTSS_ADDRESSU: return FDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, value);
      case D3DTSS_ADDRESSV: return FDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, value);
      case D3DTSS_MAGFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, value);
      case D3DTSS_MINFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, value);
      case D3DTSS_MIPFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MIPFILTER, value);
      default: return FDevice->SetTextureStageState(stage, type, value);
    }
  }
  HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override {
    return FDevice->SetTexture(stage, texture9(texture));
  }
  HRESULT SetVertexShader(DWORD fvf) override { return FDevice->SetFVF(fvf); }
  HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override {
    return FDevice->DrawPrimitiveUP(type, count, data, stride);
  }
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirty) override {
    return FDevice->Present(source, destination, window, dirty);
  }

 private:
  ComPtr<IDirect3DDevice9> FDevice;
  // Remembered from creation because D3DCAPS9 has no adapter field to fill AdapterOrdinal from.
  UINT FAdapter;
};

class TDirect3D8 final : public TComObject<TBCUnknown, IDirect3D8> {
 public:
  explicit TDirect3D8(IDirect3D9* d3d) : FD3D(d3d) {}
  UINT GetAdapterCount() override { return FD3D->GetAdapterCount(); }
  HMONITOR GetAdapterMonitor(UINT adapter) override { return FD3D->GetAdapterMonitor(adapter); }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    return FD3D->GetAdapterDisplayMode(adapter, mode);
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS8* p,
                       IDirect3DDevice8** device) override {
    if (!p || !device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // A local structure goes to Direct3D 9, so the caller's parameters are never written to.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = p->BackBufferWidth;
    pp.BackBufferHeight = p->BackBufferHeight;
    pp.BackBufferFormat = p->BackBufferFormat;
    pp.BackBufferCount = p->BackBufferCount;
    // Copying with the vertical blank is Direct3D 9's copy presented once per refresh.
    pp.SwapEffect = p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? D3DSWAPEFFECT_COPY : p->SwapEffect;
    // The interval follows from the swap effect alone: 4 becomes copy (3) with interval 1, while
    // discard (1) stays 1 with interval 0.
    pp.PresentationInterval = p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? 1 : 0;
    pp.hDeviceWindow = p->hDeviceWindow;
    pp.Windowed = p->Windowed;
    pp.Flags = p->Flags;
    ComPtr<IDirect3DDevice9> d;
    HRESULT hr = FD3D->CreateDevice(adapter, type, focus, flags, &pp, d.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) *device = MakeComObject<IDirect3DDevice8, TDevice8>(d.Get(), adapter).Detach();
    return hr;
  }

 private:
  ComPtr<IDirect3D9> FD3D;
};

}  // namespace

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // A wrong version yields null, with no HRESULT to explain it.
  if (sdkVersion != D3D8_SDK_VERSION) return nullptr;
  ComPtr<IDirect3D9> d3d;
  // Direct3D 9 checks for its own version number, so sdkVersion can't be passed through. Attach
  // takes over the reference the call returns; a plain assignment would add one that nobody
  // releases.
  d3d.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  if (!d3d) return nullptr;
  return MakeComObject<IDirect3D8, TDirect3D8>(d3d.Get()).Detach();
}

// Makes the creation function available by module and export name, so both strings must match what
// the lookup asks for.
void RegisterDirect3D8Module() {
  RegisterVirtualModule(QStringLiteral("d3d8.dll"), {{"Direct3DCreate8", ExportAddress(&Direct3DCreate8)}});
}
