/*
 * Reads one interleaved sample of any of the four supported widths and brings it to the signed
 * 16-bit scale.
 */
#include "audio/visual/VisualBuffer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/dsp/DspUtils.h"

bool VisualSampleWidthKnown(int Bits) { return Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32; }

std::int32_t VisualSample16(const std::uint8_t* Buffer, std::int64_t Index, int Bits, bool Float) {
  switch (Bits) {
    case 8:
      // Unsigned bytes centre on 128: 0 gives -32768 and 255 gives 32512.
      return (std::int32_t(Buffer[Index]) - 128) * 256;
    case 16: {
      std::int16_t v;
      std::memcpy(&v, Buffer + Index * 2, 2);
      return v;
    }
    case 24: {
      const std::uint8_t* p = Buffer + Index * 3;
      return Int24ToInteger(std::int32_t(p[0] | (p[1] << 8) | (p[2] << 16))) / 256;
    }
    case 32:
      if (Float) {
        float f;
        std::memcpy(&f, Buffer + Index * 4, 4);
        const double v = double(f) * 32767.0;
        // NaN becomes 0; the clamp protects the cast but is wider than 16 bits, so 2.0 gives
        // 65534.
        return std::int32_t(v != v ? 0 : Round(std::clamp(v, -2147483647.0, 2147483647.0)));
      } else {
        std::int32_t v;
        std::memcpy(&v, Buffer + Index * 4, 4);
        return v / 65536;
      }
    default:
      return 0;
  }
}
