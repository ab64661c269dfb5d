#pragma once
// EBML: ids of 1 to 4 bytes (marker bits kept), sizes of 1 to 8 bytes (marker bit removed, all
// value bits set = unknown), big-endian values.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class TStream;

// The length an EBML number's first byte gives (the position of its first set bit): 1..8, 0 for
// a zero byte.
inline std::int32_t EbmlVintLength(std::uint8_t b) { return b ? __builtin_clz(std::uint32_t(b)) - 23 : 0; }

constexpr std::int64_t EbmlInvalid = std::numeric_limits<std::int64_t>::max();
constexpr double EbmlFloatError = -1000000000.0;

// The id (and its length in len), or -1 for a first byte below 10h (one byte consumed).
std::int64_t read_ebml_id(TStream* s, std::int32_t* len = nullptr);
// The size, or EbmlInvalid for an invalid or unknown size (unknown, when given, tells which);
// len receives the bytes used.
std::int64_t read_ebml_size(TStream* s, std::int32_t* len, bool* unknown = nullptr);
// Size and value; EbmlInvalid when the size is not 1..8. len: the bytes read.
std::int64_t read_ebml_uint(TStream* s, std::int64_t* len);
// EbmlFloatError for a size other than 4, 8 or 10.
double read_ebml_float(TStream* s, std::int64_t* len);
// False for an invalid size or a short read.
bool read_ebml_string(TStream* s, std::int64_t* len, std::string& out);
// False for an unknown or invalid size.
bool skip_ebml_element(TStream* s, std::int64_t* len);

// Body readers, for a size already read.
bool EbmlUint(TStream* s, std::int64_t size, std::uint64_t& value);
bool EbmlSigned(TStream* s, std::int64_t size, std::int64_t& value);
bool EbmlFloat(TStream* s, std::int64_t size, double& value);
bool EbmlBytes(TStream* s, std::int64_t size, std::vector<std::uint8_t>& out);
bool EbmlString(TStream* s, std::int64_t size, std::string& out);

// An element's header at the stream's position; the stream is left at its body.
struct TEbmlElement {
  std::uint32_t id = 0;
  std::int64_t start = 0, body = 0;
  std::int64_t size = 0;  // EbmlInvalid when invalid or unknown
  bool unknown = false;
  // An invalid or unknown size reaches to the end of any stream.
  std::int64_t end() const { return size > EbmlInvalid - body ? EbmlInvalid : body + size; }
};
bool read_ebml_element_header(TStream* s, TEbmlElement& e);

// Memory forms: the number's value (EbmlInvalid for a first byte 0, a short buffer or unknown)
// and its length; the signed form subtracts 2^(7n-1) - 1.
std::int64_t parse_vint(const std::uint8_t* p, std::int64_t avail, std::int32_t* len, bool* unknown = nullptr);
std::int64_t parse_signed_vint(const std::uint8_t* p, std::int64_t avail, std::int32_t* len);

// Calls visit(element) for each child of a master element from the stream's position up to end
// (the stream at the child's body) and goes to the child's end. A child whose size is invalid or
// runs past end stops the walk; so does visit answering false. True when end was reached.
template <typename Visit>
bool EbmlForEachChild(TStream* s, std::int64_t end, Visit&& visit);

// The bytes left from the stream's position to its end (0 when the size is unknown).
std::int64_t EbmlRemaining(TStream* s);
bool EbmlSeek(TStream* s, std::int64_t pos);
std::int64_t EbmlTell(TStream* s);

template <typename Visit>
bool EbmlForEachChild(TStream* s, std::int64_t end, Visit&& visit) {
  while (EbmlTell(s) < end) {
    TEbmlElement e;
    if (!read_ebml_element_header(s, e) || e.size == EbmlInvalid || e.end() > end) return false;
    if (!visit(e)) return false;
    if (!EbmlSeek(s, e.end())) return false;
  }
  return true;
}
