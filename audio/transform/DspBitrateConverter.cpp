#include "audio/transform/DspBitrateConverter.h"

#include <cmath>
#include <cstring>
#include "audio/dsp/DspUtils.h"

namespace {

int bytesOf(TDCBitRate r) { return r == br8BitInteger ? 1 : r == br16BitInteger ? 2 : r == br24BitInteger ? 3 : 4; }

TDCBitRate formatOf(int bits, bool isFloat) {
  switch (bits) {
    case 8: return br8BitInteger;
    case 16: return br16BitInteger;
    case 24: return br24BitInteger;
    default: return isFloat ? br32BitFloat : br32BitInteger;
  }
}

// Samples as integers at 32-bit scale or floats, read and written by format. Integer sources
// keep their own scale; the table of rules is applied in convert().
std::int32_t readInt(const std::uint8_t* p, TDCBitRate f) {
  switch (f) {
    case br8BitInteger: return std::int32_t(p[0]) - 128;
    case br16BitInteger: return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
    case br24BitInteger: return Int24ToInteger(std::int32_t(p[0] | p[1] << 8 | p[2] << 16));
    default: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void writeInt(std::uint8_t* p, TDCBitRate f, std::int32_t v) {
  switch (f) {
    case br8BitInteger: p[0] = std::uint8_t(v + 128); break;
    case br16BitInteger: p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8); break;
    case br24BitInteger: IntegerToInt24(v, p); break;
    default: std::memcpy(p, &v, 4); break;
  }
}

// Bits of the integer format below 32: a sample of it is the 32-bit value shifted by this.
int shiftOf(TDCBitRate f) { return 32 - 8 * bytesOf(f); }

std::int32_t clipTo(TDCBitRate f, std::int64_t v) {
  if (f == br32BitInteger) return ClipInteger(v);
  const std::int32_t narrow = std::int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  return f == br8BitInteger ? ClipShortInt(narrow) : f == br16BitInteger ? ClipSmallInt(narrow) : ClipInt24(narrow);
}

// One sample from one format to another by the rules: widening multiplies, narrowing divides
// (toward zero), float scales by the full scale of the integer format and rounds.
void convert(const std::uint8_t* s, TDCBitRate from, std::uint8_t* d, TDCBitRate to) {
  if (from == br32BitFloat) {
    float f;
    std::memcpy(&f, s, 4);
    double v = double(f) * std::ldexp(1.0, 31 - shiftOf(to));
    if (v != v) v = 0;  // NaN has no integer
    if (v > 4e9) v = 4e9;
    if (v < -4e9) v = -4e9;
    writeInt(d, to, clipTo(to, Round(v)));
    return;
  }
  const std::int32_t v = readInt(s, from);
  if (to == br32BitFloat) {
    const float f = float(double(v) / std::ldexp(1.0, 31 - shiftOf(from)));
    std::memcpy(d, &f, 4);
    return;
  }
  const int delta = shiftOf(from) - shiftOf(to);  // > 0: the target is wider
  const std::int64_t out = delta >= 0 ? std::int64_t(v) * (std::int64_t(1) << delta) : std::int64_t(v / (1 << -delta));
  writeInt(d, to, clipTo(to, out));
}

}  // namespace

int TDCBitrateConverter::Process(void* src, void* dst, int size, int bits, bool isFloat) {
  if (!fEnabled) return size;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return size;
  const TDCBitRate from = formatOf(bits, isFloat);
  const int inBytes = bits / 8, outBytes = bytesOf(fBitRate);
  const int n = size > 0 ? size / inBytes : 0;
  const int result = int(std::int64_t(size) * outBytes / inBytes);
  auto* s = static_cast<std::uint8_t*>(src);
  auto* d = dst ? static_cast<std::uint8_t*>(dst) : s;
  if (from == fBitRate) {
    if (dst && size > 0) std::memmove(dst, src, size_t(size));
    return size;
  }
  // Widening runs from the end, so that in place no input is overwritten before it is read.
  if (outBytes > inBytes) {
    for (int i = n - 1; i >= 0; --i) convert(s + std::ptrdiff_t(i) * inBytes, from, d + std::ptrdiff_t(i) * outBytes, fBitRate);
  } else {
    for (int i = 0; i < n; ++i) convert(s + std::ptrdiff_t(i) * inBytes, from, d + std::ptrdiff_t(i) * outBytes, fBitRate);
  }
  return result;
}
