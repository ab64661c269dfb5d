#include "video/picture/YV12Image.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

void* AllocAlignedMemEx(std::size_t size, std::size_t align) {
  if (align > 255) return nullptr;  // the distance must fit the byte in front
  auto* heap = static_cast<std::uint8_t*>(std::malloc(size + 10 + (align ? align : 1)));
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

void FreeAlignedMem(void* block) {
  if (!block) return;
  auto* p = static_cast<std::uint8_t*>(block);
  std::free(p - p[-1]);
}

namespace {

std::int32_t checkedProduct(std::int64_t a, std::int64_t b) {
  const std::int64_t p = a * b;
  if (a < 0 || b < 0 || p > INT32_MAX) throw std::overflow_error("picture size");
  return std::int32_t(p);
}

std::uint8_t* filledBlock(std::size_t size, int value) {
  auto* p = static_cast<std::uint8_t*>(AllocAlignedMem(size));
  if (!p) throw std::bad_alloc();
  std::memset(p, value, size);
  return p;
}

}  // namespace

PYV12Image CreateYV12Image(std::int32_t width, std::int32_t height, std::int32_t extraW, std::int32_t extraH) {
  const std::int32_t planeSize = checkedProduct(std::int64_t(width) + extraW, std::int64_t(height) + extraH + 5);
  auto* image = new TYV12Image;
  image->Width = width;
  image->Height = height;
  try {
    image->Real_Y = image->y_plain = filledBlock(size_t(planeSize), 0);
    image->Real_U = image->u_plain = filledBlock(size_t(planeSize / 4), 128);
    image->Real_V = image->v_plain = filledBlock(size_t(planeSize / 4), 128);
  } catch (...) {
    FreeYV12Image(image);
    throw;
  }
  return image;
}

void FreeYV12Image(PYV12Image& image) {
  if (!image) return;
  for (std::uint8_t* p : {image->Real_Y, image->Real_U, image->Real_V, image->YMask, image->UVMask, image->OldYMask,
                          image->OldUVMask})
    FreeAlignedMem(p);
  delete image;
  image = nullptr;
}

void AssignYV12Image(const TYV12Image* src, TYV12Image* dst) {
  if (!src || !dst) return;
  const std::uint8_t alpha = dst->OldAlpha;
  *dst = *src;
  dst->OldAlpha = alpha;
}
