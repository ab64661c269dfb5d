#pragma once
// One MPEG-audio frame header as the radio source synchronises on it: Layer III, with the
// lowest sync bit untested so that MPEG-2.5 streams pass.
#include <cstdint>

class TMiniTCPIPClient;

class TMP3Hdr {
 public:
  std::uint16_t sync = 0;
  std::uint8_t version = 0;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  std::uint8_t layer = 0;    // 1 to 4
  std::uint32_t bitrate = 0, freq = 0;
  std::uint8_t channels = 0;
  std::uint32_t framesize = 0;

  // Decodes four header bytes; true for a valid Layer III header.
  bool Decode(const std::uint8_t* b);
  // Peeks at the connection's next four bytes (nothing is consumed) and decodes them.
  bool ExtractHeader(TMiniTCPIPClient& Socket);
};
