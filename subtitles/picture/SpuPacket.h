#pragma once
// One DVD sub-picture unit gathered from the 2048-byte MPEG-2 program-stream sectors of a VobSub
// ".sub" file.
#include <cstdint>
#include <vector>

struct TSpuPacket {
  std::vector<std::uint8_t> data;  // empty: no packet
  int packetSize = 0;              // the unit's size
  int dataSize = 0;                // offset of its first display control sequence
};

// The unit whose first sector starts at byte P of the size bytes at stream.
TSpuPacket ReadSpuPacket(const std::uint8_t* stream, std::int64_t size, std::int64_t P);
