#pragma once
// Numbers as the bytes of a file format, for tests that build files in memory.
#include <QByteArray>
#include <cstdint>
#include <random>

inline QByteArray Be16(std::uint32_t v) { return QByteArray(1, char(v >> 8)) + char(v); }
inline QByteArray Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v); }
inline QByteArray Le16(std::uint32_t v) { return QByteArray(1, char(v)) + char(v >> 8); }
inline QByteArray Le32(std::uint32_t v) { return Le16(v) + Le16(v >> 16); }
inline QByteArray Le64(std::uint64_t v) { return Le32(std::uint32_t(v)) + Le32(std::uint32_t(v >> 32)); }
// A length byte and the text.
inline QByteArray Text8(const QByteArray& t) { return char(t.size()) + t; }
// n bytes of a fixed pseudo-random sequence.
inline QByteArray RandomBytes(int n, unsigned seed) {
  QByteArray b(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : b) c = char(rng());
  return b;
}
