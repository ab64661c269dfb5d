/*
 * Keeps the pixels of surfaces and of one-level textures in ordinary memory and converts them to
 * 32-bit RGB on demand. The newest picture of a surface may be in that memory, in its shader copy,
 * in a held fill colour or in a held YUV picture. ReadBits settles this by bringing whatever is
 * newer into the memory, so code that needs real pixels goes through it or through Bits. A change
 * counter, raised whenever the memory is handed out for writing, tells Covered when its remembered
 * rectangle is stale. Large conversions are split into bands of rows over a small thread pool.
 */
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <functional>
#include <latch>
#include "platform/gfx/Direct3D9Impl.h"
#include "platform/gfx/ShaderContext.h"
#include "platform/gfx/YuvRows.h"

namespace d3d9impl {

namespace {

// A pitch is rounded up to a multiple of this: 100 pixels of 4 bytes need 400 bytes and get a
// pitch of 448.
constexpr UINT kPitchAlignment = 64;
constexpr UINT kMaxSide = 16384;

const D3DFORMAT kYV12 = D3DFourCC('Y', 'V', '1', '2'), kNV12 = D3DFourCC('N', 'V', '1', '2'),
                kIYUV = D3DFourCC('I', 'Y', 'U', 'V'), kYUY2 = D3DFourCC('Y', 'U', 'Y', '2'),
                kUYVY = D3DFourCC('U', 'Y', 'V', 'Y'), kYVYU = D3DFourCC('Y', 'V', 'Y', 'U');

}  // namespace

// Rows of different bands run at the same time and in no fixed order, so rows(y) may write only
// what belongs to its own y.
void InRowBands(int first, int end, std::size_t pixels, const std::function<void(int)>& rows, std::size_t minPixels) {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
    // Idle threads are kept rather than expiring, so the next picture does not pay for starting
    // them again.
    p->setExpiryTimeout(-1);
    return p;
  }();
  // With 1 to 7 pool threads a large picture gets 2 to 8 bands, but no more than it has rows. An
  // empty range ends in the plain loop, which then does nothing.
  const int bands = pixels >= minPixels ? std::min(pool->maxThreadCount() + 1, end - first) : 1;
  if (bands <= 1) {
    for (int y = first; y < end; ++y) rows(y);
    return;
  }
  std::latch done(bands - 1);
  // Rounded up so that the bands reach the end: 10 rows in 4 bands give 3, 3, 3 and 1. With 9 rows
  // in 8 bands the later ones are empty, yet they still count the latch down.
  const int per = (end - first + bands - 1) / bands;
  for (int b = 0; b < bands - 1; ++b) {
    const int from = first + b * per, to = std::min(end, from + per);
    pool->start([&, from, to] {
      for (int y = from; y < to; ++y) rows(y);
      done.count_down();
    });
  }
  for (int y = first + (bands - 1) * per; y < end; ++y) rows(y);
  // The pooled bands use rows and the latch by reference, so this call must not return before the
  // last of them has finished.
  done.wait();
}

int FormatBytes(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: return 2;
    default: break;
  }
  if (IsPackedYUV(f)) return 2;
  if (IsPlanar(f)) return 1;
  return 0;
}

bool IsPlanar(D3DFORMAT f) { return f == kYV12 || f == kNV12 || f == kIYUV; }
bool IsPackedYUV(D3DFORMAT f) { return f == kYUY2 || f == kUYVY || f == kYVYU; }
bool IsYUV(D3DFORMAT f) { return IsPlanar(f) || IsPackedYUV(f); }

TSurface::~TSurface() {
  if (!FGpu) return;
  // The shader copy is shared and can outlive the surface, so its way back is cut first. The
  // context may already be gone, in which case there is nothing to drop it from.
  FGpu->Owner = nullptr;
  if (auto context = FGpu->Context.lock()) context->Drop(*FGpu);
}

// Const for callers, though it may rewrite the memory and clear the marks. A held fill and a held
// picture are never both waiting, because HoldPending and HoldFill each clear the other's mark.
const std::uint8_t* TSurface::ReadBits() const {
  if (FGpu && FGpu->GpuNewer)
    if (auto context = FGpu->Context.lock()) {
      context->Download(const_cast<TSurface*>(this));
      FFillNewer = false;
    }
  if (FFillNewer) {
    FFillNewer = false;
    FillOutside(QRect());
  }
  if (FPendingNewer) {
    FPendingNewer = false;
    TakeConverted(*static_cast<const TSurface*>(FPending.Get()));
  }
  return FBits.get();
}

// Writes four bytes per pixel without clipping, so this surface must have a 32-bit format and the
// picture must be at least as large.
void TSurface::TakeConverted(const TSurface& picture) const {
  picture.ConvertInto(QRect(0, 0, int(FWidth), int(FHeight)), FBits.get(), FPitch);
}

