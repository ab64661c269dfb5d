#pragma once
// NAL units of a buffer, cut at length prefixes of 1 to 4 bytes or at 00 00 01 start codes.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TNalUnit {
  const std::uint8_t* data;  // from the header byte on
  std::size_t size;
};

std::vector<TNalUnit> SplitNalUnits(const std::uint8_t* buffer, std::size_t size, int lengthSize);
