#pragma once
// Tracker modules for tests: a MOD or an XM whose one instrument is a looped sine cycle, and an
// Unreal package (UMX) around a module. Each pattern has 64 rows; notes are (row, note) pairs on
// the first channel.
#include <QByteArray>
#include <cmath>
#include <utility>
#include <vector>
#include "tests/support/PackedBytes.h"

using TModulePattern = std::vector<std::pair<int, int>>;

// 32 signed 8-bit samples: one sine cycle.
inline QByteArray SineCycle8() {
  QByteArray b(32, '\0');
  for (int i = 0; i < 32; ++i) b[i] = char(std::lround(100 * std::sin(2 * M_PI * i / 32)));
  return b;
}

inline QByteArray PaddedName(const QByteArray& name, int size) { return name.left(size) + QByteArray(size - std::min<int>(size, name.size()), '\0'); }

// A 4-channel "M.K." module; notes are Amiga periods. Row 0 of every pattern sets the speed (ticks
// a row) and the tempo.
inline QByteArray ModModule(int speed, int tempo, const std::vector<TModulePattern>& patterns, const std::vector<int>& orders) {
  const QByteArray sine = SineCycle8().repeated(8);  // longer loop, fewer loop points
  QByteArray out = PaddedName("test module", 20);
  out += PaddedName("sine", 22) + Be16(std::uint32_t(sine.size() / 2)) + char(0) + char(64) + Be16(0) + Be16(std::uint32_t(sine.size() / 2));
  for (int i = 1; i < 31; ++i) out += QByteArray(22, '\0') + Be16(0) + char(0) + char(0) + Be16(0) + Be16(1);
  out += QByteArray(1, char(orders.size())) + char(127);
  QByteArray table(128, '\0');
  for (std::size_t i = 0; i < orders.size(); ++i) table[int(i)] = char(orders[i]);
  out += table + "M.K.";
  for (const TModulePattern& p : patterns) {
    QByteArray cells(64 * 4 * 4, '\0');
    const auto cell = [&](int row, int channel) { return row * 16 + channel * 4; };
    for (const auto& [row, period] : p) {
      const int at = cell(row, 0);
      cells[at] = char((period >> 8) & 0x0F);  // sample 1: high nibble 0
      cells[at + 1] = char(period & 0xFF);
      cells[at + 2] = char(1 << 4);
    }
    cells[cell(0, 1) + 2] = 0x0F;
    cells[cell(0, 1) + 3] = char(speed);
    cells[cell(0, 2) + 2] = 0x0F;
    cells[cell(0, 2) + 3] = char(tempo);
    out += cells;
  }
  return out + sine;
}

// An XM of 2 channels with linear frequencies; notes 1 to 96 (49 plays the sample at 8363 Hz).
inline QByteArray XmModule(int speed, int bpm, const std::vector<TModulePattern>& patterns, const std::vector<int>& orders) {
  QByteArray out = "Extended Module: " + PaddedName("test xm", 20) + char(0x1A) + PaddedName("tests", 20) + Le16(0x0104);
  QByteArray table(256, '\0');
  for (std::size_t i = 0; i < orders.size(); ++i) table[int(i)] = char(orders[i]);
  out += Le32(276) + Le16(std::uint32_t(orders.size())) + Le16(0) + Le16(2) + Le16(std::uint32_t(patterns.size())) + Le16(1) + Le16(1) +
         Le16(std::uint32_t(speed)) + Le16(std::uint32_t(bpm)) + table;
  for (const TModulePattern& p : patterns) {
    QByteArray data;
    for (int row = 0; row < 64; ++row) {
      int note = 0;
      for (const auto& [r, n] : p)
        if (r == row) note = n;
      data += note ? QByteArray(1, char(0x83)) + char(note) + char(1) : QByteArray(1, char(0x80));  // note + instrument
      data += char(0x80);                                                                         // second channel empty
    }
    out += Le32(9) + char(0) + Le16(64) + Le16(std::uint32_t(data.size())) + data;
  }
  const QByteArray sine = SineCycle8().repeated(8);
  QByteArray instrument = PaddedName("sine", 22) + char(0) + Le16(1) + Le32(40) + QByteArray(96, '\0') + QByteArray(96, '\0') +
                          QByteArray(14, '\0') + Le16(0) + Le16(0);
  out += Le32(std::uint32_t(4 + instrument.size())) + instrument;
  out += Le32(std::uint32_t(sine.size())) + Le32(0) + Le32(std::uint32_t(sine.size())) + char(64) + char(0) + char(1) + char(128) + char(0) +
         char(0) + PaddedName("sine", 22);
  QByteArray delta(sine.size(), '\0');
  char previous = 0;
  for (int i = 0; i < sine.size(); ++i) {
    delta[i] = char(sine[i] - previous);
    previous = sine[i];
  }
  return out + delta;
}

// The package's compact index: sign and six bits, then seven bits a byte.
inline QByteArray UmxIndex(int value) {
  QByteArray out;
  const unsigned v = unsigned(std::abs(value));
  out += char((value < 0 ? 0x80 : 0) | (v > 0x3F ? 0x40 : 0) | (v & 0x3F));
  for (unsigned rest = v >> 6; rest; rest >>= 7) out += char((rest > 0x7F ? 0x80 : 0) | (rest & 0x7F));
  return out;
}

// An Unreal package (version 61) holding one music object.
inline QByteArray UmxPackage(const QByteArray& module) {
  QByteArray names;
  for (const char* n : {"None", "Music", "Song", "Core"}) names += QByteArray(n) + '\0' + Le32(0);
  const QByteArray imports = UmxIndex(3) + UmxIndex(1) + Le32(0) + UmxIndex(1);
  const QByteArray object = UmxIndex(0) + UmxIndex(0) + UmxIndex(int(module.size())) + module;
  const std::uint32_t nameOffset = 36, importOffset = nameOffset + std::uint32_t(names.size()),
                      exportOffset = importOffset + std::uint32_t(imports.size());
  // The export's own size depends on the offset it names: the object follows a padded entry.
  const std::uint32_t objectOffset = exportOffset + 32;
  QByteArray exports = UmxIndex(-1) + UmxIndex(0) + Le32(0) + UmxIndex(2) + Le32(0) + UmxIndex(int(object.size())) +
                       UmxIndex(int(objectOffset));
  exports += QByteArray(32 - exports.size(), '\0');
  const QByteArray header = Le32(0x9E2A83C1) + Le16(61) + Le16(0) + Le32(0) + Le32(4) + Le32(nameOffset) + Le32(1) + Le32(exportOffset) +
                            Le32(1) + Le32(importOffset);
  return header + names + imports + exports + object;
}
