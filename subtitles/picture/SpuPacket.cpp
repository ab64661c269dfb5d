#include "subtitles/picture/SpuPacket.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kSector = 2048;

bool startCode(const std::uint8_t* p, std::uint8_t id) { return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == id; }

// Offset of the sub-stream number in a private-stream-1 sector, or -1.
int subStreamOffset(const std::uint8_t* sector) {
  if (!startCode(sector, 0xBA) || !startCode(sector + 14, 0xBD)) return -1;
  return 23 + sector[22];
}
}  // namespace

TSpuPacket ReadSpuPacket(const std::uint8_t* stream, std::int64_t size, std::int64_t P) {
  TSpuPacket packet;
  if (!stream || P < 0 || P + kSector > size) return packet;
  const std::uint8_t* sector = stream + P;
  const int at = subStreamOffset(sector);
  if (at < 0 || !(sector[21] & 0x80) || (sector[23] >> 4) != 2) return packet;
  const std::uint8_t id = sector[at];
  if ((id & 0xE0) != 0x20 || at + 5 > kSector) return packet;
  const int packetSize = sector[at + 1] << 8 | sector[at + 2];
  const int dataSize = sector[at + 3] << 8 | sector[at + 4];
  if (packetSize < 4) return packet;
  std::vector<std::uint8_t> data;
  data.reserve(std::size_t(packetSize));
  auto append = [&](const std::uint8_t* s, int offset) {
    const int room = std::max(0, kSector - (offset + 1));
    const int n = std::min(packetSize - int(data.size()), std::min(room, 2024 - s[22]));
    data.insert(data.end(), s + offset + 1, s + offset + 1 + std::max(n, 0));
  };
  append(sector, at);
  for (std::int64_t next = P + kSector; int(data.size()) < packetSize; next += kSector) {
    if (next + kSector > size) return packet;
    const std::uint8_t* s = stream + next;
    const int o = subStreamOffset(s);
    if (o < 0 || o >= kSector || s[o] != id) continue;
    append(s, o);
  }
  if (int(data.size()) != packetSize) return packet;
  packet.data = std::move(data);
  packet.packetSize = packetSize;
  packet.dataSize = dataSize;
  return packet;
}

std::vector<std::uint8_t> ReadSpuSectors(const TSectorRead& readSector, std::int64_t P, int maxScan) {
  std::vector<std::uint8_t> out;
  std::uint8_t sector[kSector];
  if (P < 0 || !readSector(P, sector)) return out;
  const int at = subStreamOffset(sector);
  if (at < 0 || !(sector[21] & 0x80) || (sector[23] >> 4) != 2 || at + 5 > kSector) return out;
  const std::uint8_t id = sector[at];
  if ((id & 0xE0) != 0x20) return out;
  const int packetSize = sector[at + 1] << 8 | sector[at + 2];
  // The same count of payload bytes per sector as ReadSpuPacket takes.
  int gathered = 0;
  auto take = [&](int offset) {
    out.insert(out.end(), sector, sector + kSector);
    gathered += std::max(0, std::min(std::max(0, kSector - (offset + 1)), 2024 - sector[22]));
  };
  take(at);
  for (std::int64_t next = P + kSector; gathered < packetSize && maxScan-- > 0; next += kSector) {
    if (!readSector(next, sector)) break;
    const int o = subStreamOffset(sector);
    if (o >= 0 && o < kSector && sector[o] == id) take(o);
  }
  return out;
}
