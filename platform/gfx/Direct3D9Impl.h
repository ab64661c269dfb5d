#pragma once
// The memory behind the Direct3D 9 stand-in's surfaces and textures.
#include <QImage>
#include <functional>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include "platform/com/ComObject.h"
#include "platform/gfx/Direct3D9.h"

namespace d3d9impl {

// rows(y) for every y of [first, end): on the calling thread for a small picture (fewer than
// minPixels), else cut into bands run at once on threads kept for it, the calling thread taking
// the last band.
void InRowBands(int first, int end, std::size_t pixels, const std::function<void(int)>& rows,
                std::size_t minPixels = 1920u * 1080u);

struct TGpuImage;

// Bytes per pixel of a format's first plane (1 for the planar FourCCs), 0 for unknown formats.
int FormatBytes(D3DFORMAT f);
bool IsPlanar(D3DFORMAT f);
bool IsPackedYUV(D3DFORMAT f);
bool IsYUV(D3DFORMAT f);

class TSurface final : public TComObject<TBCUnknown, IDirect3DSurface9> {
 public:
  ~TSurface() override;
  // Zeroed memory of a format; E_INVALIDARG for sizes and formats not served.
  HRESULT Allocate(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;
  HRESULT GetContainer(REFIID riid, void** ppContainer) override;

  // The rectangle as 32-bit RGB (B, G, R, A bytes; alpha 255 for formats without it).
  QImage ToImage(const QRect& r) const;
  // The rectangle r (inside the surface) as the same 32-bit RGB rows, written at out, rows
  // outPitch bytes apart: the conversion without a picture of its own in between.
  void ConvertInto(const QRect& r, std::uint8_t* out, std::size_t outPitch) const;
  // The memory for writing: a picture a shader drew is read back first, and the next shader
  // use takes the memory up again.
  std::uint8_t* Bits();
  // The memory for writing, for a caller that then writes every pixel of `covered`: a fill still
  // held is made only outside it (a picture drawn over a cleared target fills nothing twice).
  std::uint8_t* BitsCovering(const QRect& covered);
  // The memory for reading: read back first when a shader drew last.
  const std::uint8_t* ReadBits() const;
  // The memory as it is (for the shader context's own transfers).
  std::uint8_t* RawBits() {
    ++FChanges;
    return FBits.get();
  }
  // The smallest rectangle holding every pixel of this 32-bit surface other than `background`
  // (empty when there is none; the whole surface for other formats). Worked out once per change of
  // the memory: a caption picture is drawn on every frame but changes a few times a second. A
  // writer finishes with the memory it took (Bits, a lock) before the surface is drawn again.
  QRect Covered(std::uint32_t background) const;
  // A YUV picture of this RGB surface's size that the surface is to hold, copied as it is: it
  // stays unconverted until the memory is read (then converted once), so a draw of the surface
  // can convert it at the size it is drawn at.
  void HoldPending(TSurface& picture);
  // A fill of `area` (the whole surface when null) with one colour, kept as the colour until the
  // memory is read or written: a cleared target that pictures then replace never takes its memory.
  void HoldFill(std::uint32_t colour, const QRect& area = QRect());
  // The picture held so, nil when the memory or the shader copy is newer.
  const TSurface* Pending() const { return FPendingNewer ? static_cast<const TSurface*>(FPending.Get()) : nullptr; }
  UINT Pitch() const { return FPitch; }
  UINT Width() const { return FWidth; }
  UINT Height() const { return FHeight; }
  D3DFORMAT Format() const { return FFormat; }
  std::size_t Bytes() const { return FBytes; }

  IUnknown* FContainer = nullptr;  // the texture owning this level (not held)
  std::shared_ptr<TGpuImage> FGpu;  // the copy on a shader context

 private:
  UINT FWidth = 0, FHeight = 0, FPitch = 0;
  D3DFORMAT FFormat = D3DFMT_UNKNOWN;
  D3DPOOL FPool = D3DPOOL_DEFAULT;
  DWORD FUsage = 0;
  std::size_t FBytes = 0;
  struct TFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, TFree> FBits;  // zeroed by calloc: a page costs memory once it is written
  bool FLocked = false;
  // The picture's RGB conversion written into the memory (const: ReadBits resolves with it).
  void TakeConverted(const TSurface& picture) const;
  // The held fill written into the memory except over `covered` (nothing spared when empty).
  void FillOutside(const QRect& covered) const;
  ComPtr<IDirect3DSurface9> FPending;
  mutable bool FPendingNewer = false;
  std::uint32_t FFill = 0;
  QRect FFillArea;  // where the held fill lies, inside the surface
  mutable bool FFillNewer = false;
  std::atomic<std::uint64_t> FChanges{0};  // one more for every hand-out of the memory for writing
  mutable std::mutex FCoveredLock;
  mutable QRect FCovered;
  mutable std::uint64_t FCoveredAt = ~std::uint64_t(0);  // FChanges when FCovered was found
  mutable std::uint32_t FCoveredBackground = 0;
};

class TTexture final : public TComObject<TBCUnknown, IDirect3DTexture9> {
 public:
  HRESULT Allocate(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;
  TSurface* Level0() const { return FLevel; }
  ~TTexture() override;

 private:
  TSurface* FLevel = nullptr;  // holds a reference
};

// What both devices have: a lost mark the tests can set.
struct TLosableDevice {
  virtual ~TLosableDevice() = default;
  std::atomic<bool> FLost{false};
};

inline TSurface* SurfaceOf(IDirect3DSurface9* s) { return static_cast<TSurface*>(s); }
inline TTexture* TextureOf(IDirect3DTexture9* t) { return static_cast<TTexture*>(t); }

}  // namespace d3d9impl
