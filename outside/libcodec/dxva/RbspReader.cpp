/*
 * Copies the unit without its emulation-prevention bytes, then serves reads from one bit cursor
 * that moves on even past the end. Callers can therefore read several fields and test Overrun()
 * afterwards.
 */
#include "outside/libcodec/dxva/RbspReader.h"

TRbspReader::TRbspReader(const std::uint8_t* nal, std::size_t len) {
  FData.reserve(len);
  int zeros = 0;
  for (std::size_t i = 0; i < len; ++i) {
    // 00 00 03 01 becomes 00 00 01; the zero count restarts after the dropped byte.
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    FData.push_back(nal[i]);
  }
}

std::uint32_t TRbspReader::u(int bits) {
  std::uint32_t v = 0;
  for (int i = 0; i < bits; ++i, ++FBit) {
    const std::size_t byte = FBit >> 3;
    const int bit = byte < FData.size() ? (FData[byte] >> (7 - (FBit & 7))) & 1 : 0;
    v = v << 1 | std::uint32_t(bit);
  }
  return v;
}

std::uint32_t TRbspReader::ue() {
  int zeros = 0;
  while (u(1) == 0) {
    if (++zeros > 31 || Overrun()) {
      FOverrun = true;
      return 0;
    }
  }
  // For bits 00101, two zeros lead to 3 + u(2) = 3 + 1 = 4.
  return zeros ? (std::uint32_t(1) << zeros) - 1 + u(zeros) : 0;
}

std::int32_t TRbspReader::se() {
  const std::uint32_t k = ue();
  // Codes 1, 2, 3, 4 map to 1, -1, 2, -2.
  return k & 1 ? std::int32_t((k + 1) / 2) : -std::int32_t(k / 2);
}

bool TRbspReader::MoreRbspData() const {
  const std::size_t total = FData.size() * 8;
  if (FBit >= total) return false;
  // The last set bit of the data is the stop bit.
  std::size_t last = total;
  while (last > 0) {
    const std::size_t b = last - 1;
    if ((FData[b >> 3] >> (7 - (b & 7))) & 1) break;
    --last;
  }
  // The stop bit is at last - 1; syntax remains only while the cursor is before it.
  return last > 0 && FBit < last - 1;
}
