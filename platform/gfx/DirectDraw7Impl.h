#pragma once
// What the Direct3D 7 face needs of the DirectDraw 7 surfaces: the Direct3D 9 memory behind them
// and the device of the 3-D back buffer.
#include "platform/com/ComObject.h"
#include "platform/gfx/Direct3D7.h"
#include "platform/gfx/Direct3D9Impl.h"

namespace ddraw7impl {

enum class TKind { Primary, BackBuffer, Plain, Texture };

class TDirectDraw7;

class TSurface7 final : public TComObject<TBCUnknown, IDirectDrawSurface7> {
 public:
  TSurface7(TDirectDraw7* owner, TKind kind, const DDPIXELFORMAT& format, DWORD caps, DWORD caps2);
  ~TSurface7() override;

  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT Restore() override { return IsLost(); }
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT Unlock(RECT* rect) override;

  TKind Kind() const { return FKind; }
  // The memory (nil for the primary).
  d3d9impl::TSurface* Memory() const { return d3d9impl::SurfaceOf(FSurface.Get()); }
  IDirect3DSurface9* Surface9() const { return FSurface.Get(); }
  // Textures only.
  IDirect3DTexture9* Texture9() const { return FTexture.Get(); }
  // The 3-D back buffer only.
  IDirect3DDevice9* Device9() const { return FDevice.Get(); }

  ComPtr<IDirect3DSurface9> FSurface;
  ComPtr<IDirect3DTexture9> FTexture;
  ComPtr<IDirect3DDevice9> FDevice;

 private:
  HRESULT Fill(const RECT& area, DWORD colour);
  HRESULT Show(TSurface7* source, const RECT* sourceRect);
  std::vector<RECT> Cut(const RECT& area);

  TDirectDraw7* FOwner;  // holds a reference
  TKind FKind;
  DDPIXELFORMAT FFormat;
  DWORD FCaps, FCaps2;
  int FGeneration;
  ComPtr<IDirectDrawClipper> FClipper;
};

inline TSurface7* Surface7Of(IDirectDrawSurface7* s) { return static_cast<TSurface7*>(s); }

}  // namespace ddraw7impl

// A HAL device on a 3-D back buffer.
HRESULT CreateDirect3DDevice7(ddraw7impl::TSurface7* backBuffer, IDirect3DDevice7** device);
