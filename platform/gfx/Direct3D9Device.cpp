#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include "platform/gfx/Direct3D9GL.h"
#include "platform/gfx/Direct3D9Impl.h"
#include "platform/gfx/PresentTarget.h"

using namespace d3d9impl;

namespace {

std::atomic<UINT> gModeWidth{0}, gModeHeight{0}, gModeRefresh{0}, gAdapterCount{0};

UINT adapterCount() {
  if (gAdapterCount) return gAdapterCount;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return app ? UINT(std::max<qsizetype>(1, QGuiApplication::screens().size())) : 1;
}

D3DDISPLAYMODE displayMode(UINT adapter) {
  if (gModeWidth && gModeHeight)
    return {gModeWidth.load(), gModeHeight.load(), gModeRefresh ? gModeRefresh.load() : 60u, D3DFMT_X8R8G8B8};
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (adapter < UINT(screens.size())) {
      const QScreen* s = screens[int(adapter)];
      const QSize size = s->geometry().size() * s->devicePixelRatio();
      return {UINT(size.width()), UINT(size.height()), UINT(std::lround(s->refreshRate())), D3DFMT_X8R8G8B8};
    }
  }
  return {1920, 1080, 60, D3DFMT_X8R8G8B8};
}

// A picture stretched on the calling thread: nearest texel, or bilinear between texel centres.
QImage stretch(const QImage& src, QSize size, bool linear) {
  QImage out(size, QImage::Format_ARGB32);
  const int sw = src.width(), sh = src.height();
  for (int y = 0; y < size.height(); ++y) {
    auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const float fy = (y + 0.5f) * sh / size.height() - 0.5f;
    const int y0 = std::clamp(int(std::floor(fy)), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
    const float ay = std::clamp(fy - std::floor(fy), 0.0f, 1.0f);
    const auto* r0 = reinterpret_cast<const std::uint32_t*>(src.constScanLine(linear ? y0 : std::min(sh - 1, y * sh / size.height())));
    const auto* r1 = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y1));
    for (int x = 0; x < size.width(); ++x) {
      if (!linear) {
        d[x] = r0[std::min(sw - 1, x * sw / size.width())];
        continue;
      }
      const float fx = (x + 0.5f) * sw / size.width() - 0.5f;
      const int x0 = std::clamp(int(std::floor(fx)), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
      const float ax = std::clamp(fx - std::floor(fx), 0.0f, 1.0f);
      std::uint32_t px = 0;
      for (int c = 0; c < 32; c += 8) {
        auto ch = [c](std::uint32_t v) { return float((v >> c) & 0xFF); };
        const float top = ch(r0[x0]) + (ch(r0[x1]) - ch(r0[x0])) * ax;
        const float bottom = ch(r1[x0]) + (ch(r1[x1]) - ch(r1[x0])) * ax;
        px |= std::uint32_t(std::lround(top + (bottom - top) * ay)) << c;
      }
      d[x] = px;
    }
  }
  return out;
}

struct TVertex {
  float x, y, z, rhw, u, v;
};

