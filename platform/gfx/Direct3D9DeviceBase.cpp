/*
 * Keeps the part of a Direct3D 9 device that does not depend on how it draws: surfaces and
 * textures in memory, recorded states, pixel shader objects, and the clears and stretches done by
 * the CPU. InitBase must succeed before the other methods run, since it sets the back buffer and
 * the render target they dereference. The state setters just record, and a draw reads the values
 * that stand at that moment. DrawWithShader gathers them for a shader draw, while ReadQuad decodes
 * the vertices of a plain one. A derived device hands its finished picture to KeepShown, and Shown
 * gives it back under the same lock.
 */
#include "platform/gfx/Direct3D9DeviceBase.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include "platform/gfx/PictureScaler.h"

namespace d3d9impl {

bool ReadQuad(DWORD type, UINT count, const void* data, UINT stride, TQuad& q) {
  // A rectangle as a fan or as a strip of two triangles: its corners are the same.
  if ((type != D3DPT_TRIANGLEFAN && type != D3DPT_TRIANGLESTRIP) || count != 2 || !data || stride < 6 * sizeof(float))
    return false;
  // The box starts inside out, so the first vertex replaces both of its ends.
  q = {1e9f, 1e9f, -1e9f, -1e9f, 0, 0, 0, 0, false};
  float v[4][6];
  for (int i = 0; i < 4; ++i) {
    std::memcpy(v[i], static_cast<const std::uint8_t*>(data) + std::size_t(i) * stride, sizeof v[i]);
    // The last vertex to lie at or beyond both running edges wins. With (0,0), (100,0), (100,50),
    // (0,50) the second vertex sets u1 and v1 for a moment, then the third, the real bottom right
    // corner, overwrites them.
    if (v[i][0] <= q.x0 && v[i][1] <= q.y0) q.u0 = v[i][4], q.v0 = v[i][5];
    if (v[i][0] >= q.x1 && v[i][1] >= q.y1) q.u1 = v[i][4], q.v1 = v[i][5];
    q.x0 = std::min(q.x0, v[i][0]), q.y0 = std::min(q.y0, v[i][1]);
    q.x1 = std::max(q.x1, v[i][0]), q.y1 = std::max(q.y1, v[i][1]);
  }
  unsigned corners = 0;
  q.upright = true;
  for (const auto& c : v) {
    // Exact comparison of floats works here because the edges are copies of these same values.
    const bool left = c[0] == q.x0, top = c[1] == q.y0;
    q.upright = q.upright && (left || c[0] == q.x1) && (top || c[1] == q.y1) && c[4] == (left ? q.u0 : q.u1) &&
                c[5] == (top ? q.v0 : q.v1);
    // The bit number is left + 2 * top: the top left corner sets bit 3, the bottom right one bit
    // 0. The mask reaches 0xF only with a vertex on each of the four corners, so a box without
    // width or height is not upright.
    corners |= 1u << (int(left) + 2 * int(top));
  }
  q.upright = q.upright && corners == 0xF;
  return true;
}

// Looks at the box and its two corner coordinates, not at q.upright, so a caller that needs an
// unturned quad must test that flag itself. Mirrored and empty quads are refused, because both
// rectangles must run left to right and top to bottom.
bool QuadRects(const TQuad& q, const TSurface& tex, QRect& target, QRect& texels) {
  // Texture coordinates times the size rarely come out exact in float, hence the tolerance:
  // 319.9995 counts as 320, while 319.5 is refused.
  const auto whole = [](float v, int& out) {
    out = int(std::lround(v));
    return std::abs(v - float(out)) < 1e-3f;
  };
  int x0, y0, x1, y1, u0, v0, u1, v1;
  const float w = float(tex.Width()), h = float(tex.Height());
  if (!whole(q.x0, x0) || !whole(q.y0, y0) || !whole(q.x1, x1) || !whole(q.y1, y1) || !whole(q.u0 * w, u0) ||
      !whole(q.v0 * h, v0) || !whole(q.u1 * w, u1) || !whole(q.v1 * h, v1) || x1 <= x0 || y1 <= y0 || u1 <= u0 || v1 <= v0)
    return false;
  // QRect built from two points includes the second one, so the exclusive right and bottom edges
  // lose one: x from 0 to 640 becomes columns 0 to 639.
  target = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  texels = QRect(QPoint(u0, v0), QPoint(u1 - 1, v1 - 1));
  return true;
}

// The source must hold 32-bit pixels, since its rows are read as such. The four bytes of a pixel
// are blended independently, alpha like the colours.
QImage StretchPicture(const QImage& src, QSize size, bool linear) {
  QImage out(size, QImage::Format_ARGB32);
  const int sw = src.width(), sh = src.height();
  for (int y = 0; y < size.height(); ++y) {
    auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    // Maps the centre of an output row to source rows. Stretching 2 rows to 4, output row 1 gives
    // 1.5 * 2 / 4 - 0.5 = 0.25, a quarter of the way from source row 0 to row 1.
    const float fy = (y + 0.5f) * sh / size.height() - 0.5f;
    const int y0 = std::clamp(int(std::floor(fy)), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
    const float ay = std::clamp(fy - std::floor(fy), 0.0f, 1.0f);
    const auto* r0 =
        reinterpret_cast<const std::uint32_t*>(src.constScanLine(linear ? y0 : std::min(sh - 1, y * sh / size.height())));
    const auto* r1 = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y1));
    for (int x = 0; x < size.width(); ++x) {
      if (!linear) {
        // Integer division repeats or skips texels: 2 columns stretched to 4 are read as 0, 0, 1,
        // 1.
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

// RECT excludes its right and bottom edges and QRect includes them, hence the minus one. The
// rectangle is not clipped to the surface.
QRect RectOr(const RECT* r, const TSurface* s) {
  return r ? QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1))
           : QRect(0, 0, int(s->Width()), int(s->Height()));
}

TDeviceBase::~TDeviceBase() {
  // FD3D is still null if InitBase never ran.
  if (FD3D) FD3D->Release();
}

HRESULT TDeviceBase::InitBase(IDirect3D9* d3d, HWND window, UINT width, UINT height) {
  // The reference is taken before anything can fail, so the destructor's Release balances it on
  // the error paths too.
  FD3D = d3d;
  FD3D->AddRef();
  FWindow = window;
  auto bb = MakeComObject<IDirect3DSurface9, TSurface>();
  if (!bb) return E_OUTOFMEMORY;
  const HRESULT hr = SurfaceOf(bb.Get())->Allocate(width, height, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
  if (FAILED(hr)) return hr;
  FBackBuffer = bb;
  // Target and back buffer start as the same object; OnBackBuffer compares these pointers to
  // decide where a draw goes.
  FTarget = bb;
  FRender.fill(0);
  FRender[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  FRender[D3DRS_COLORWRITEENABLE] = 0xF;
  return S_OK;
}

HRESULT TDeviceBase::GetDirect3D(IDirect3D9** pp) {
  if (!pp) return D3DERR_INVALIDCALL;
  *pp = FD3D;
  // The caller receives its own reference and has to release it.
  FD3D->AddRef();
  return S_OK;
}

HRESULT TDeviceBase::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = {D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR, 0xFFFF0300u, 16384, 16384};
  return S_OK;
}

HRESULT TDeviceBase::CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT f, D3DPOOL pool, IDirect3DSurface9** pp,
                                                 HANDLE*) {
  if (!pp) return D3DERR_INVALIDCALL;
  *pp = nullptr;
  auto s = MakeComObject<IDirect3DSurface9, TSurface>();
  if (!s) return E_OUTOFMEMORY;
  const HRESULT hr = SurfaceOf(s.Get())->Allocate(w, h, f, pool, 0);
  // Allocate reports bad arguments in COM's way; callers of Direct3D get the Direct3D code, and
  // other failures pass through unchanged.
  if (FAILED(hr)) return hr == E_INVALIDARG ? D3DERR_INVALIDCALL : hr;
  *pp = s.Detach();
  return S_OK;
}

HRESULT TDeviceBase::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool,
                                   IDirect3DTexture9** pp, HANDLE*) {
  // Levels 0 and 1 are both accepted, and the count is not passed on to Allocate.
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

HRESULT TDeviceBase::UpdateTexture(IDirect3DTexture9* src, IDirect3DTexture9* dst) {
  if (!src || !dst) return D3DERR_INVALIDCALL;
  TSurface* s = TextureOf(src)->Level0();
  TSurface* d = TextureOf(dst)->Level0();
  // Size and format must match because the copy below takes the source's byte count for both sides
  // and does no conversion.
  if (!s || !d || s->Width() != d->Width() || s->Height() != d->Height() || s->Format() != d->Format())
    return D3DERR_INVALIDCALL;
  std::memcpy(d->Bits(), s->ReadBits(), s->Bytes());
  return S_OK;
}

HRESULT TDeviceBase::GetBackBuffer(UINT, UINT index, DWORD, IDirect3DSurface9** pp) {
  if (!pp || index != 0) return D3DERR_INVALIDCALL;
  *pp = FBackBuffer.Get();
  (*pp)->AddRef();
  return S_OK;
}

HRESULT TDeviceBase::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
  // Refusing null keeps FTarget set from InitBase on, which is why GetRenderTarget and ClearMemory
  // use it without a test.
  if (index != 0 || !target) return D3DERR_INVALIDCALL;
  FTarget = ComPtr<IDirect3DSurface9>(target);
  return S_OK;
}

// A second BeginScene without an EndScene fails and leaves the scene open; EndScene mirrors that.
HRESULT TDeviceBase::BeginScene() { return FInScene ? D3DERR_INVALIDCALL : (FInScene = true, S_OK); }
HRESULT TDeviceBase::EndScene() { return !FInScene ? D3DERR_INVALIDCALL : (FInScene = false, S_OK); }

HRESULT TDeviceBase::SetRenderState(DWORD state, DWORD value) {
  if (state >= FRender.size()) return D3DERR_INVALIDCALL;
  FRender[state] = value;
  return S_OK;
}

HRESULT TDeviceBase::GetRenderState(DWORD state, DWORD* value) {
  if (state >= FRender.size() || !value) return D3DERR_INVALIDCALL;
  *value = FRender[state];
  return S_OK;
}

HRESULT TDeviceBase::SetTextureStageState(DWORD stage, DWORD type, DWORD value) {
  // Unlike an out of range render state, an unknown stage or type is dropped and still answered
  // with S_OK. The same goes for samplers and textures below.
  if (stage == 0 && type < FStage.size()) FStage[type] = value;
  return S_OK;
}

HRESULT TDeviceBase::SetSamplerState(DWORD sampler, DWORD type, DWORD value) {
  if (sampler < FSamplers.size() && type < FSamplers[0].size()) FSamplers[sampler][type] = value;
  return S_OK;
}

HRESULT TDeviceBase::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  if (stage < FTextures.size()) FTextures[stage] = ComPtr<IDirect3DTexture9>(texture);
  return S_OK;
}

