#pragma once
// Recolouring of 32-bit B, G, R, X pixels, as the skin colour themes apply it: channel offsets,
// or a hue rotation with a saturation factor through Y, U and V.
#include <cstdint>

// Adds the offsets to every pixel's red, green and blue, limited to 0..255; byteCount / 4 pixels.
void AdjustRGB32Balance(std::uint8_t* bits, int byteCount, int red, int green, int blue);
// Rotates hues by hue degrees and scales saturation by sat / 64. Nothing changes for hue 0 with
// sat 64, or for hue above 180; a hue below -180 counts as -180.
void AdjustHueSaturationRGB32(std::uint8_t* bits, int width, int height, int sat, int hue);
// The degree tables of the rotation: sine and cosine in 128ths for -180..180 degrees.
int HueSin128(int degrees);
int HueCos128(int degrees);
