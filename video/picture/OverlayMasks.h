#pragma once
// Opacity masks of overlay pictures, made from 32-bit bitmaps by a key colour or by their fourth
// byte, and the alpha preparations of the renderer-side caption and message bitmaps. A mask is a
// byte plane laid out like the plane it belongs to: 0 transparent, 255 opaque.
#include <cstdint>

class TFastDIB;

// Each returns the mask; a nil mask is first made as a block of width x (height + 10) bytes
// of 255. Size products beyond 32 bits throw std::overflow_error.
// key -1: the low 24 bits of the bitmap's first pixel. 0 where a pixel's low 24 bits are the key.
std::uint8_t* MakeMaskFromDIB(std::uint8_t* mask, const TFastDIB& bitmap, std::int64_t key);
// 255 minus each pixel's fourth byte.
std::uint8_t* MakeMaskFromDIBAlpha(std::uint8_t* mask, const TFastDIB& bitmap);
// Bottom-up bitmaps with rows of exactly width pixels: the key is the first pixel in memory, the
// mask comes out top-down.
std::uint8_t* MakeMaskFromBits32(std::uint8_t* mask, const std::uint8_t* bits, int width, int height);
std::uint8_t* MakeMaskFromBits24(std::uint8_t* mask, const std::uint8_t* bits, int width, int height);
std::uint8_t* MakeMaskFromBits16(std::uint8_t* mask, const std::uint8_t* bits, int width, int height);
// The chroma mask: the mean of each 2x2 luma group. A nil yMask leaves it all 255; smooth also
// smooths the luma mask over a 3x3 window.
std::uint8_t* MakeUVMask(std::uint8_t* uvMask, std::uint8_t* yMask, int width, int height, bool smooth);
// Each inner byte of rows 1 to height - 3 becomes the mean of its 3x3 window, in place.
void SmoothMask3x3(std::uint8_t* mask, int width, int height);

// Soft horizontal edges: text rises towards alpha and the key colour falls towards 0.
void SetDIBAlphaSoftEdge(TFastDIB& bitmap, int alpha);
// The key colour becomes black with fourth byte 255; other pixels get 255 - alpha.
void SetDIBAlphaByKeyColor(TFastDIB& bitmap, int alpha);
// Fourth bytes t become 255 - ((255 - t) * factor >> 8); factor 255 and above changes nothing.
void ScaleDIBOpacity(TFastDIB& bitmap, int factor);
// Fourth bytes t become (255 - t) * factor >> 8.
void InvertScaleDIBAlpha(TFastDIB& bitmap, int factor);
