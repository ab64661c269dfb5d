/*
 * Bytes are shifted into a 64-bit buffer on demand, and each read takes the top unread bits from
 * it.
 */
#include "codecs/bitstream/BitStream.h"

TBitStream::TBitStream(const std::uint8_t* data, std::int32_t len) : FData(data), FLen(data ? (len > 0 ? len : 0) : 0) {}

std::int64_t TBitStream::BitRead(int nBits, bool peek) {
  if (nBits <= 0) return 0;
  // Up to 56 bits can be pending when a byte is loaded, so 57 is the widest request that fits.
  if (nBits > 57) nBits = 57;
  while (FBitlen < nBits) {
    std::uint8_t b = 0;
    if (FPos < FLen)
      b = FData[FPos];
    else
      FOverrun = true;
    FBitbuff = (FBitbuff << 8) | b;
    ++FPos;
    FBitlen += 8;
  }
  const std::uint64_t mask = (std::uint64_t(1) << nBits) - 1;
  const std::int64_t result = static_cast<std::int64_t>((FBitbuff >> (FBitlen - nBits)) & mask);
  if (!peek) {
    FBitlen -= nBits;
    FBitbuff &= (std::uint64_t(1) << FBitlen) - 1;
  }
  return result;
}