void TSurface::HoldPending(TSurface& picture) {
  TSurface* held = static_cast<TSurface*>(FPending.Get());
  // The earlier copy is reused while format and size stay the same, so a running video allocates
  // once. Equal format and size also mean equal pitch and byte count, which the plain memcpy below
  // relies on.
  if (!held || held->Format() != picture.Format() || held->Width() != picture.Width() ||
      held->Height() != picture.Height()) {
    auto made = MakeComObject<IDirect3DSurface9, TSurface>();
    if (!made || FAILED(SurfaceOf(made.Get())->Allocate(picture.Width(), picture.Height(), picture.Format(), FPool, 0))) {
      FPending.Reset();
      FPendingNewer = false;
      // No room for the copy: the picture is converted now.
      Bits();  // the memory becomes the newest copy
      TakeConverted(picture);
      return;
    }
    FPending = std::move(made);
    held = SurfaceOf(FPending.Get());
  }
  std::memcpy(held->RawBits(), picture.ReadBits(), picture.Bytes());
  ++FChanges;
  FPendingNewer = true;
  FFillNewer = false;  // the picture covers the whole surface
  // A held picture counts as newer memory. If the shader copy stayed marked as newer, ReadBits
  // would download the old picture.
  if (FGpu) FGpu->MemoryNewer = true, FGpu->GpuNewer = false;
}

void TSurface::HoldFill(std::uint32_t colour, const QRect& area) {
  const QRect whole(0, 0, int(FWidth), int(FHeight));
  // A null rectangle means the whole surface, while one that lies wholly outside it fills nothing.
  // A whole fill skips ReadBits, since nothing of the old picture survives it.
  const QRect a = area.isNull() ? whole : area.intersected(whole);
  if (a.isEmpty()) return;
  // Outside a part the memory keeps what it shows: what still waits is written first.
  if (a != whole) ReadBits();
  ++FChanges;
  FPendingNewer = false;
  FFill = colour;
  FFillArea = a;
  FFillNewer = true;
  if (FGpu) FGpu->MemoryNewer = true, FGpu->GpuNewer = false;
}