class TDevice final : public TComObject<TBCUnknown, IDirect3DDevice9>, public TLosableDevice {
 public:
  HRESULT Init(IDirect3D9* d3d, HWND window, const D3DDISPLAYMODE& mode, const D3DPRESENT_PARAMETERS& pp) {
    FD3D = d3d;
    FD3D->AddRef();
    FWindow = window;
    const UINT w = pp.BackBufferWidth ? pp.BackBufferWidth : mode.Width;
    const UINT h = pp.BackBufferHeight ? pp.BackBufferHeight : mode.Height;
    auto bb = MakeComObject<IDirect3DSurface9, TSurface>();
    if (!bb) return E_OUTOFMEMORY;
    const HRESULT hr = SurfaceOf(bb.Get())->Allocate(w, h, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    if (FAILED(hr)) return hr;
    FBackBuffer = bb;
    FTarget = bb;
    FRender.fill(0);
    FRender[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    FRender[D3DRS_COLORWRITEENABLE] = 0xF;
    return S_OK;
  }
  ~TDevice() override {
    if (FD3D) FD3D->Release();
  }

  HRESULT TestCooperativeLevel() override { return FLost ? D3DERR_DEVICENOTRESET : S_OK; }
  HRESULT GetDirect3D(IDirect3D9** pp) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = FD3D;
    FD3D->AddRef();
    return S_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = {D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR, 0xFFFF0300u, 16384, 16384};
    return S_OK;
  }
  HRESULT CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL pool, IDirect3DSurface9** pp, HANDLE*) override {
    if (!pp) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    auto s = MakeComObject<IDirect3DSurface9, TSurface>();
    if (!s) return E_OUTOFMEMORY;
    const HRESULT hr = SurfaceOf(s.Get())->Allocate(w, h, f, pool, 0);
    if (FAILED(hr)) return hr == E_INVALIDARG ? D3DERR_INVALIDCALL : hr;
    *pp = s.Detach();
    return S_OK;
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool, IDirect3DTexture9** pp,
                        HANDLE*) override {
    if (!pp || levels > 1) return D3DERR_INVALIDCALL;
    *pp = nullptr;
    // Textures hold RGB pictures only.
    if (f != D3DFMT_A8R8G8B8 && f != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    auto t = MakeComObject<IDirect3DTexture9, TTexture>();
    if (!t) return E_OUTOFMEMORY;
    const HRESULT hr = TextureOf(t.Get())->Allocate(w, h, f, pool, usage);
    if (FAILED(hr)) return hr == E_INVALIDARG ? D3DERR_INVALIDCALL : hr;
    *pp = t.Detach();
    return S_OK;
  }
  HRESULT UpdateTexture(IDirect3DTexture9* src, IDirect3DTexture9* dst) override {
    if (!src || !dst) return D3DERR_INVALIDCALL;
    TSurface* s = TextureOf(src)->Level0();
    TSurface* d = TextureOf(dst)->Level0();
    if (!s || !d || s->Width() != d->Width() || s->Height() != d->Height() || s->Format() != d->Format())
      return D3DERR_INVALIDCALL;
    std::memcpy(d->Bits(), s->Bits(), s->Bytes());
    return S_OK;
  }
  HRESULT GetBackBuffer(UINT, UINT index, DWORD, IDirect3DSurface9** pp) override {
    if (!pp || index != 0) return D3DERR_INVALIDCALL;
    *pp = FBackBuffer.Get();
    (*pp)->AddRef();
    return S_OK;
  }
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* target) override {
    if (index != 0 || !target) return D3DERR_INVALIDCALL;
    FTarget = ComPtr<IDirect3DSurface9>(target);
    return S_OK;
  }
  HRESULT Clear(DWORD, const RECT*, DWORD flags, DWORD color, float, DWORD) override {
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
    TSurface* t = SurfaceOf(FTarget.Get());
    if (FormatBytes(t->Format()) != 4) return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < t->Height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(t->Bits() + std::size_t(y) * t->Pitch());
      std::fill(row, row + t->Width(), color);
    }
    return S_OK;
  }
  HRESULT StretchRect(IDirect3DSurface9* srcSurface, const RECT* srcRect, IDirect3DSurface9* dstSurface,
                      const RECT* dstRect, D3DTEXTUREFILTERTYPE filter) override {
    if (!srcSurface || !dstSurface) return D3DERR_INVALIDCALL;
    TSurface* s = SurfaceOf(srcSurface);
    TSurface* d = SurfaceOf(dstSurface);
    if (FormatBytes(d->Format()) != 4 && d->Format() != s->Format()) return D3DERR_INVALIDCALL;
    const QRect sr = srcRect ? QRect(QPoint(srcRect->left, srcRect->top), QPoint(srcRect->right - 1, srcRect->bottom - 1))
                             : QRect(0, 0, int(s->Width()), int(s->Height()));
    const QRect dr = dstRect ? QRect(QPoint(dstRect->left, dstRect->top), QPoint(dstRect->right - 1, dstRect->bottom - 1))
                             : QRect(0, 0, int(d->Width()), int(d->Height()));
    if (sr.isEmpty() || dr.isEmpty()) return D3DERR_INVALIDCALL;
    if (d->Format() == s->Format() && sr.size() == dr.size() && sr.topLeft() == QPoint(0, 0) && dr.topLeft() == QPoint(0, 0) &&
        s->Pitch() == d->Pitch() && sr.size() == QSize(int(s->Width()), int(s->Height())) && s->Bytes() == d->Bytes()) {
      std::memcpy(d->Bits(), s->Bits(), s->Bytes());
      return S_OK;
    }
    if (FormatBytes(d->Format()) != 4) return D3DERR_INVALIDCALL;
    QImage picture = s->ToImage(sr);
    if (picture.size() != dr.size()) picture = stretch(picture, dr.size(), filter == D3DTEXF_LINEAR);
    const QRect clipped = dr.intersected(QRect(0, 0, int(d->Width()), int(d->Height())));
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y - dr.top())) + (clipped.left() - dr.left());
      std::memcpy(d->Bits() + std::size_t(y) * d->Pitch() + std::size_t(clipped.left()) * 4, from,
                  std::size_t(clipped.width()) * 4);
    }
    return S_OK;
  }
  HRESULT BeginScene() override { return FInScene ? D3DERR_INVALIDCALL : (FInScene = true, S_OK); }
  HRESULT EndScene() override { return !FInScene ? D3DERR_INVALIDCALL : (FInScene = false, S_OK); }
  HRESULT SetRenderState(DWORD state, DWORD value) override {
    if (state >= FRender.size()) return D3DERR_INVALIDCALL;
    FRender[state] = value;
    return S_OK;
  }
  HRESULT GetRenderState(DWORD state, DWORD* value) override {
    if (state >= FRender.size() || !value) return D3DERR_INVALIDCALL;
    *value = FRender[state];
    return S_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override {
    if (stage == 0 && type < FStage.size()) FStage[type] = value;
    return S_OK;
  }
  HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override {
    if (sampler == 0 && type < FSampler.size()) FSampler[type] = value;
    return S_OK;
  }
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override {
    if (stage == 0) FTexture = ComPtr<IDirect3DTexture9>(texture);
    return S_OK;
  }
  HRESULT SetFVF(DWORD fvf) override {
    FFVF = fvf;
    return S_OK;
  }
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return shader ? D3DERR_NOTAVAILABLE : S_OK; }
  HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override;
  HRESULT Present(const RECT* srcRect, const RECT* dstRect, HWND override, const void*) override;

 private:
  IDirect3D9* FD3D = nullptr;
  HWND FWindow = 0;
  ComPtr<IDirect3DSurface9> FBackBuffer, FTarget;
  ComPtr<IDirect3DTexture9> FTexture;
  std::array<DWORD, 256> FRender{};
  std::array<DWORD, 32> FStage{};
  std::array<DWORD, 16> FSampler{};
  DWORD FFVF = 0;
  bool FInScene = false;
};

