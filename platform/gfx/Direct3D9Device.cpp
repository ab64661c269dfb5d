#include <cstdio>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include "platform/gfx/Direct3D9GL.h"
#include "platform/gfx/Direct3D9DeviceBase.h"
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

// The device in memory: every drawing call done by the CPU, pictures blended exactly.
class TDevice final : public TDeviceBase {
 public:
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, DWORD color, float, DWORD) override {
    return flags & D3DCLEAR_TARGET ? ClearMemory(color, count, rects) : S_OK;
  }
  HRESULT StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst, const RECT* dstRect,
                      D3DTEXTUREFILTERTYPE filter) override {
    if (!src || !dst) return D3DERR_INVALIDCALL;
    return StretchMemory(SurfaceOf(src), RectOr(srcRect, SurfaceOf(src)), SurfaceOf(dst), RectOr(dstRect, SurfaceOf(dst)),
                         filter == D3DTEXF_LINEAR);
  }
  HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override;
  HRESULT Present(const RECT* srcRect, const RECT* dstRect, HWND override, const void*) override;
  std::shared_ptr<TShaderContext> ShaderContext() override { return TShaderContext::Surfaceless(); }
};

// One texel of a 32-bit texture, point or bilinear (at texel centres), clamped at the edges.
std::array<int, 4> sample(const TSurface* t, const std::uint8_t* bits, float u, float v, bool linear) {
  const int w = int(t->Width()), h = int(t->Height());
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const std::uint8_t* p = bits + std::size_t(y) * t->Pitch() + std::size_t(x) * 4;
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
  HRESULT hr;
  if (DrawWithShader(type, count, data, stride, hr)) return hr;
  TQuad q;
  if (!ReadQuad(type, count, data, stride, q)) return D3DERR_INVALIDCALL;
  if (!FTextures[0]) return S_OK;
  TSurface* tex = TextureOf(FTextures[0].Get())->Level0();
  TSurface* target = SurfaceOf(FTarget.Get());
  if (!tex || FormatBytes(target->Format()) != 4) return D3DERR_INVALIDCALL;
  const float x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1, u0 = q.u0, v0 = q.v0, u1 = q.u1, v1 = q.v1;
  if (x1 <= x0 || y1 <= y0) return S_OK;
  const bool blend = FRender[D3DRS_ALPHABLENDENABLE] != 0;
  const bool alternate = blend && FRender[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA;
  const bool linear = Linear();
  const int factor = int(FRender[D3DRS_TEXTUREFACTOR] >> 24);
  const int left = std::max(0, int(std::ceil(x0 - 0.5f))), right = std::min(int(target->Width()), int(std::ceil(x1 - 0.5f)));
  const int top = std::max(0, int(std::ceil(y0 - 0.5f))), bottom = std::min(int(target->Height()), int(std::ceil(y1 - 0.5f)));
  const std::uint8_t* texels = tex->ReadBits();
  std::uint8_t* pixels = target->Bits();
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = pixels + std::size_t(y) * target->Pitch();
    const float v = v0 + (y + 0.5f - y0) / (y1 - y0) * (v1 - v0);
    for (int x = left; x < right; ++x) {
      const float u = u0 + (x + 0.5f - x0) / (x1 - x0) * (u1 - u0);
      const std::array<int, 4> c = sample(tex, texels, u, v, linear);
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
  shown = shown.convertToFormat(QImage::Format_RGB32);
  KeepShown(shown);
  target->Show(shown);
  return S_OK;
}

class TD3D final : public TComObject<TBCUnknown, IDirect3D9> {
 public:
  UINT GetAdapterCount() override { return adapterCount(); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    if (!id || adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(id->Description, sizeof id->Description, "Memory adapter %u", adapter);
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
    return S_OK;
  }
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
    const HRESULT hr = static_cast<TDevice*>(device.Get())
                           ->InitBase(this, window, pp->BackBufferWidth ? pp->BackBufferWidth : mode.Width,
                                      pp->BackBufferHeight ? pp->BackBufferHeight : mode.Height);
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
