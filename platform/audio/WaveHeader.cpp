/*
 * Writes the RIFF, fmt and data chunks at fixed little-endian offsets, so neither struct padding
 * nor host byte order affects the result.
 */
#include "platform/audio/WaveHeader.h"
#include <QtEndian>
#include <algorithm>
#include <cstring>

QByteArray PcmWaveHeader(const TAudioFormat& fmt, uint64_t dataBytes) {
  // The cap keeps 36 + data, the RIFF size stored below, from wrapping past 32 bits.
  const uint32_t data = uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFull - 44));
  uint8_t h[44];
  auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, h + at); };
  auto put16 = [&](int at, uint16_t v) { qToLittleEndian(v, h + at); };
  std::memcpy(h, "RIFF", 4);
  put32(4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, fmt.isFloat ? 3 : 1);
  put16(22, fmt.channels);
  put32(24, fmt.rate);
  put32(28, fmt.rate * fmt.BytesPerFrame());
  put16(32, uint16_t(fmt.BytesPerFrame()));
  put16(34, fmt.bits);
  std::memcpy(h + 36, "data", 4);
  put32(40, data);
  return QByteArray(reinterpret_cast<const char*>(h), 44);
}
