#pragma once
// Reading and writing the samples of every format the DSP components take: 8-bit (byte − 128),
// 16-bit, packed 24-bit, 32-bit integer and 32-bit float, interleaved.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include "audio/dsp/DspUtils.h"

inline bool DspSupportedBits(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The integer value as stored (8-bit as byte − 128).
inline std::int64_t DspReadInt(const std::uint8_t* p, int bits) {
  switch (bits) {
    case 8: return int(p[0]) - 128;
    case 16: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 24: return Int24ToInteger(std::int32_t(p[0] | p[1] << 8 | p[2] << 16));
    default: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Stores the integer clipped to the format (32-bit to ±2147483647).
inline void DspWriteInt(std::uint8_t* p, int bits, std::int64_t v) {
  const auto narrow = std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  switch (bits) {
    case 8: p[0] = std::uint8_t(ClipShortInt(narrow) + 128); break;
    case 16: {
      const std::int16_t s = ClipSmallInt(narrow);
      std::memcpy(p, &s, 2);
      break;
    }
    case 24: IntegerToInt24(ClipInt24(narrow), p); break;
    default: {
      const std::int32_t s = ClipInteger(v);
      std::memcpy(p, &s, 4);
    }
  }
}

// The value the filters work on: the integer (32-bit integer divided by 32768) or the float.
inline double DspWorkingValue(const std::uint8_t* p, int bits, bool isFloat) {
  if (bits == 32 && isFloat) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  const std::int64_t v = DspReadInt(p, bits);
  return bits == 32 ? double(v) / 32768.0 : double(v);
}

// A working value back: rounded and clipped for integers (32-bit multiplied by 32768 again),
// floats as they are.
inline void DspStoreWorking(std::uint8_t* p, int bits, bool isFloat, double y) {
  if (bits == 32 && isFloat) {
    const float v = float(y);
    std::memcpy(p, &v, 4);
    return;
  }
  if (bits == 32) {
    const double clamped = std::clamp(y, -9.0e15, 9.0e15);  // no undefined conversion for any value
    DspWriteInt(p, 32, (y == y ? Round(clamped) : 0) * 32768);
    return;
  }
  // Clamping to the format before rounding gives what rounding and then clipping gives.
  const double hi = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : 8388607.0;
  const auto r = std::int32_t(Round(y == y ? std::clamp(y, -hi - 1, hi) : 0.0));
  switch (bits) {
    case 8: p[0] = std::uint8_t(r + 128); break;
    case 16: {
      const auto s = std::int16_t(r);
      std::memcpy(p, &s, 2);
      break;
    }
    default: IntegerToInt24(r, p);
  }
}

// A sample as 16 bits and back: 8-bit shifted up, 24- and 32-bit integers shifted down, floats
// scaled by 32768 (clipped).
inline std::int16_t Sample16(const std::uint8_t* p, int bits, bool isFloat) {
  if (bits == 32 && isFloat) {
    const double v = std::clamp(DspWorkingValue(p, 32, true) * 32768.0, -32768.0, 32767.0);
    return std::int16_t(v == v ? Round(v) : 0);
  }
  const std::int64_t v = DspReadInt(p, bits);
  switch (bits) {
    case 8: return std::int16_t(v * 256);
    case 16: return std::int16_t(v);
    case 24: return std::int16_t(v >> 8);
    default: return std::int16_t(v >> 16);
  }
}

inline void StoreSample16(std::uint8_t* p, int bits, bool isFloat, std::int16_t v) {
  if (bits == 32 && isFloat) {
    DspStoreWorking(p, 32, true, v / 32768.0);
    return;
  }
  switch (bits) {
    case 8: DspWriteInt(p, 8, v >> 8); break;
    case 16: DspWriteInt(p, 16, v); break;
    case 24: DspWriteInt(p, 24, std::int64_t(v) * 256); break;
    default: DspWriteInt(p, 32, std::int64_t(v) * 65536);
  }
}
