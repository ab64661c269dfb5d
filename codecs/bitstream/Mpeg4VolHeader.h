#pragma once
// Picture size, display aspect and frame rate out of an MPEG-4 Part 2 video object layer header.
#include <cstdint>

struct TMpeg4VolInfo {
  std::int32_t width, height;
  std::int32_t disp_w, disp_h;  // pixel aspect times the size (pw * width : ph * height)
  double fps;                   // frames per second * 10000; written only for a fixed VOP rate
};

// data points at the first byte after the layer's start code (00 00 01 20..2F); len is what
// the buffer holds from there. False for layers we cannot describe (fine granularity
// scalable, not rectangular, a broken marker, a zero size, a truncated header).
bool ParseMPEG4VOLHeader(TMpeg4VolInfo& info, const std::uint8_t* data, std::int32_t len);
