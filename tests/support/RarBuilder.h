#pragma once
// A RAR (version 4) archive of stored members, built in memory for tests: no free RAR writer
// exists to make one.
#include <QByteArray>
#include <utility>
#include <vector>
#include <zlib.h>
#include "tests/support/PackedBytes.h"

inline QByteArray RarBlock(std::uint8_t type, std::uint16_t flags, const QByteArray& rest) {
  QByteArray body = QByteArray(1, char(type)) + Le16(flags) + Le16(std::uint32_t(7 + rest.size())) + rest;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
  return Le16(crc & 0xFFFF) + body;
}

// Members (name, bytes) in order, stored without compression.
inline QByteArray RarStored(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  QByteArray out("Rar!\x1A\x07\x00", 7);
  out += RarBlock(0x73, 0, Le16(0) + Le32(0));
  for (const auto& [name, data] : members) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    const QByteArray head = Le32(std::uint32_t(data.size())) + Le32(std::uint32_t(data.size())) + char(3) + Le32(std::uint32_t(crc)) +
                            Le32(0x5A210000) + char(20) + char(0x30) + Le16(std::uint32_t(name.size())) + Le32(0x81A4) + name;
    out += RarBlock(0x74, 0x8000, head) + data;
  }
  out += RarBlock(0x7B, 0x4000, {});
  return out;
}
