#pragma once
// A small cursor file made by the test.
#include <QByteArray>


// A 16 × 16 cursor file of 32-bit pixels with its hot spot at (3, 5) unless told.
inline QByteArray CurFile(int hotX = 3, int hotY = 5) {
  QByteArray b;
  auto u16 = [&](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](int v) { u16(v & 0xFFFF), u16((v >> 16) & 0xFFFF); };
  u16(0), u16(2), u16(1);
  b.append(char(16)).append(char(16)).append(char(0)).append(char(0));
  u16(hotX), u16(hotY);
  const int imageSize = 40 + 16 * 16 * 4 + 16 * 4;
  u32(imageSize), u32(22);
  u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(16 * 16 * 4), u32(0), u32(0), u32(0), u32(0);
  for (int i = 0; i < 16 * 16; ++i) u32(int(0xFF2080F0u));
  b.append(QByteArray(16 * 4, '\0'));
  return b;
}