void TDeviceBase::KeepShown(const QImage& shown) {
  std::lock_guard<std::mutex> l(FShownLock);
  // The area is fixed together with the picture, so a later SetVideoArea affects the next picture
  // and not the cut of this one.
  FShownArea = FVideoArea.intersected(shown.rect());
  FShown = shown;
}

void TDeviceBase::SetVideoArea(const QRect& area) {
  std::lock_guard<std::mutex> l(FShownLock);
  FVideoArea = area;
}

QImage TDeviceBase::Shown() {
  std::lock_guard<std::mutex> l(FShownLock);
  // With no video area set, or one wholly outside the picture, the whole picture is returned.
  // Otherwise copy makes a separate image of the part.
  return FShownArea.isEmpty() || FShownArea == FShown.rect() ? FShown : FShown.copy(FShownArea);
}

HRESULT TDeviceBase::GetRenderTarget(DWORD index, IDirect3DSurface9** target) {
  if (index != 0 || !target) return D3DERR_INVALIDCALL;
  *target = FTarget.Get();
  (*target)->AddRef();
  return S_OK;
}

namespace {

// Shaders are known to their context by number instead of by address, since a freed object's
// address can be used again. The counter is atomic because it is shared by the devices of the
// process.
std::atomic<std::uint64_t> gNextShader{1};

// Ties a linked program's lifetime to the COM object. The weak pointer lets a shader outlive its
// device's context: the destructor then finds nothing to lock and skips Forget.
class TPixelShader final : public TComObject<TBCUnknown, IDirect3DPixelShader9> {
 public:
  ~TPixelShader() override {
    if (auto c = FContext.lock()) c->Forget(FId);
  }
  std::uint64_t FId = gNextShader++;
  std::weak_ptr<TShaderContext> FContext;
};

}  // namespace

