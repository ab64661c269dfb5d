#pragma once
// Big-endian bit reader over a byte buffer, for codec headers found in streams.
#include <cstdint>

class TBitStream {
 public:
  // The reader never looks past data + len: bits beyond the end read as zeros and set
  // Overrun(), so a parser over a truncated header fails instead of reading foreign memory.
  TBitStream(const std::uint8_t* data, std::int32_t len);

  // The next nBits (0..57) bits, most significant first; with peek they stay unread.
  std::int64_t BitRead(int nBits, bool peek = false);
  std::uint32_t get_bits(int len) { return static_cast<std::uint32_t>(BitRead(len, false)); }
  void BitByteAlign() { FBitlen &= ~7; }
  void BitFlush() { FBitlen = 0; }
  // Index of the first byte not yet read completely.
  std::int32_t GetPos() const { return FPos - FBitlen / 8; }
  bool Overrun() const { return FOverrun; }

 private:
  std::int32_t FPos = 0;
  const std::uint8_t* FData;
  std::int32_t FLen;
  std::int32_t FBitlen = 0;
  std::uint64_t FBitbuff = 0;
  bool FOverrun = false;
};
