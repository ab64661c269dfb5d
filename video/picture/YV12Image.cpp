/*
 * Allocates, frees, copies and patches planar pictures whose planes are aligned heap blocks. Each
 * block carries its own distance from the heap address in the byte before it, which is how the
 * free routine finds that address again. A picture keeps two sets of plane pointers: the working
 * ones may be exchanged between pictures, while the owning ones stay put and are what gets freed.
 * The plane operations assume rows without padding, so the luma width doubles as the stride.
 */
#include "video/picture/YV12Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {
// The offset is between 1 and align, so a byte for it exists in front even when the heap address
// is already aligned. With align 128 and an address 16 past a boundary, the block starts 112 bytes
// further on and 112 is stored; an aligned address gives 128.
std::uint8_t* allocAligned(std::size_t size, std::size_t align, bool zeroed) {
  if (align > 255) return nullptr;  // the distance must fit the byte in front
  const std::size_t total = size + 10 + (align ? align : 1);
  // A zeroed block comes from calloc: a large one is fresh pages that take memory only once written.
  auto* heap = static_cast<std::uint8_t*>(zeroed ? std::calloc(total, 1) : std::malloc(total));
  if (!heap) return nullptr;
  std::size_t offset = 1;
  if (align) {
    const auto address = reinterpret_cast<std::uintptr_t>(heap);
    offset = align - (address & (align - 1));  // an aligned heap address moves up a whole step
  }
  std::uint8_t* block = heap + offset;
  block[-1] = std::uint8_t(offset);
  return block;
}
}  // namespace

void* AllocAlignedMemEx(std::size_t size, std::size_t align) { return allocAligned(size, align, false); }

// Takes blocks from the aligned allocators here; a write to the byte in front of a block would
// make this free a wrong address.
void FreeAlignedMem(void* block) {
  if (!block) return;
  auto* p = static_cast<std::uint8_t*>(block);
  std::free(p - p[-1]);
}

std::int32_t CheckedPictureProduct(std::int64_t a, std::int64_t b) {
  const std::int64_t p = a * b;
  // Testing the signs separately catches two negative factors, whose product would look valid.
  // 70000 x 70000 is 4900000000, beyond INT32_MAX, and throws.
  if (a < 0 || b < 0 || p > INT32_MAX) throw std::overflow_error("picture size");
  return std::int32_t(p);
}

std::uint8_t* AllocFilledBlock(std::size_t size, int value) {
  std::uint8_t* p = allocAligned(size, 128, value == 0);
  if (!p) throw std::bad_alloc();
  if (value != 0) std::memset(p, value, size);
  return p;
}

PYV12Image CreateYV12Image(std::int32_t width, std::int32_t height, std::int32_t extraW, std::int32_t extraH) {
  return CreateYV12Image(width, height, extraW, extraH, 0, SIZE_MAX);
}

PYV12Image CreateYV12Image(std::int32_t width, std::int32_t height, std::int32_t extraW, std::int32_t extraH,
                           std::size_t greyFrom, std::size_t greyBytes) {
  // Five rows are added to the extras: 16 x 8 with extras 16 and 8 gives 32 * 21 = 672 luma bytes
  // and 168 for each chroma plane. A throw here comes before anything is allocated.
  const std::int32_t planeSize = CheckedPictureProduct(std::int64_t(width) + extraW, std::int64_t(height) + extraH + 5);
  auto* image = new TYV12Image;
  image->Width = width;
  image->Height = height;
  try {
    image->Real_Y = image->y_plain = AllocFilledBlock(size_t(planeSize), 0);
    const std::size_t chroma = std::size_t(planeSize / 4);
    const bool whole = greyFrom == 0 && greyBytes >= chroma;
    image->Real_U = image->u_plain = AllocFilledBlock(chroma, whole ? 128 : 0);
    image->Real_V = image->v_plain = AllocFilledBlock(chroma, whole ? 128 : 0);
    if (!whole && greyFrom < chroma)
      for (std::uint8_t* plane : {image->u_plain, image->v_plain})
        std::memset(plane + greyFrom, 128, std::min(greyBytes, chroma - greyFrom));
  } catch (...) {
    // Planes not yet allocated are still null and are skipped, so a half-built picture can be
    // released this way.
    FreeYV12Image(image);
    throw;
  }
  return image;
}