HRESULT TDeviceBase::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
  if (!function || !shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  const std::shared_ptr<TShaderContext> context = ShaderContext();
  if (!context) return D3DERR_NOTAVAILABLE;
  // The caller passes no length, so it is worked out from the code itself.
  const std::optional<TShaderCode> code = UnpackShaderCode(function, ShaderCodeSize(function));
  if (!code) return D3DERR_INVALIDCALL;
  auto made = MakeComObject<IDirect3DPixelShader9, TPixelShader>();
  if (!made) return E_OUTOFMEMORY;
  auto* ps = static_cast<TPixelShader*>(made.Get());
  std::string log;
  if (!context->Link(ps->FId, *code, log)) {
    std::fprintf(stderr, "pixel shader not linked: %s\n", log.c_str());
    return D3DERR_INVALIDCALL;
  }
  // Set only after linking succeeded; a shader that failed to link has no context and forgets
  // nothing when it is destroyed.
  ps->FContext = context;
  *shader = made.Detach();
  return S_OK;
}

HRESULT TDeviceBase::SetPixelShader(IDirect3DPixelShader9* shader) {
  // Null goes back to drawing without a shader, as DrawWithShader then returns false.
  FPixelShader = ComPtr<IDirect3DPixelShader9>(shader);
  return S_OK;
}

