#pragma once
// Codec-level helpers the MP4 sample descriptions need: an AAC AudioSpecificConfig and the
// MPEG audio frame-header reader.
#include <cstdint>

// Writes a 2-byte AudioSpecificConfig for object type profile + 1, the sampling-frequency
// index of rate (the nearest table rate) and the channel count; answers its length.
std::int32_t MakeAACConfig(std::uint8_t* dest, std::int32_t profile, std::int32_t rate, std::int32_t channels);

struct TMpaFrameHeader {
  std::int32_t length;  // bytes, padding included
  std::int32_t channels;
  std::int32_t samplerate;
  std::int32_t bitrate;  // kbit/s
  std::int32_t layer;  // 1..3
  std::int32_t samples_per_frame;
  std::int32_t mode, mode_ext, emphasis;
  bool private_bit, copyright, original, protection;
  std::int32_t version_bits;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
};

// The first valid frame header within len bytes; length below 1 when there is none.
TMpaFrameHeader decode_mpa_header(const std::uint8_t* data, std::int64_t len);