// The masks belong to the record too. Working pointers are not freed, since after a swap they may
// point into another picture's blocks.
void FreeYV12Image(PYV12Image& image) {
  if (!image) return;
  for (std::uint8_t* p : {image->Real_Y, image->Real_U, image->Real_V, image->YMask, image->UVMask, image->OldYMask,
                          image->OldUVMask})
    FreeAlignedMem(p);
  delete image;
  image = nullptr;
}

// Afterwards both records hold the same owning pointers, so only one of them may be given to
// FreeYV12Image.
void AssignYV12Image(const TYV12Image* src, TYV12Image* dst) {
  if (!src || !dst) return;
  const std::uint8_t alpha = dst->OldAlpha;
  *dst = *src;
  dst->OldAlpha = alpha;
}

namespace {

// A null picture counts as a different size, which spares the callers their own null checks.
bool sameSize(const TYV12Image* a, const TYV12Image* b) {
  return a && b && a->Width == b->Width && a->Height == b->Height;
}

}  // namespace

void CopyYV12Planes(const TYV12Image* src, TYV12Image* dst, bool copyY, bool copyU, bool copyV) {
  if (!sameSize(src, dst)) return;
  const std::size_t area = std::size_t(src->Width) * std::size_t(src->Height);
  if (copyY) std::memcpy(dst->y_plain, src->y_plain, area);
  if (copyU) std::memcpy(dst->u_plain, src->u_plain, area / 4);
  if (copyV) std::memcpy(dst->v_plain, src->v_plain, area / 4);
}

void SwapYV12Planes(TYV12Image* a, TYV12Image* b, bool swapY, bool swapU, bool swapV) {
  if (!sameSize(a, b)) return;
  if (swapY) std::swap(a->y_plain, b->y_plain);
  if (swapU) std::swap(a->u_plain, b->u_plain);
  if (swapV) std::swap(a->v_plain, b->v_plain);
}

void RestoreFilterBorders(const TYV12Image* src, TYV12Image* dst, bool doY, bool doU, bool doV, int visibleWidth) {
  if (!sameSize(src, dst)) return;
  const int w = src->Width, h = src->Height;
  auto row = [](const std::uint8_t* s, std::uint8_t* d, int stride, int r, int bytes) {
    std::memcpy(d + std::ptrdiff_t(r) * stride, s + std::ptrdiff_t(r) * stride, std::size_t(bytes));
  };
  if (doY) {
    row(src->y_plain, dst->y_plain, w, 0, w);
    if (h > 3) row(src->y_plain, dst->y_plain, w, h - 2, w);
    for (int r = 0; r <= h - 3; ++r)
      for (int c : {visibleWidth - 2, visibleWidth - 1})
        if (c >= 0 && c < w) dst->y_plain[std::ptrdiff_t(r) * w + c] = src->y_plain[std::ptrdiff_t(r) * w + c];
  }
  const int cw = w / 2, ch = h / 2, cut = (w - visibleWidth) / 2;
  for (auto [on, s, d] : {std::tuple{doU, src->u_plain, dst->u_plain}, std::tuple{doV, src->v_plain, dst->v_plain}}) {
    if (!on) continue;
    row(s, d, cw, 0, cw);
    if (h > 3) row(s, d, cw, ch - 1, cw);
    // The chroma column under the last visible luma pair: for width 720 and visible width 704, cut
    // is 8 and c is 360 - 1 - 8 = 351.
    const int c = cw - 1 - cut;
    if (c < 0 || c >= cw) continue;
    for (int r = 0; r <= ch - 3; ++r) d[std::ptrdiff_t(r) * cw + c] = s[std::ptrdiff_t(r) * cw + c];
  }
}