HRESULT TDeviceBase::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  if (!data || start + count > UINT(kRegisters)) return D3DERR_INVALIDCALL;
  // A register is four floats: start 3 with count 2 fills floats 12 to 19.
  std::copy(data, data + std::size_t(count) * 4, FConstants.begin() + std::ptrdiff_t(start) * 4);
  return S_OK;
}

bool TDeviceBase::DrawWithShader(DWORD type, UINT count, const void* data, UINT stride, HRESULT& hr) {
  if (!FPixelShader) return false;
  auto* ps = static_cast<TPixelShader*>(FPixelShader.Get());
  const std::shared_ptr<TShaderContext> context = ps->FContext.lock();
  const UINT sets = std::min<UINT>(5, (FFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // Set in advance, so that the early returns below answer true, meaning the draw was dealt with,
  // together with a failure.
  hr = D3DERR_INVALIDCALL;
  // A shader runs only on the context it was linked in, so one from another device is refused. The
  // stride must hold four position floats and the texture sets: two sets need 16 + 16 = 32 bytes.
  if (!context || context != ShaderContext() || type != D3DPT_TRIANGLEFAN || count != 2 || !data ||
      stride < 16 + 8 * sets)
    return true;
  TShaderVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    const auto* v = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(data) + std::size_t(i) * stride);
    quad[i].X = v[0], quad[i].Y = v[1];
    for (UINT k = 0; k < sets; ++k) quad[i].T[k][0] = v[4 + 2 * k], quad[i].T[k][1] = v[5 + 2 * k];
  }
  TShaderStage stages[kStages];
  for (int i = 0; i < kStages; ++i)
    if (FTextures[std::size_t(i)]) stages[i] = {TextureOf(FTextures[std::size_t(i)].Get())->Level0(), Linear(i)};
  const TShaderTarget target = ShaderTarget();
  // A null Surface means the target is a framebuffer, which has no memory format to check.
  if (target.Surface && FormatBytes(target.Surface->Format()) != 4) return true;
  hr = context->Draw(ps->FId, stages, kStages, FConstants.data(), kRegisters, quad, target) ? S_OK : D3DERR_INVALIDCALL;
  return true;
}

