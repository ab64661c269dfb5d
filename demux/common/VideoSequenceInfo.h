#pragma once
// What a video stream's own sequence header says about it (size, aspect, rate, bit rate).
#include <cstdint>

struct TVideoSequenceInfo {
  // 1 after an MPEG-1 style sequence header, 0 after a sequence extension; NoSequenceHeader
  // while nothing filled the record (the other fields are then meaningless).
  std::int32_t mpeg1;
  std::int32_t width, height;
  std::int32_t aspect_code;
  std::int32_t aspect_x, aspect_y;
  std::int32_t frame_rate_code;
  double fps;
  std::int32_t bitrate;
  std::int32_t picture_structure, progressive_sequence, repeat_first_field, progressive_frame, top_field_first;
  std::int32_t display_time;
  std::int32_t time_scale, num_units_in_tick;
  std::int32_t profile, level;

  static constexpr std::int32_t NoSequenceHeader = -1000;
};
