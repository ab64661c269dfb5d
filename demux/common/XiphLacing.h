#pragma once
// Xiph lacing: a size written as a run of 255-bytes and one last byte below 255, summed. Matroska
// blocks lace their frames so, and Vorbis codec data packs its three header packets so.
#include <cstdint>
#include <vector>

// Reads count sizes from p (len bytes) into sizes; used = bytes the sizes took. False when a run
// reaches the end of the data.
bool ReadXiphSizes(const std::uint8_t* p, std::int64_t len, std::int32_t count, std::vector<std::int64_t>& sizes,
                   std::int64_t& used);

// The three Vorbis header packets of codec data in Xiph form (a count byte of 2, two laced sizes,
// then the packets, the third taking the rest). False when the data is not of that form.
struct TVorbisHeaderPackets {
  const std::uint8_t* packet[3] = {};
  std::int32_t size[3] = {};
};
bool SplitVorbisHeaders(const std::uint8_t* p, std::int64_t len, TVorbisHeaderPackets& out);
