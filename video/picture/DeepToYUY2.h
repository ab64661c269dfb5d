#pragma once
// A deep 4:2:0 picture straight into YUY2: each band rounds a strip of rows to 8 bits into a small
// window of its own and packs it while it is in the cache. Rounding the whole 4K picture into a
// work image first and packing it after moves 25 MB more through memory for every picture, on the
// thread that feeds the decoder.
#include <cstdint>
#include "foundation/bands/DeepPlanes.h"

// What ReduceDeepPlanes(from, 8-bit planes, e) and then ConvertFromYV12(those planes, ...,
// width, height, stride, dest, dstStride, csYUY2) give for planes of an even luma stride of at
// least e.Width (dstStride in pixels). False, with nothing done, where that conversion would not
// take its direct, chroma-interpolating way (an odd width or height among them).
bool ReduceDeepIntoYUY2(const TDeepPlanes& from, const TDeepExtent& e, int stride, int width, int height,
                        std::uint8_t* dest, int dstStride);