// One texel of a 32-bit texture, point or bilinear (at texel centres), clamped at the edges.
std::array<int, 4> sample(TSurface* t, float u, float v, bool linear) {
  const int w = int(t->Width()), h = int(t->Height());
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const std::uint8_t* p = t->Bits() + std::size_t(y) * t->Pitch() + std::size_t(x) * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  if (!linear) return texel(int(std::floor(u * w)), int(std::floor(v * h)));
  const float fx = u * w - 0.5f, fy = v * h - 0.5f;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float ax = fx - x0, ay = fy - y0;
  const auto a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  std::array<int, 4> out{};
  for (int i = 0; i < 4; ++i) {
    const float top = a[i] + (b[i] - a[i]) * ax, bottom = c[i] + (d[i] - c[i]) * ax;
    out[std::size_t(i)] = int(std::lround(top + (bottom - top) * ay));
  }
  return out;
}

HRESULT TDevice::DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) {
  if (type != D3DPT_TRIANGLEFAN || count != 2 || !data || stride < sizeof(TVertex)) return D3DERR_INVALIDCALL;
  if (!FTexture) return S_OK;
  TSurface* tex = TextureOf(FTexture.Get())->Level0();
  TSurface* target = SurfaceOf(FTarget.Get());
  if (!tex || FormatBytes(target->Format()) != 4) return D3DERR_INVALIDCALL;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  for (int i = 0; i < 4; ++i) {
    TVertex vx;
    std::memcpy(&vx, static_cast<const std::uint8_t*>(data) + std::size_t(i) * stride, sizeof vx);
    if (vx.x <= x0 && vx.y <= y0) u0 = vx.u, v0 = vx.v;
    if (vx.x >= x1 && vx.y >= y1) u1 = vx.u, v1 = vx.v;
    x0 = std::min(x0, vx.x), y0 = std::min(y0, vx.y), x1 = std::max(x1, vx.x), y1 = std::max(y1, vx.y);
  }
  if (x1 <= x0 || y1 <= y0) return S_OK;
  const bool blend = FRender[D3DRS_ALPHABLENDENABLE] != 0;
  const bool alternate = blend && FRender[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA;
  const bool linear = FSampler[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR || FSampler[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR;
  const int factor = int(FRender[D3DRS_TEXTUREFACTOR] >> 24);
  const int left = std::max(0, int(std::ceil(x0 - 0.5f))), right = std::min(int(target->Width()), int(std::ceil(x1 - 0.5f)));
  const int top = std::max(0, int(std::ceil(y0 - 0.5f))), bottom = std::min(int(target->Height()), int(std::ceil(y1 - 0.5f)));
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = target->Bits() + std::size_t(y) * target->Pitch();
    const float v = v0 + (y + 0.5f - y0) / (y1 - y0) * (v1 - v0);
    for (int x = left; x < right; ++x) {
      const float u = u0 + (x + 0.5f - x0) / (x1 - x0) * (u1 - u0);
      const std::array<int, 4> c = sample(tex, u, v, linear);
      std::uint8_t* d = row + std::size_t(x) * 4;
      for (int i = 0; i < 3; ++i) {
        if (!blend) d[i] = std::uint8_t(c[std::size_t(i)]);
        // Pictures: premultiplied colour over the video, the alpha byte holding transparency.
        else if (!alternate) d[i] = std::uint8_t(std::min(255, d[i] * c[3] / 255 + c[std::size_t(i)]));
        else d[i] = std::uint8_t(std::min(255, d[i] + c[std::size_t(i)] * (c[3] * factor / 255) / 255));
      }
      if (!blend) d[3] = std::uint8_t(c[3]);
    }
  }
  return S_OK;
}

HRESULT TDevice::Present(const RECT* srcRect, const RECT*, HWND override, const void*) {
  if (FLost) return D3DERR_DEVICELOST;
  const std::shared_ptr<TPresentTarget> target = PresentTargetOf(override ? override : FWindow);
  if (!target) return S_OK;
  TSurface* bb = SurfaceOf(FBackBuffer.Get());
  const QSize client = target->ClientSize();
  QRect r = srcRect ? QRect(QPoint(srcRect->left, srcRect->top), QPoint(srcRect->right - 1, srcRect->bottom - 1))
                    : QRect(QPoint(0, 0), client);
  QImage shown = bb->ToImage(r);
  if (shown.size() != client) shown = shown.copy(QRect(QPoint(0, 0), client));  // past the buffer: black
  target->Show(shown.convertToFormat(QImage::Format_RGB32));
  return S_OK;
}

class TD3D final : public TComObject<TBCUnknown, IDirect3D9> {
 public:
  UINT GetAdapterCount() override { return adapterCount(); }
  HMONITOR GetAdapterMonitor(UINT adapter) override {
    return adapter < adapterCount() ? reinterpret_cast<HMONITOR>(std::uintptr_t(adapter) + 1) : nullptr;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (!mode || adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    *mode = displayMode(adapter);
    return S_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE, HWND focus, DWORD, D3DPRESENT_PARAMETERS* pp,
                       IDirect3DDevice9** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter >= adapterCount() || !pp) return D3DERR_INVALIDCALL;
    const HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focus;
    const D3DDISPLAYMODE mode = displayMode(adapter);
    if (Direct3D9UsesOpenGL()) {
      const UINT w = pp->BackBufferWidth ? pp->BackBufferWidth : mode.Width;
      const UINT h = pp->BackBufferHeight ? pp->BackBufferHeight : mode.Height;
      if ((*out = CreateGLDirect3DDevice9(this, window, w, h))) return S_OK;
    }
    auto device = MakeComObject<IDirect3DDevice9, TDevice>();
    if (!device) return E_OUTOFMEMORY;
    const HRESULT hr = static_cast<TDevice*>(device.Get())->Init(this, window, mode, *pp);
    if (FAILED(hr)) return hr;
    *out = device.Detach();
    return S_OK;
  }
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  return MakeComObject<IDirect3D9, TD3D>().Detach();
}

HMONITOR MonitorFromWindow(HWND hwnd) {
  const std::shared_ptr<TPresentTarget> t = PresentTargetOf(hwnd);
  const UINT index = std::min(t ? UINT(std::max(0, t->ScreenIndex())) : 0u, adapterCount() - 1);
  return reinterpret_cast<HMONITOR>(std::uintptr_t(index) + 1);
}

void SetDisplayModeOverride(UINT width, UINT height, UINT refreshRate) {
  gModeWidth = width;
  gModeHeight = height;
  gModeRefresh = refreshRate;
}

void SetAdapterCountOverride(UINT count) { gAdapterCount = count; }

void LoseDevice(IDirect3DDevice9* device) {
  if (auto* d = dynamic_cast<TLosableDevice*>(device)) d->FLost = true;
}
