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

// The first sector of a unit: where its sub-stream number lies, that number and the unit's size.
bool unitStart(const std::uint8_t* sector, int& at, std::uint8_t& id, int& packetSize) {
  at = subStreamOffset(sector);
  if (at < 0 || !(sector[21] & 0x80) || (sector[23] >> 4) != 2 || at + 5 > kSector) return false;
  id = sector[at];
  packetSize = sector[at + 1] << 8 | sector[at + 2];
  return (id & 0xE0) == 0x20;
}

// A later sector of the unit of sub-stream id: where its number lies.
bool unitContinues(const std::uint8_t* sector, std::uint8_t id, int& at) {
  at = subStreamOffset(sector);
  return at >= 0 && at < kSector && sector[at] == id;
}

// The unit's bytes a sector holds after its sub-stream number at offset.
int payloadBytes(const std::uint8_t* sector, int offset) {
  return std::max(0, std::min(std::max(0, kSector - (offset + 1)), 2024 - sector[22]));
}
}  // namespace

TSpuPacket ReadSpuPacket(const std::uint8_t* stream, std::int64_t size, std::int64_t P) {
  TSpuPacket packet;
  if (!stream || P < 0 || P + kSector > size) return packet;
  const std::uint8_t* sector = stream + P;
  int at = 0, packetSize = 0;
  std::uint8_t id = 0;
  if (!unitStart(sector, at, id, packetSize) || packetSize < 4) return packet;
  const int dataSize = sector[at + 3] << 8 | sector[at + 4];
  std::vector<std::uint8_t> data;
  data.reserve(std::size_t(packetSize));
  auto append = [&](const std::uint8_t* s, int offset) {
    const int n = std::min(packetSize - int(data.size()), payloadBytes(s, offset));
    data.insert(data.end(), s + offset + 1, s + offset + 1 + std::max(n, 0));
  };
  append(sector, at);
  for (std::int64_t next = P + kSector; int(data.size()) < packetSize; next += kSector) {
    if (next + kSector > size) return packet;
    int o = 0;
    if (unitContinues(stream + next, id, o)) append(stream + next, o);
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
  int at = 0, packetSize = 0;
  std::uint8_t id = 0;
  if (P < 0 || !readSector(P, sector) || !unitStart(sector, at, id, packetSize)) return out;
  // The same count of bytes per sector as ReadSpuPacket takes.
  int gathered = 0;
  auto take = [&](int offset) {
    out.insert(out.end(), sector, sector + kSector);
    gathered += payloadBytes(sector, offset);
  };
  take(at);
  for (std::int64_t next = P + kSector; gathered < packetSize && maxScan-- > 0; next += kSector) {
    if (!readSector(next, sector)) break;
    int o = 0;
    if (unitContinues(sector, id, o)) take(o);
  }
  return out;
}
