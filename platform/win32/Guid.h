#pragma once
// GUID with the text form "{8-4-4-4-12}", ordering, hashing and a compile-time literal.
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstring>
#include <functional>
#include "platform/win32/WinTypes.h"

#pragma pack(push, 1)
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend constexpr std::strong_ordering operator<=>(const GUID& a, const GUID& b) {
    if (auto c = a.Data1 <=> b.Data1; c != 0) return c;
    if (auto c = a.Data2 <=> b.Data2; c != 0) return c;
    if (auto c = a.Data3 <=> b.Data3; c != 0) return c;
    for (int i = 0; i < 8; ++i)
      if (auto c = a.Data4[i] <=> b.Data4[i]; c != 0) return c;
    return std::strong_ordering::equal;
  }
};
#pragma pack(pop)
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

constexpr GUID GUID_NULL{};

namespace zuv::detail {
constexpr int hexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces.
constexpr bool parseGuid(const char* s, std::size_t n, GUID& g) {
  if (n == 38) {
    if (s[0] != '{' || s[37] != '}') return false;
    ++s; n = 36;
  }
  if (n != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  unsigned long long v = 0;
  int digits = 0;
  BYTE bytes[16] = {};
  int nb = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    int d = hexDigit(s[i]);
    if (d < 0) return false;
    v = (v << 4) | unsigned(d);
    if (++digits == 2) { bytes[nb++] = BYTE(v); v = 0; digits = 0; }
  }
  g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  g.Data2 = WORD((bytes[4] << 8) | bytes[5]);
  g.Data3 = WORD((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return true;
}
}  // namespace zuv::detail

// "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"_guid; a malformed literal fails to compile.
consteval GUID operator""_guid(const char* s, std::size_t n) {
  GUID g{};
  if (!zuv::detail::parseGuid(s, n, g)) throw "malformed GUID literal";
  return g;
}

// Upper-case registry form with braces.
QString GuidToString(REFGUID g);
// Accepts the braced and the bare form, any case; false on anything else.
bool GuidFromString(QStringView text, GUID& out);
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};
