#include <cstdio>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>
#include "platform/gfx/Direct3D9GL.h"
#include "platform/gfx/Direct3D9DeviceBase.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/gfx/PictureScaler.h"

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

// Where each pixel of a quad's side samples its texture: the texel (point) or the two texels
// and the weight of the second (bilinear, at texel centres), clamped at the edges. Worked out
// once per column and per row, with the arithmetic a single texel lookup would do.
struct TAxis {
  std::vector<int> first, second;
  std::vector<float> weight;
};

TAxis sampleAxis(int from, int to, float p0, float p1, float t0, float t1, int size, bool linear) {
  TAxis a;
  const std::size_t n = std::size_t(std::max(0, to - from));
  a.first.resize(n), a.second.resize(n), a.weight.resize(n);
  for (int p = from; p < to; ++p) {
    const std::size_t i = std::size_t(p - from);
    const float t = t0 + (p + 0.5f - p0) / (p1 - p0) * (t1 - t0);
    if (!linear) {
      a.first[i] = a.second[i] = std::clamp(int(std::floor(t * size)), 0, size - 1);
      continue;
    }
    const float f = t * size - 0.5f;
    const int at = int(std::floor(f));
    a.weight[i] = f - at;
    a.first[i] = std::clamp(at, 0, size - 1);
    a.second[i] = std::clamp(at + 1, 0, size - 1);
  }
  return a;
}

