#pragma once
// Clipping into sample formats, packed 24-bit samples and the alignment test of the SIMD paths.
#include <cstdint>

inline std::int32_t Int24ToInteger(std::int32_t packed) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(packed) << 8) >> 8;
}
inline void IntegerToInt24(std::int32_t value, std::uint8_t* dest) {
  dest[0] = std::uint8_t(value);
  dest[1] = std::uint8_t(value >> 8);
  dest[2] = std::uint8_t(value >> 16);
}

inline std::int8_t ClipShortInt(std::int32_t v) { return std::int8_t(v < -128 ? -128 : v > 127 ? 127 : v); }
inline std::int16_t ClipSmallInt(std::int32_t v) { return std::int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
inline std::int32_t ClipInt24(std::int32_t v) { return v < -8388608 ? -8388608 : v > 8388607 ? 8388607 : v; }
// The lowest value is -2147483647, not -2147483648.
inline std::int32_t ClipInteger(std::int64_t v) {
  return std::int32_t(v < -2147483647LL ? -2147483647LL : v > 2147483647LL ? 2147483647LL : v);
}
// NaN clips to 0, so a broken value never reaches an integer conversion.
inline float ClipFloat(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : (v == v ? v : 0.0f); }
inline std::int32_t ClipWord(std::int32_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }
inline bool IsAligned16(const void* p) { return p && (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }
