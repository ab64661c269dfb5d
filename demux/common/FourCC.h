#pragma once
// Four-character codes as the demuxers hold them: the first character in the lowest byte.
#include <cstdint>

constexpr std::uint32_t FourCCOf(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}
