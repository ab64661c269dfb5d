#pragma once
// Rows of YUV pictures as 32-bit RGB (B, G, R, A bytes, alpha 255): BT.601 studio range with 13
// fractional bits, the surfaces' exact conversion. The 4:2:0 rows go eight pixels at a time where
// the processor runs AVX2, with the same sums, so every path gives the same bytes.
#include <cstdint>

namespace d3d9impl {

std::uint32_t YuvToRgb(int Y, int U, int V);

// Pixels [x0, x0 + n) of a 4:2:0 row into out[0, n): the luma row and the chroma rows that serve
// it (one U and one V for two pixels, pixel x takes u[x / 2]).
void PlanarRowToRgb(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x0, int n,
                    std::uint32_t* out);
// The same with U and V interleaved in one chroma row, as NV12 keeps them.
void InterleavedRowToRgb(const std::uint8_t* y, const std::uint8_t* uv, int x0, int n, std::uint32_t* out);

}  // namespace d3d9impl
