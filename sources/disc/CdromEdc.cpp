/*
 * Computes the checksum one byte per step from a 256-entry table, built on the first call, in
 * which each entry holds the result of eight single-bit shifts.
 */
#include "sources/disc/CdromEdc.h"

#include <array>

namespace {
std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t edc = i;
    for (int b = 0; b < 8; ++b) edc = (edc >> 1) ^ ((edc & 1) ? 0xD8018001u : 0u);
    t[i] = edc;
  }
  return t;
}
}  // namespace

std::uint32_t CdromEdc(const std::uint8_t* data, std::size_t count) {
  static const std::array<std::uint32_t, 256> table = makeTable();
  std::uint32_t edc = 0;
  for (std::size_t i = 0; i < count; ++i) edc = table[(edc ^ data[i]) & 0xFF] ^ (edc >> 8);
  return edc;
}
