#pragma once
// The test plug-in's sound, shared with the tests that check what reaches the player: a 440 Hz
// sine, each channel at its own level, as little-endian PCM of 16 or 24 bits.
#include <cmath>
#include <cstdint>
#include <string>

inline std::int32_t SineSample(std::int64_t frame, int channel, int rate) {
  return std::int32_t(std::lround((6000.0 + 1000.0 * channel) * std::sin(2 * M_PI * 440.0 * double(frame) / rate)));
}

// Frames [from, to) of the signal.
inline std::string SinePcm(std::int64_t from, std::int64_t to, int rate, int channels, int bits) {
  std::string out;
  out.reserve(std::size_t((to - from) * channels * (bits / 8)));
  for (std::int64_t f = from; f < to; ++f)
    for (int c = 0; c < channels; ++c) {
      const std::int32_t v = SineSample(f, c, rate) * (bits == 24 ? 256 : 1);
      for (int b = 0; b < bits / 8; ++b) out += char((v >> (8 * b)) & 0xFF);
    }
  return out;
}
