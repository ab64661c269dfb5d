/*
 * Turns a shader record into one flat block of bytes and back. PackShaderCode writes the tag, a
 * length, the fragment text and then three counted tables; UnpackShaderCode reads them in exactly
 * that order, so a change to one side needs the same change in the other. Integers take four
 * bytes, lowest first, and strings follow their length. ShaderCodeSize needs only the header, and
 * UnpackShaderCode uses it to check the caller's size.
 */
#include "platform/gfx/ShaderCode.h"

#include <cstring>

namespace {

constexpr char kTag[4] = {'Z', 'P', 'S', '1'};
constexpr std::uint32_t kMaxString = 1u << 20;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void putString(std::vector<std::uint8_t>& out, const std::string& s) {
  putU32(out, std::uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// Once a read fails, ok stays false and the failed read yields 0 or an empty string, so callers
// may read on and test ok afterwards.
struct TReader {
  const std::uint8_t* p;
  std::size_t left;
  bool ok = true;
  std::uint32_t U32() {
    if (left < 4) return ok = false, 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(p[i]) << (8 * i);
    p += 4, left -= 4;
    return v;
  }
  int Int() { return int(std::int32_t(U32())); }
  std::string String() {
    const std::uint32_t n = U32();
    // The length is checked against the bytes left before the pointer moves, so a false length
    // cannot carry the read past the end.
    if (!ok || n > left || n > kMaxString) return ok = false, std::string();
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
    return s;
  }
};

}  // namespace

std::vector<std::uint8_t> PackShaderCode(const TShaderCode& code) {
  std::vector<std::uint8_t> out(kTag, kTag + 4);
  putU32(out, 0);
  putString(out, code.Fragment);
  putU32(out, std::uint32_t(code.Constants.size()));
  for (const TShaderConstant& c : code.Constants) {
    putString(out, c.Name);
    for (int v : {c.Register, c.Rows, c.Components, c.Count}) putU32(out, std::uint32_t(v));
  }
  putU32(out, std::uint32_t(code.Samplers.size()));
  for (const TShaderSampler& s : code.Samplers) putString(out, s.Name), putU32(out, std::uint32_t(s.Stage));
  putU32(out, std::uint32_t(code.Inputs.size()));
  for (const TShaderInput& i : code.Inputs) putString(out, i.Name), putString(out, i.Type), putU32(out, std::uint32_t(i.TexCoord));
  // The length was written as 0 and is filled in now that it is known. An empty record takes 24
  // bytes (tag, length, fragment length, three counts), so 16 is stored.
  const std::uint32_t rest = std::uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[std::size_t(4 + i)] = std::uint8_t(rest >> (8 * i));
  return out;
}

std::size_t ShaderCodeSize(const void* bytes) {
  if (!bytes || std::memcmp(bytes, kTag, 4) != 0) return 0;
  TReader r{static_cast<const std::uint8_t*>(bytes) + 4, 4};
  const std::uint32_t rest = r.U32();
  return rest > kMaxString * 2 ? 0 : std::size_t(rest) + 8;
}

std::optional<TShaderCode> UnpackShaderCode(const void* bytes, std::size_t size) {
  // The size test comes first because ShaderCodeSize reads eight bytes of header.
  if (size < 8 || ShaderCodeSize(bytes) != size) return std::nullopt;
  TReader r{static_cast<const std::uint8_t*>(bytes) + 8, size - 8};
  TShaderCode code;
  code.Fragment = r.String();
  for (std::uint32_t n = r.U32(); r.ok && n > 0 && n < 4096; --n) {
    TShaderConstant c;
    c.Name = r.String();
    c.Register = r.Int(), c.Rows = r.Int(), c.Components = r.Int(), c.Count = r.Int();
    code.Constants.push_back(c);
  }
  for (std::uint32_t n = r.U32(); r.ok && n > 0 && n < 64; --n) {
    TShaderSampler s;
    s.Name = r.String();
    s.Stage = r.Int();
    code.Samplers.push_back(s);
  }
  for (std::uint32_t n = r.U32(); r.ok && n > 0 && n < 64; --n) {
    TShaderInput i;
    i.Name = r.String();
    i.Type = r.String();
    i.TexCoord = r.Int();
    code.Inputs.push_back(i);
  }
  // Bytes left over are refused as well as missing ones.
  if (!r.ok || r.left != 0) return std::nullopt;
  return code;
}