// An opaque upright quad on whole pixels, the quick ways: at the picture's own size its rows are
// copied, or converted straight into the target from a YUV picture the texture holds; scaled, the
// scaler draws it. False when neither serves (texels past the texture): the caller samples it
// texel by texel.
bool drawUpright(const TSurface& tex, QRect inTexture, TSurface& target, const QRect& onTarget, bool linear) {
  if (!QRect(0, 0, int(tex.Width()), int(tex.Height())).contains(inTexture)) return false;
  if (inTexture.size() != onTarget.size())
    return ScaleYuvInto(tex, inTexture, target, onTarget, linear) || ScaleRgbInto(tex, inTexture, target, onTarget, linear);
  const QRect shown = onTarget.intersected(QRect(0, 0, int(target.Width()), int(target.Height())));
  if (shown.isEmpty()) return true;
  inTexture = QRect(inTexture.topLeft() + (shown.topLeft() - onTarget.topLeft()), shown.size());
  const TSurface* held = tex.Pending();
  if (!held && FormatBytes(tex.Format()) != 4) return false;
  const std::uint8_t* texels = held ? nullptr : tex.ReadBits();
  std::uint8_t* out = target.BitsCovering(shown) + std::size_t(shown.top()) * target.Pitch() + std::size_t(shown.left()) * 4;
  if (held) {
    held->ConvertInto(inTexture, out, target.Pitch());
    return true;
  }
  // Texel for pixel, as sampling at the texel centres gives, the fourth byte too.
  texels += std::size_t(inTexture.top()) * tex.Pitch() + std::size_t(inTexture.left()) * 4;
  for (int y = 0; y < shown.height(); ++y)
    std::memcpy(out + std::size_t(y) * target.Pitch(), texels + std::size_t(y) * tex.Pitch(), std::size_t(shown.width()) * 4);
  return true;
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
  if (q.x1 <= q.x0 || q.y1 <= q.y0) return S_OK;
  const bool blend = FRender[D3DRS_ALPHABLENDENABLE] != 0;
  const bool alternate = blend && FRender[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA;
  const bool linear = Linear();
  const int factor = int(FRender[D3DRS_TEXTUREFACTOR] >> 24);
  const int left = std::max(0, int(std::ceil(q.x0 - 0.5f))), right = std::min(int(target->Width()), int(std::ceil(q.x1 - 0.5f)));
  const int top = std::max(0, int(std::ceil(q.y0 - 0.5f))), bottom = std::min(int(target->Height()), int(std::ceil(q.y1 - 0.5f)));
  if (right <= left || bottom <= top) return S_OK;
  QRect onTarget, inTexture;
  if (!blend && q.upright && QuadRects(q, *tex, onTarget, inTexture) && drawUpright(*tex, inTexture, *target, onTarget, linear))
    return S_OK;
  const TAxis cols = sampleAxis(left, right, q.x0, q.x1, q.u0, q.u1, int(tex->Width()), linear);
  const TAxis rows = sampleAxis(top, bottom, q.y0, q.y1, q.v0, q.v1, int(tex->Height()), linear);
  const std::uint8_t* texels = tex->ReadBits();
  const std::size_t texPitch = tex->Pitch();
  // An opaque draw writes every pixel of its rectangle: a clear still held is made only around it.
  std::uint8_t* pixels = blend ? target->Bits() : target->BitsCovering(QRect(left, top, right - left, bottom - top));
  InRowBands(top, bottom, std::size_t(right - left) * std::size_t(bottom - top), [&](int y) {
    const std::size_t r = std::size_t(y - top);
    const std::uint8_t* upper = texels + std::size_t(rows.first[r]) * texPitch;
    const std::uint8_t* lower = texels + std::size_t(rows.second[r]) * texPitch;
    const float ay = rows.weight[r];
    std::uint8_t* d = pixels + std::size_t(y) * target->Pitch() + std::size_t(left) * 4;
    for (std::size_t c = 0; c < cols.first.size(); ++c, d += 4) {
      const std::uint8_t* a = upper + std::size_t(cols.first[c]) * 4;
      int px[4];
      if (!linear) {
        for (int i = 0; i < 4; ++i) px[i] = a[i];
      } else {
        const std::uint8_t* b = upper + std::size_t(cols.second[c]) * 4;
        const std::uint8_t* l0 = lower + std::size_t(cols.first[c]) * 4;
        const std::uint8_t* l1 = lower + std::size_t(cols.second[c]) * 4;
        const float ax = cols.weight[c];
        for (int i = 0; i < 4; ++i) {
          const float t = a[i] + (b[i] - a[i]) * ax, u = l0[i] + (l1[i] - l0[i]) * ax;
          // Half up, as lround does for these non-negative values; exact in double.
          px[i] = int(double(t + (u - t) * ay) + 0.5);
        }
      }
      for (int i = 0; i < 3; ++i) {
        if (!blend) d[i] = std::uint8_t(px[i]);
        // Pictures: premultiplied colour over the video, the alpha byte holding transparency.
        else if (!alternate) d[i] = std::uint8_t(std::min(255, d[i] * px[3] / 255 + px[i]));
        else d[i] = std::uint8_t(std::min(255, d[i] + px[i] * (px[3] * factor / 255) / 255));
      }
      if (!blend) d[3] = std::uint8_t(px[3]);
    }
  }, 640u * 360u);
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
  // The client's part of the buffer (X8R8G8B8), straight into the picture the window shows; past
  // the buffer it is black, and a part larger than the client is cut to it.
  QImage shown(client, QImage::Format_RGB32);
  const QRect inside =
      r.intersected(QRect(0, 0, int(bb->Width()), int(bb->Height()))).intersected(QRect(r.topLeft(), client));
  if (inside != QRect(r.topLeft(), client)) shown.fill(Qt::black);
  if (!inside.isEmpty()) {
    const std::uint8_t* bits = bb->ReadBits();
    uchar* const out = shown.bits();
    const qsizetype outPitch = shown.bytesPerLine();
    const int w = inside.width();
    InRowBands(inside.top(), inside.bottom() + 1, std::size_t(w) * std::size_t(inside.height()), [&](int y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(bits + std::size_t(y) * bb->Pitch()) + inside.left();
      auto* to = reinterpret_cast<std::uint32_t*>(out + qsizetype(y - r.top()) * outPitch) + (inside.left() - r.left());
      for (int x = 0; x < w; ++x) to[x] = from[x] | 0xFF000000u;  // RGB32 holds an opaque alpha
    });
  }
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
