#pragma once
// The row blenders of the overlay drawing: one overall alpha, or a mask byte for every byte.
// The plain members use the formula on every byte; the MMX and SSE2 members step 8 and 16
// bytes, and the mask blenders skip groups of four transparent bytes and copy groups of four
// opaque ones.
#include <cstdint>

// d := (alpha * s + (255 - alpha) * d) >> 8 for count bytes.
void BlendRowPlain(const std::uint8_t* s, std::uint8_t* d, int count, int alpha);
void BlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, int alpha);
void BlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, int alpha);

// d := (m * s + (255 - m) * d) >> 8, m the mask byte.
void MaskBlendRowPlain(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask);
void MaskBlendRowMmx(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask);
void MaskBlendRowSse2(const std::uint8_t* s, std::uint8_t* d, int count, const std::uint8_t* mask);
