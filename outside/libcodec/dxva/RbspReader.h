#pragma once
// Bits of one NAL unit with its emulation-prevention bytes taken out: fixed-width fields and
// Exp-Golomb codes, reading zeros past the end and remembering that it did.
#include <cstddef>
#include <cstdint>
#include <vector>

class TRbspReader {
 public:
  TRbspReader(const std::uint8_t* nal, std::size_t len);
  std::uint32_t u(int bits);
  bool flag() { return u(1) != 0; }
  std::uint32_t ue();
  std::int32_t se();
  void skip(std::size_t bits) { FBit += bits; }
  // Bits read from the start of the unit (its header byte included).
  std::size_t Position() const { return FBit; }
  // Something was read beyond the data, or a code longer than 32 bits was met.
  bool Overrun() const { return FOverrun || FBit > FData.size() * 8; }
  // rbsp_trailing_bits() is not next: more syntax follows.
  bool MoreRbspData() const;

 private:
  std::vector<std::uint8_t> FData;
  std::size_t FBit = 0;
  bool FOverrun = false;
};
