/*
 * Reads the pieces of EBML elements, from a stream or from bytes in memory: ids, sizes, and values
 * of integer, float, byte and string type. read_ebml_element_header takes the id and size and
 * leaves the stream at the body, where the Ebml value readers go on with the size it gave. The
 * read_ebml value functions instead start at the size field, read it themselves and hand the body
 * to those same readers. Failures are reported by false or an error value, and the stream is not
 * moved back after them.
 */
#include "demux/mkv/MkvEbml.h"
#include "demux/common/StreamReaders.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Strings and byte fields are limited to what a file can hold; an element claiming more than
// this is taken as damage.
constexpr std::int64_t kMaxField = std::int64_t(1) << 30;
}  // namespace

std::int64_t EbmlTell(TStream* s) { return StreamTell(s); }
bool EbmlSeek(TStream* s, std::int64_t pos) { return StreamSeek(s, pos); }

std::int64_t EbmlRemaining(TStream* s) {
  // A position at or past the end gives 0, not a negative count.
  const std::int64_t size = s->GetSize();
  const std::int64_t pos = StreamTell(s);
  return size > pos ? size - pos : 0;
}

std::int64_t read_ebml_id(TStream* s, std::int32_t* len) {
  const std::int32_t c = StreamReadChar(s);
  if (len) *len = 1;
  // Catches the negative result at the end of the stream as well as first bytes that would start
  // an id longer than four bytes.
  if (c < 0x10) return -1;
  const std::int32_t n = EbmlVintLength(std::uint8_t(c));
  std::int64_t id = c;
  for (std::int32_t i = 1; i < n; ++i) {
    const std::int32_t b = StreamReadChar(s);
    if (b < 0) return -1;
    id = id << 8 | b;
  }
  if (len) *len = n;
  return id;
}

std::int64_t read_ebml_size(TStream* s, std::int32_t* len, bool* unknown) {
  if (unknown) *unknown = false;
  if (len) *len = 1;
  const std::int32_t c = StreamReadChar(s);
  // Zero has no length marker within eight bytes, so it is refused together with the end of the
  // stream.
  if (c <= 0) return EbmlInvalid;
  const std::int32_t n = EbmlVintLength(std::uint8_t(c));
  if (len) *len = n;
  // Removes the length marker: for 42 10, n is 2, the mask is 3F, and the value is 0x0210 = 528.
  std::uint64_t value = std::uint64_t(c) & (0xFFu >> n);
  bool allOnes = value == (0xFFu >> n);
  for (std::int32_t i = 1; i < n; ++i) {
    const std::int32_t b = StreamReadChar(s);
    if (b < 0) return EbmlInvalid;
    value = value << 8 | std::uint64_t(b);
    allOnes = allOnes && b == 0xFF;
  }
  // A size whose value bits are all ones, such as a single FF, means unknown. The caller can tell
  // it from a damaged size only through the flag.
  if (allOnes) {
    if (unknown) *unknown = true;
    return EbmlInvalid;
  }
  return value >= std::uint64_t(EbmlInvalid) ? EbmlInvalid : std::int64_t(value);
}

bool EbmlUint(TStream* s, std::int64_t size, std::uint64_t& value) {
  // An empty value is refused rather than read as 0.
  if (size < 1 || size > 8) return false;
  std::uint8_t b[8];
  if (StreamRead(s, b, std::int32_t(size)) != size) return false;
  value = 0;
  for (std::int64_t i = 0; i < size; ++i) value = value << 8 | b[i];
  return true;
}

bool EbmlSigned(TStream* s, std::int64_t size, std::int64_t& value) {
  std::uint64_t u = 0;
  if (!EbmlUint(s, size, u)) return false;
  // Moves the value's sign bit to the top so that the shift back extends it: FF D8 is shifted by
  // 48 and gives -40. Eight bytes need no shift.
  const int shift = int(64 - 8 * size);
  value = shift > 0 ? std::int64_t(u << shift) >> shift : std::int64_t(u);
  return true;
}

bool EbmlFloat(TStream* s, std::int64_t size, double& value) {
  if (size == 4 || size == 8) {
    std::uint64_t u = 0;
    if (!EbmlUint(s, size, u)) return false;
    if (size == 4) {
      const std::uint32_t u32 = std::uint32_t(u);
      float f;
      std::memcpy(&f, &u32, 4);
      value = f;
    } else {
      std::memcpy(&value, &u, 8);
    }
    return true;
  }
  if (size == 10) {
    std::uint8_t b[10];
    if (StreamRead(s, b, 10) != 10) return false;
    // 80-bit extended: sign and 15-bit exponent, then a 64-bit mantissa with an explicit one.
    const int exponent = ((b[0] & 0x7F) << 8 | b[1]) - 16383;
    std::uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
    // The mantissa has 63 fraction bits, hence the 63: a stored exponent of 16383 with a mantissa
    // of 2^63 gives 1.0.
    double v = std::ldexp(double(mantissa), exponent - 63);
    value = (b[0] & 0x80) ? -v : v;
    return true;
  }
  return false;
}

