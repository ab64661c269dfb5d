/*
 * Builds the whole archive in memory in one pass: each file's local header and bytes go to one
 * buffer while its directory record goes to a second, which is appended after the last file and
 * closed by the end record.
 */
#pragma once
// A ZIP archive of stored (uncompressed) entries, for the tools and tests that make skin packages.
#include <QByteArray>
#include <cstdint>
#include <utility>
#include <vector>

// A ZIP archive of stored entries.
inline QByteArray Zip(const std::vector<std::pair<QByteArray, QByteArray>>& files) {
  static std::uint32_t table[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  // The register starts as all ones and is inverted at the end, so empty data gives 0.
  auto crc32 = [&](const QByteArray& d) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : d) c = table[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
  };
  auto u16 = [](QByteArray& o, std::uint32_t v) { o.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](QByteArray& o, std::uint32_t v) {
    u16(o, v & 0xFFFF);
    u16(o, v >> 16);
  };
  QByteArray out, central;
  for (const auto& [name, data] : files) {
    // The offset is taken before the local header is appended, because the directory record must
    // point at the header's first byte.
    const std::uint32_t offset = std::uint32_t(out.size()), crc = crc32(data), size = std::uint32_t(data.size());
    u32(out, 0x04034B50);
    u16(out, 10);
    u16(out, 0);
    u16(out, 0);
    u16(out, 0);
    u16(out, 0x21);
    u32(out, crc);
    u32(out, size);
    u32(out, size);
    u16(out, std::uint32_t(name.size()));
    u16(out, 0);
    out += name + data;
    u32(central, 0x02014B50);
    u16(central, 20);
    u16(central, 10);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0x21);
    u32(central, crc);
    u32(central, size);
    u32(central, size);
    u16(central, std::uint32_t(name.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central += name;
  }
  // Taken before the directory is appended, so it is the directory's own offset, which the end
  // record needs.
  const std::uint32_t start = std::uint32_t(out.size());
  out += central;
  u32(out, 0x06054B50);
  u16(out, 0);
  u16(out, 0);
  u16(out, std::uint32_t(files.size()));
  u16(out, std::uint32_t(files.size()));
  u32(out, std::uint32_t(central.size()));
  u32(out, start);
  u16(out, 0);
  return out;
}