HRESULT TDeviceBase::ClearMemory(DWORD color, DWORD count, const RECT* rects) {
  TSurface* t = SurfaceOf(FTarget.Get());
  if (FormatBytes(t->Format()) != 4) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, LONG(t->Width()), LONG(t->Height())};
  // A single rectangle that covers the target counts as a whole clear. Null rects do too, whatever
  // the count.
  const bool all = !rects || (count == 1 && rects[0].left <= 0 && rects[0].top <= 0 && rects[0].right >= whole.right &&
                              rects[0].bottom >= whole.bottom);
  if (all) {
    t->HoldFill(color);
    return S_OK;
  }
  if (count == 1) {
    const RECT& r = rects[0];
    if (r.right > r.left && r.bottom > r.top)
      t->HoldFill(color, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    return S_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    // Clipped by hand because the rows are written directly: a rectangle from -10 to 50 fills
    // columns 0 to 49. One wholly outside leaves an empty range, which must not reach std::fill
    // reversed.
    const LONG l = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
    const LONG right = std::min(r.right, whole.right), bottom = std::min(r.bottom, whole.bottom);
    for (LONG y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(t->Bits() + std::size_t(y) * t->Pitch());
      if (l < right) std::fill(row + l, row + right, color);
    }
  }
  return S_OK;
}

// Tries the cheapest way first: a plain copy, then keeping the YUV picture, then scaling YUV
// directly, then converting rows in place, and last an intermediate picture. The order matters, as
// the later steps would also accept what the earlier ones take.
HRESULT StretchMemory(TSurface* s, const QRect& sr, TSurface* d, const QRect& dr, bool linear) {
  if (sr.isEmpty() || dr.isEmpty()) return D3DERR_INVALIDCALL;
  if (d->Format() == s->Format() && sr == dr && sr == QRect(0, 0, int(s->Width()), int(s->Height())) &&
      s->Bytes() == d->Bytes()) {
    std::memcpy(d->Bits(), s->ReadBits(), s->Bytes());
    return S_OK;
  }
  if (FormatBytes(d->Format()) != 4) return D3DERR_INVALIDCALL;
  // A whole YUV picture for an RGB surface of its size is kept as it came: the draw that shows
  // the surface converts it at the size it is shown at, and the CPU only if it reads it.
  const QRect all(0, 0, int(s->Width()), int(s->Height()));
  if (IsYUV(s->Format()) && sr == all && dr == all && d->Width() == s->Width() &&
      d->Height() == s->Height()) {
    d->HoldPending(*s);
    return S_OK;
  }
  if (ScaleYuvInto(*s, sr, *d, dr, linear)) return S_OK;
  // At the same size the rows are converted straight into the destination, with no picture between.
  if (s != d && sr.size() == dr.size() && all.contains(sr) && QRect(0, 0, int(d->Width()), int(d->Height())).contains(dr)) {
    s->ConvertInto(sr, d->BitsCovering(dr) + std::size_t(dr.top()) * d->Pitch() + std::size_t(dr.left()) * 4, d->Pitch());
    return S_OK;
  }
  QImage picture = s->ToImage(sr);
  if (picture.size() != dr.size()) picture = StretchPicture(picture, dr.size(), linear);
  const QRect clipped = dr.intersected(QRect(0, 0, int(d->Width()), int(d->Height())));
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    // The picture starts at dr's corner, not at the clipped one: with dr.left() at -20, column 0
    // of the surface takes pixel 20 of the picture.
    const auto* from = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y - dr.top())) + (clipped.left() - dr.left());
    std::memcpy(d->Bits() + std::size_t(y) * d->Pitch() + std::size_t(clipped.left()) * 4, from,
                std::size_t(clipped.width()) * 4);
  }
  return S_OK;
}

}  // namespace d3d9impl

QImage LastPresentedPicture(IDirect3DDevice9* device) {
  // The cast requires a device derived from TDeviceBase.
  return device ? static_cast<d3d9impl::TDeviceBase*>(device)->Shown() : QImage();
}

void SetPresentedVideoArea(IDirect3DDevice9* device, const RECT& a) {
  if (device)
    static_cast<d3d9impl::TDeviceBase*>(device)->SetVideoArea(QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)));
}