bool EbmlBytes(TStream* s, std::int64_t size, std::vector<std::uint8_t>& out) {
  if (size < 0 || size > kMaxField) return false;
  const std::int64_t left = EbmlRemaining(s);
  // Tested before the buffer is made, so a damaged size does not cause a large allocation. A
  // stream that reports no size is limited by kMaxField alone.
  if (s->GetSize() > 0 && size > left) return false;
  out.resize(std::size_t(size));
  return size == 0 || StreamRead(s, out.data(), std::int32_t(size)) == size;
}

bool EbmlString(TStream* s, std::int64_t size, std::string& out) {
  std::vector<std::uint8_t> bytes;
  if (!EbmlBytes(s, size, bytes)) return false;
  // The text ends at the first zero byte, which drops zero padding.
  const auto zero = std::find(bytes.begin(), bytes.end(), 0);
  out.assign(bytes.begin(), zero);
  return true;
}

std::int64_t read_ebml_uint(TStream* s, std::int64_t* len) {
  std::int32_t n = 0;
  const std::int64_t size = read_ebml_size(s, &n);
  if (len) *len = n;
  if (size == EbmlInvalid) return EbmlInvalid;
  // The length covers the size field and the body but not the id: a two-byte value with a one-byte
  // size gives 3. It is set even when the value then fails to read.
  if (len) *len += size;
  std::uint64_t v = 0;
  if (!EbmlUint(s, size, v) || v >= std::uint64_t(EbmlInvalid)) return EbmlInvalid;
  return std::int64_t(v);
}

double read_ebml_float(TStream* s, std::int64_t* len) {
  std::int32_t n = 0;
  const std::int64_t size = read_ebml_size(s, &n);
  if (len) *len = n;
  if (size == EbmlInvalid) return EbmlFloatError;
  if (len) *len += size;
  double v = 0;
  return EbmlFloat(s, size, v) ? v : EbmlFloatError;
}

bool read_ebml_string(TStream* s, std::int64_t* len, std::string& out) {
  std::int32_t n = 0;
  const std::int64_t size = read_ebml_size(s, &n);
  if (len) *len = n;
  if (size == EbmlInvalid) return false;
  if (len) *len += size;
  return EbmlString(s, size, out);
}

bool skip_ebml_element(TStream* s, std::int64_t* len) {
  std::int32_t n = 0;
  const std::int64_t size = read_ebml_size(s, &n);
  if (len) *len = n;
  if (size == EbmlInvalid) return false;
  if (len) *len += size;
  return StreamSkip(s, size);
}

bool read_ebml_element_header(TStream* s, TEbmlElement& e) {
  e.start = StreamTell(s);
  std::int32_t idLen = 0, sizeLen = 0;
  const std::int64_t id = read_ebml_id(s, &idLen);
  if (id < 0) return false;
  e.id = std::uint32_t(id);
  e.size = read_ebml_size(s, &sizeLen, &e.unknown);
  e.body = StreamTell(s);
  // True means only that an id was read; size may still be EbmlInvalid, so callers must test it
  // before they use the element's end.
  return true;
}

std::int64_t parse_vint(const std::uint8_t* p, std::int64_t avail, std::int32_t* len, bool* unknown) {
  if (unknown) *unknown = false;
  if (len) *len = 1;
  if (avail < 1 || p[0] == 0) return EbmlInvalid;
  const std::int32_t n = EbmlVintLength(p[0]);
  if (len) *len = n;
  if (avail < n) return EbmlInvalid;
  std::uint64_t value = p[0] & (0xFFu >> n);
  bool allOnes = value == (0xFFu >> n);
  for (std::int32_t i = 1; i < n; ++i) {
    value = value << 8 | p[i];
    allOnes = allOnes && p[i] == 0xFF;
  }
  if (allOnes && unknown) *unknown = true;
  // All ones gives EbmlInvalid even when the caller passed no flag to learn why.
  return allOnes ? EbmlInvalid : std::int64_t(value);
}

std::int64_t parse_signed_vint(const std::uint8_t* p, std::int64_t avail, std::int32_t* len) {
  std::int32_t n = 0;
  const std::int64_t v = parse_vint(p, avail, &n);
  if (len) *len = n;
  if (v == EbmlInvalid) return EbmlInvalid;
  // The stored number is shifted by half its range: one byte has a bias of 63, so BF gives 0 and
  // 80 gives -63.
  return v - ((std::int64_t(1) << (7 * n - 1)) - 1);
}
