#pragma once
// CD-Text packs as the drive hands them over, sorted into one table per pack type (0x80 title,
// 0x81 performer, ... 0x8F), each with an entry for the disc (0) and every track.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

using TCDTextTables = std::array<std::vector<QString>, 16>;

// data holds count bytes: a 4-byte header, then 18-byte packs. Every whole pack is read.
TCDTextTables ReadCDTextTables(const std::uint8_t* data, std::size_t count, int lastTrack);
