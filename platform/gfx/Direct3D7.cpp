/*
 * Presents a Direct3D 7 device on top of the Direct3D 9 device of its back buffer. Scene calls and
 * render states pass straight through, texture stage states that Direct3D 9 keeps in samplers are
 * redirected, and strips and fans are drawn from the caller's memory. Load is done on the CPU,
 * copying pixels between the memory of two surfaces.
 */
#include "platform/gfx/Direct3D7.h"

#include <algorithm>
#include <cstring>
#include "platform/gfx/DirectDraw7Impl.h"

namespace {

using ddraw7impl::Surface7Of;
using ddraw7impl::TSurface7;

class TDevice7 final : public TComObject<TBCUnknown, IDirect3DDevice7> {
 public:
  explicit TDevice7(TSurface7* backBuffer) : FBackBuffer(static_cast<IDirectDrawSurface7*>(backBuffer)), FDevice(backBuffer->Device9()) {}

  HRESULT GetCaps(D3DDEVICEDESC7* desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    D3DCAPS9 caps{};
    // The result is only returned at the end: the description is filled in either way, from caps
    // that start zeroed.
    const HRESULT hr = FDevice->GetDeviceCaps(&caps);
    *desc = D3DDEVICEDESC7{};
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = caps.MaxTextureWidth;
    desc->dwMaxTextureHeight = caps.MaxTextureHeight;
    desc->deviceGUID = IID_IDirect3DHALDevice;
    return hr;
  }
  HRESULT BeginScene() override { return FDevice->BeginScene(); }
  HRESULT EndScene() override { return FDevice->EndScene(); }
  HRESULT SetRenderState(DWORD state, DWORD value) override { return FDevice->SetRenderState(state, value); }
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override {
    switch (type) {
      case D3DTSS_ADDRESSU: return FDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, value);
      case D3DTSS_ADDRESSV: return FDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, value);
      // Magnification and minification count as Direct3D 9 does; mip filters start at "none" = 1.
      case D3DTSS_MAGFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, value);
      case D3DTSS_MINFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, value);
      // Direct3D 7 counts none, point, linear as 1, 2, 3 and Direct3D 9 as 0, 1, 2, so linear goes
      // from 3 to 2. A 0 stays 0 instead of wrapping round.
      case D3DTSS_MIPFILTER: return FDevice->SetSamplerState(stage, D3DSAMP_MIPFILTER, value ? value - 1 : 0);
      default: return FDevice->SetTextureStageState(stage, type, value);
    }
  }
  HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override {
    TSurface7* t = Surface7Of(texture);
    // A surface with no Direct3D 9 texture is refused, while a null one goes on as null and clears
    // the stage.
    if (t && !t->Texture9()) return DDERR_INVALIDPARAMS;
    return FDevice->SetTexture(stage, t ? t->Texture9() : nullptr);
  }
  HRESULT DrawPrimitive(DWORD type, DWORD fvf, void* vertices, DWORD count, DWORD) override {
    // Vertices must already be in screen space (XYZRHW). The minimum of 3 also keeps count - 2
    // below from wrapping.
    if (!vertices || count < 3 || (type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) || !(fvf & D3DFVF_XYZRHW))
      return DDERR_INVALIDPARAMS;
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    FDevice->SetFVF(fvf);
    // A strip or fan of 4 vertices makes 2 triangles. The stride is four floats of position plus
    // two floats for each coordinate set, so 24 bytes with one set and 32 with two; vertices must
    // hold nothing else.
    return FDevice->DrawPrimitiveUP(type, count - 2, vertices, 16 + 8 * sets);
  }
  HRESULT Load(IDirectDrawSurface7* dest, POINT* destPoint, IDirectDrawSurface7* src, RECT* srcRect, DWORD) override {
    TSurface7 *d = Surface7Of(dest), *s = Surface7Of(src);
    // The copy converts nothing, so both surfaces need memory and the same format.
    if (!d || !s || !d->Memory() || !s->Memory() || d->Memory()->Format() != s->Memory()->Format())
      return DDERR_INVALIDPARAMS;
    d3d9impl::TSurface *from = s->Memory(), *to = d->Memory();
    const RECT whole{0, 0, LONG(from->Width()), LONG(from->Height())};
    RECT r = srcRect ? *srcRect : whole;
    // Without a destination point the block lands where it was in the source.
    const POINT at = destPoint ? *destPoint : POINT{r.left, r.top};
    // Clips to both surfaces: a whole 100-pixel-wide source put at x = 10 of a 64-wide target gets
    // right = min(100, 100, 64 - 10) = 54.
    r.right = std::min({r.right, whole.right, r.left + LONG(to->Width()) - at.x});
    r.bottom = std::min({r.bottom, whole.bottom, r.top + LONG(to->Height()) - at.y});
    // Tested after clipping, so a block wholly outside is refused as empty. Negative corners are
    // refused, not clipped, which keeps the offsets below from going negative.
    if (r.left < 0 || r.top < 0 || at.x < 0 || at.y < 0 || r.right <= r.left || r.bottom <= r.top) return DDERR_INVALIDPARAMS;
    const std::size_t bytes = std::size_t(d3d9impl::FormatBytes(from->Format()));
    // The row arithmetic needs a fixed number of bytes per pixel in a single plane.
    if (bytes == 0 || d3d9impl::IsPlanar(from->Format())) return DDERR_INVALIDPARAMS;
    const std::uint8_t* in = from->ReadBits();
    std::uint8_t* out = to->Bits();
    // Goes row by row because the two pitches may differ.
    for (LONG y = 0; y < r.bottom - r.top; ++y)
      std::memcpy(out + std::size_t(at.y + y) * to->Pitch() + std::size_t(at.x) * bytes,
                  in + std::size_t(r.top + y) * from->Pitch() + std::size_t(r.left) * bytes,
                  std::size_t(r.right - r.left) * bytes);
    return S_OK;
  }

 private:
  ComPtr<IDirectDrawSurface7> FBackBuffer;  // keeps the device's back buffer
  // Holds no reference of its own; the pointer comes from the back buffer that FBackBuffer keeps.
  IDirect3DDevice9* FDevice;
};

}  // namespace

// Both arguments must be non-null, as the constructor reads the back buffer at once. The caller
// owns the returned device.
HRESULT CreateDirect3DDevice7(TSurface7* backBuffer, IDirect3DDevice7** device) {
  *device = MakeComObject<IDirect3DDevice7, TDevice7>(backBuffer).Detach();
  return *device ? S_OK : E_OUTOFMEMORY;
}