// Works in 32-bit pixels, so the fill suits four-byte formats only. QRect's right and bottom are
// inclusive, hence the + 1: a fill of columns 0 to 9 with 3 to 5 covered writes 0 to 2 and 6 to 9.
void TSurface::FillOutside(const QRect& covered) const {
  const QRect& a = FFillArea;
  const QRect c = covered.intersected(a);
  for (int y = a.top(); y <= a.bottom(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(FBits.get() + std::size_t(y) * FPitch);
    if (c.isEmpty() || y < c.top() || y > c.bottom()) {
      std::fill(row + a.left(), row + a.right() + 1, FFill);
    } else {
      std::fill(row + a.left(), row + c.left(), FFill);
      std::fill(row + c.right() + 1, row + a.right() + 1, FFill);
    }
  }
}

std::uint8_t* TSurface::BitsCovering(const QRect& covered) {
  if (FFillNewer && !(FGpu && FGpu->GpuNewer)) {
    // Cleared before Bits is called, or ReadBits would fill the covered part as well. When the
    // shader copy is newer the fill is left alone, as the download replaces it.
    FFillNewer = false;
    FillOutside(covered);
  }
  return Bits();
}

std::uint8_t* TSurface::Bits() {
  // The caller may change just a few pixels, so the rest must be up to date before the memory is
  // handed out.
  ReadBits();
  ++FChanges;
  if (FGpu) FGpu->MemoryNewer = true;
  return FBits.get();
}

namespace {

// Whether all n pixels are `colour`: blocks of them compared without a branch per pixel.
bool allOf(const std::uint32_t* p, int n, std::uint32_t colour) {
  constexpr int kBlock = 16;
  int x = 0;
  for (; x + kBlock <= n; x += kBlock) {
    std::uint32_t differ = 0;
    for (int k = 0; k < kBlock; ++k) differ |= p[x + k] ^ colour;
    if (differ) return false;
  }
  for (; x < n; ++x)
    if (p[x] != colour) return false;
  return true;
}

}  // namespace

QRect TSurface::Covered(std::uint32_t background) const {
  if (FormatBytes(FFormat) != 4) return QRect(0, 0, int(FWidth), int(FHeight));
  const std::uint8_t* bits = ReadBits();
  std::lock_guard<std::mutex> l(FCoveredLock);
  // Taken after ReadBits, because a download may take the memory through RawBits and raise the
  // counter. The rectangle is remembered for one background at a time.
  const std::uint64_t now = FChanges;
  if (FCoveredAt == now && FCoveredBackground == background) return FCovered;
  const int w = int(FWidth), h = int(FHeight);
  auto row = [&](int y) { return reinterpret_cast<const std::uint32_t*>(bits + std::size_t(y) * FPitch); };
  // The box starts inside out, so the first row scanned sets both sides. If that row has ink from
  // column 40 to 60, later rows are searched only left of 40 and right of 60. A surface that is
  // all background leaves top at h and gives a null rectangle.
  int top = 0, bottom = h - 1, left = w, right = -1;
  while (top < h && allOf(row(top), w, background)) ++top;
  while (bottom > top && allOf(row(bottom), w, background)) --bottom;
  // Between the first and the last row, only what lies outside the box so far can widen it.
  for (int y = top; y <= bottom && top < h; ++y) {
    const std::uint32_t* p = row(y);
    for (int x = 0; x < left; ++x)
      if (p[x] != background) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (p[x] != background) {
        right = x;
        break;
      }
  }
  FCovered = top < h ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
  FCoveredAt = now;
  FCoveredBackground = background;
  return FCovered;
}

HRESULT TSurface::Allocate(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage) {
  const int bpp = FormatBytes(format);
  if (!bpp || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return E_INVALIDARG;
  // Two neighbouring pixels share their chroma in the YUV formats, and in the planar ones two rows
  // do as well, so odd sizes are refused.
  if ((IsPlanar(format) || IsPackedYUV(format)) && (width % 2 || (IsPlanar(format) && height % 2))) return E_INVALIDARG;
  FPitch = UINT((std::size_t(width) * bpp + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment);
  // Planar formats add half the luma size for chroma: NV12 at 1920 x 1080 has a pitch of 1920 and
  // takes 3,110,400 bytes. For the others the factor 2 / 2 changes nothing.
  FBytes = std::size_t(FPitch) * height * (IsPlanar(format) ? 3 : 2) / 2;
  FBits.reset(static_cast<std::uint8_t*>(std::calloc(FBytes, 1)));
  if (!FBits) return E_OUTOFMEMORY;
  ++FChanges;
  FWidth = width, FHeight = height, FFormat = format, FPool = pool, FUsage = usage;
  return S_OK;
}

HRESULT TSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = {FFormat, FPool, FWidth, FHeight, FUsage};
  return S_OK;
}

HRESULT TSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  // Only the whole surface can be locked, and by one holder at a time, even for reading.
  if (!pLockedRect || pRect || FLocked) return D3DERR_INVALIDCALL;
  FLocked = true;
  pLockedRect->Pitch = INT(FPitch);
  // A read-only lock leaves the shader copy valid, while a writing one goes through Bits and marks
  // it as outdated.
  pLockedRect->pBits = Flags & D3DLOCK_READONLY ? const_cast<std::uint8_t*>(ReadBits()) : Bits();
  return S_OK;
}

HRESULT TSurface::UnlockRect() {
  if (!FLocked) return D3DERR_INVALIDCALL;
  FLocked = false;
  // Bits already counted once at the lock, but a rectangle found by Covered while the lock was
  // open must become stale too.
  ++FChanges;  // what was written through the lock
  return S_OK;
}

HRESULT TSurface::GetContainer(REFIID riid, void** ppContainer) {
  if (!ppContainer) return E_POINTER;
  *ppContainer = nullptr;
  // A surface made on its own, or one whose texture is gone, has no container.
  if (!FContainer) return E_NOINTERFACE;
  return FContainer->QueryInterface(riid, ppContainer);
}

QImage TSurface::ToImage(const QRect& wanted) const {
  const QRect r = wanted.intersected(QRect(0, 0, int(FWidth), int(FHeight)));
  QImage out(r.size(), QImage::Format_ARGB32);
  if (!r.isEmpty()) ConvertInto(r, out.bits(), std::size_t(out.bytesPerLine()));
  return out;
}

// The rectangle is not clipped here, so it must lie inside the surface; ToImage clips before
// calling.
void TSurface::ConvertInto(const QRect& r, std::uint8_t* out, std::size_t outPitch) const {
  // Done once before the bands start, so that the threads only read the memory and none of them
  // triggers a download or a fill.
  const std::uint8_t* base = ReadBits();
  const std::size_t lumaBytes = std::size_t(FPitch) * FHeight;
  const int x0 = r.left(), n = r.width();
  // The format is chosen once per row and each row converted in one tight loop, in bands of rows
  // on a few threads for a large picture: a 4K picture is converted for every picture shown.
  InRowBands(r.top(), r.bottom() + 1, std::size_t(n) * std::size_t(r.height()), [&](int y) {
    auto* d = reinterpret_cast<std::uint32_t*>(out + std::size_t(y - r.top()) * outPitch);
    const std::uint8_t* row = base + std::size_t(y) * FPitch;
    switch (FFormat) {
      case D3DFMT_A8R8G8B8: std::memcpy(d, row + 4 * x0, std::size_t(n) * 4); break;
      case D3DFMT_X8R8G8B8:
        std::memcpy(d, row + 4 * x0, std::size_t(n) * 4);
        for (int i = 0; i < n; ++i) d[i] |= 0xFF000000u;
        break;
      case D3DFMT_R8G8B8:
        for (int i = 0, x = x0; i < n; ++i, ++x) d[i] = 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        break;
      case D3DFMT_R5G6B5:
        for (int i = 0, x = x0; i < n; ++i, ++x) {
          const int w = row[2 * x] | row[2 * x + 1] << 8;
          // The low bits stay zero, so white 0xFFFF becomes 0xFFF8FCF8.
          d[i] = 0xFF000000u | ((w >> 8) & 0xF8) << 16 | ((w >> 3) & 0xFC) << 8 | ((w << 3) & 0xF8);
        }
        break;
      case D3DFMT_X1R5G5B5:
        for (int i = 0, x = x0; i < n; ++i, ++x) {
          const int w = row[2 * x] | row[2 * x + 1] << 8;
          d[i] = 0xFF000000u | ((w >> 7) & 0xF8) << 16 | ((w >> 2) & 0xF8) << 8 | ((w << 3) & 0xF8);
        }
        break;
      default:
        if (IsPackedYUV(FFormat)) {
          const bool uyvy = FFormat == kUYVY, yvyu = FFormat == kYVYU;
          for (int i = 0, x = x0; i < n; ++i, ++x) {
            // Four bytes hold two pixels. Pixel 5 lies in the group at byte 8, and its luma is
            // byte 10 in YUY2 and byte 11 in UYVY. Working from x rather than i keeps this right
            // when the rectangle starts at an odd column.
            const std::uint8_t* g = row + 4 * (x / 2);
            const int Y = uyvy ? g[1 + 2 * (x & 1)] : g[2 * (x & 1)];
            const int c0 = uyvy ? g[0] : g[1], c1 = uyvy ? g[2] : g[3];
            d[i] = yvyu ? YuvToRgb(Y, c1, c0) : YuvToRgb(Y, c0, c1);
          }
        } else if (FFormat == kNV12) {
          InterleavedRowToRgb(row, base + lumaBytes + std::size_t(y / 2) * FPitch, x0, n, d);
        } else {
          // Each chroma plane has half the pitch and half the rows. At 64 x 48 the luma takes 3072
          // bytes and a chroma plane 768, so row 5 reads chroma row 2 at bytes 3136 and 3904. YV12
          // stores its two planes in the opposite order to IYUV, hence the swap below.
          const std::size_t cp = FPitch / 2, plane = cp * (FHeight / 2);
          const std::uint8_t* first = base + lumaBytes + std::size_t(y / 2) * cp;
          const std::uint8_t* second = first + plane;
          PlanarRowToRgb(row, FFormat == kYV12 ? second : first, FFormat == kYV12 ? first : second, x0, n, d);
        }
        break;
    }
  });
}

HRESULT TTexture::Allocate(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage) {
  auto level = MakeComObject<IDirect3DSurface9, TSurface>();
  if (!level) return E_OUTOFMEMORY;
  const HRESULT hr = SurfaceOf(level.Get())->Allocate(width, height, format, pool, usage);
  if (FAILED(hr)) return hr;
  // The texture takes over the reference. The pointer back is not counted, since two counted ones
  // would keep both objects alive for good.
  FLevel = SurfaceOf(level.Detach());
  FLevel->FContainer = static_cast<IDirect3DTexture9*>(this);
  return S_OK;
}

TTexture::~TTexture() {
  if (FLevel) {
    // A caller may still hold the level from GetSurfaceLevel, and its GetContainer must not reach
    // a destroyed texture.
    FLevel->FContainer = nullptr;
    FLevel->Release();
  }
}

HRESULT TTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  return Level == 0 && FLevel ? FLevel->GetDesc(pDesc) : D3DERR_INVALIDCALL;
}

HRESULT TTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  if (!ppSurfaceLevel || Level != 0 || !FLevel) return D3DERR_INVALIDCALL;
  *ppSurfaceLevel = FLevel;
  // This reference belongs to the caller and keeps the surface alive, but not the texture.
  FLevel->AddRef();
  return S_OK;
}

HRESULT TTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  return Level == 0 && FLevel ? FLevel->LockRect(pLockedRect, pRect, Flags) : D3DERR_INVALIDCALL;
}

HRESULT TTexture::UnlockRect(UINT Level) { return Level == 0 && FLevel ? FLevel->UnlockRect() : D3DERR_INVALIDCALL; }

}  // namespace d3d9impl
