#pragma once
// The memory device's blend stages for a picture drawn over its target, the target's fourth byte
// kept: premultiplied colour over what the picture's alpha byte (its transparency) lets through,
// or the colour added at its alpha times the texture factor's.
#include <algorithm>
#include <cstdint>

namespace d3d9impl {

enum class TPictureBlend { Premultiplied, AddAtFactor };

// The texel that changes no pixel in either blend: no colour, fully transparent.
inline constexpr std::uint32_t kClearTexel = 0xFF000000u;

// One colour channel d of the target under the picture's colour c and alpha byte a.
inline std::uint8_t BlendChannel(int d, int c, int a, TPictureBlend mode, int factor) {
  return std::uint8_t(mode == TPictureBlend::Premultiplied ? std::min(255, d * a / 255 + c)
                                                           : std::min(255, d + c * (a * factor / 255) / 255));
}

// n picture pixels (B, G, R, A bytes) over n target pixels, BlendChannel on each colour channel:
// four pixels at a time in 16-bit lanes where the processor has them, with the same truncating
// divisions, so every path gives the same bytes.
void BlendPictureRow(std::uint8_t* target, const std::uint8_t* picture, int n, TPictureBlend mode, int factor);

}  // namespace d3d9impl
