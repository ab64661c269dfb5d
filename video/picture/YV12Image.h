#pragma once
// The planar 4:2:0 picture of the video side and the aligned blocks its planes live in.
#include <QString>
#include <cstddef>
#include <cstdint>

struct TYV12Image {
  std::uint8_t* y_plain = nullptr;  // working planes (may move inside the allocations)
  std::uint8_t* u_plain = nullptr;
  std::uint8_t* v_plain = nullptr;
  std::int32_t Width = 0;  // luma width, also the luma row stride
  std::int32_t Height = 0;
  std::uint8_t* YMask = nullptr;
  std::uint8_t* UVMask = nullptr;
  std::uint8_t* OldYMask = nullptr;
  std::uint8_t* OldUVMask = nullptr;
  std::uint8_t OldAlpha = 0;
  std::uint8_t* Real_Y = nullptr;  // what is freed
  std::uint8_t* Real_U = nullptr;
  std::uint8_t* Real_V = nullptr;
  QString FileName;
  std::int32_t realwidth = 0;
};
using PYV12Image = TYV12Image*;

// A block aligned to align (a power of two; 0: none), with 10 spare bytes behind it; the byte
// in front of it holds its distance from the heap block. nullptr when the heap gives nothing.
void* AllocAlignedMemEx(std::size_t size, std::size_t align);
inline void* AllocAlignedMem(std::size_t size) { return AllocAlignedMemEx(size, 128); }
void FreeAlignedMem(void* block);
// An aligned block of size bytes, each set to value; throws std::bad_alloc when there is none.
std::uint8_t* AllocFilledBlock(std::size_t size, int value);
// a x b as a picture or mask size: negative or beyond 32 bits throws std::overflow_error.
std::int32_t CheckedPictureProduct(std::int64_t a, std::int64_t b);

// A black picture (luma 0, chroma 128) of width x height with planes for the extras as well.
// Sizes that overflow throw std::overflow_error.
PYV12Image CreateYV12Image(std::int32_t width, std::int32_t height, std::int32_t extraW, std::int32_t extraH);
// The same, its chroma grey only over the bytes [greyFrom, greyFrom + greyBytes) of each chroma
// plane and zero past them: the zeroed rest takes no memory until it is written.
PYV12Image CreateYV12Image(std::int32_t width, std::int32_t height, std::int32_t extraW, std::int32_t extraH,
                           std::size_t greyFrom, std::size_t greyBytes);
void FreeYV12Image(PYV12Image& image);
// The record's fields, not the pixels; OldAlpha stays.
void AssignYV12Image(const TYV12Image* src, TYV12Image* dst);

// Plane copies and swaps between pictures of the same size (otherwise nothing happens).
void CopyYV12Planes(const TYV12Image* src, TYV12Image* dst, bool copyY, bool copyU, bool copyV);
// Exchanges the working plane pointers; each record still frees the blocks it allocated.
void SwapYV12Planes(TYV12Image* a, TYV12Image* b, bool swapY, bool swapU, bool swapV);
// After a 3x3 filter wrote dst from src: copies back the borders the filter leaves unwritten.
void RestoreFilterBorders(const TYV12Image* src, TYV12Image* dst, bool doY, bool doU, bool doV, int visibleWidth);
