#pragma once
// One DVD sub-picture unit gathered from the 2048-byte MPEG-2 program-stream sectors of a VobSub
// ".sub" file.
#include <cstdint>
#include <functional>
#include <vector>

struct TSpuPacket {
  std::vector<std::uint8_t> data;  // empty: no packet
  int packetSize = 0;              // the unit's size
  int dataSize = 0;                // offset of its first display control sequence
};

// The unit whose first sector starts at byte P of the size bytes at stream.
TSpuPacket ReadSpuPacket(const std::uint8_t* stream, std::int64_t size, std::int64_t P);

// The sectors of the unit whose first sector starts at byte P of a ".sub" file, one after the
// other (the sectors of other streams between them left out), read through readSector (false
// past the end); ReadSpuPacket reads the same unit from them at 0. At most maxScan sectors are
// looked at. Empty when P starts no unit.
using TSectorRead = std::function<bool(std::int64_t at, std::uint8_t* sector)>;
std::vector<std::uint8_t> ReadSpuSectors(const TSectorRead& readSector, std::int64_t P, int maxScan);
