#include <cstdio>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include "platform/gfx/Direct3D9GL.h"
#include "platform/gfx/Direct3D9DeviceBase.h"
#include "platform/gfx/PictureBlend.h"
#include "platform/gfx/PictureScaler.h"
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

// A blended upright quad at the picture's own size on whole pixels: texel for pixel, as sampling
// at the texel centres gives, in integer rows over the box of the texels that change something
// (the box is found once per change of the picture). False when the quad's texels pass the texture.
bool blendUpright(const TSurface& tex, const QRect& inTexture, TSurface& target, const QRect& onTarget, TPictureBlend mode,
                  int factor) {
  if (inTexture.size() != onTarget.size() || FormatBytes(tex.Format()) != 4 ||
      !QRect(0, 0, int(tex.Width()), int(tex.Height())).contains(inTexture))
    return false;
  const QPoint shift = onTarget.topLeft() - inTexture.topLeft();
  const QRect shown = tex.Covered(kClearTexel)
                          .intersected(inTexture)
                          .translated(shift)
                          .intersected(QRect(0, 0, int(target.Width()), int(target.Height())));
  if (shown.isEmpty()) return true;
  const std::uint8_t* texels = tex.ReadBits();
  std::uint8_t* pixels = target.Bits();
  InRowBands(shown.top(), shown.bottom() + 1, std::size_t(shown.width()) * std::size_t(shown.height()), [&](int y) {
    BlendPictureRow(pixels + std::size_t(y) * target.Pitch() + std::size_t(shown.left()) * 4,
                    texels + std::size_t(y - shift.y()) * tex.Pitch() + std::size_t(shown.left() - shift.x()) * 4,
                    shown.width(), mode, factor);
  });
  return true;
}

// The entries [first, end) of a side whose texels reach into [from, to] of the texture.
std::pair<std::size_t, std::size_t> reaching(const TAxis& a, int from, int to) {
  std::size_t first = a.first.size(), end = 0;
  for (std::size_t i = 0; i < a.first.size(); ++i)
    if (a.first[i] <= to && a.second[i] >= from) {
      first = std::min(first, i);
      end = i + 1;
    }
  return {first, std::max(first, end)};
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
  const TPictureBlend mode =
      blend && FRender[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA ? TPictureBlend::AddAtFactor : TPictureBlend::Premultiplied;
  const bool linear = Linear();
  const int factor = int(FRender[D3DRS_TEXTUREFACTOR] >> 24);
  const int left = std::max(0, int(std::ceil(q.x0 - 0.5f))), right = std::min(int(target->Width()), int(std::ceil(q.x1 - 0.5f)));
  const int top = std::max(0, int(std::ceil(q.y0 - 0.5f))), bottom = std::min(int(target->Height()), int(std::ceil(q.y1 - 0.5f)));
  if (right <= left || bottom <= top) return S_OK;
  QRect onTarget, inTexture;
  const bool onGrid = q.upright && QuadRects(q, *tex, onTarget, inTexture);
  if (onGrid && !blend && drawUpright(*tex, inTexture, *target, onTarget, linear)) return S_OK;
  if (onGrid && blend && blendUpright(*tex, inTexture, *target, onTarget, mode, factor)) return S_OK;
  const TAxis cols = sampleAxis(left, right, q.x0, q.x1, q.u0, q.u1, int(tex->Width()), linear);
  const TAxis rows = sampleAxis(top, bottom, q.y0, q.y1, q.v0, q.v1, int(tex->Height()), linear);
  // A blend changes only the pixels that sample texels other than the clear one.
  std::pair<std::size_t, std::size_t> across{0, cols.first.size()}, down{0, rows.first.size()};
  if (blend) {
    const QRect used = tex->Covered(kClearTexel);
    across = reaching(cols, used.left(), used.right());
    down = reaching(rows, used.top(), used.bottom());
    if (across.first == across.second || down.first == down.second) return S_OK;
  }
  const std::uint8_t* texels = tex->ReadBits();
  const std::size_t texPitch = tex->Pitch();
  // An opaque draw writes every pixel of its rectangle: a clear still held is made only around it.
  std::uint8_t* pixels = blend ? target->Bits() : target->BitsCovering(QRect(left, top, right - left, bottom - top));
  const int firstRow = top + int(down.first), endRow = top + int(down.second);
  const std::size_t drawn = (across.second - across.first) * (down.second - down.first);
  InRowBands(firstRow, endRow, drawn, [&](int y) {
    const std::size_t r = std::size_t(y - top);
    const std::uint8_t* upper = texels + std::size_t(rows.first[r]) * texPitch;
    const std::uint8_t* lower = texels + std::size_t(rows.second[r]) * texPitch;
    const float ay = rows.weight[r];
    std::uint8_t* d = pixels + std::size_t(y) * target->Pitch() + (std::size_t(left) + across.first) * 4;
    for (std::size_t c = across.first; c < across.second; ++c, d += 4) {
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
      if (!blend) {
        for (int i = 0; i < 4; ++i) d[i] = std::uint8_t(px[i]);
        continue;
      }
      for (int i = 0; i < 3; ++i) d[i] = BlendChannel(d[i], px[i], px[3], mode, factor);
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
