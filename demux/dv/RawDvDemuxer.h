#pragma once
// Raw DV: fixed-size frames one after another (120,000 bytes for 525/60, 144,000 for 625/50).
// Each frame goes whole to the video stream and, as a copy, to the audio stream (the sound lies
// inside the frames). Frames are found by arithmetic, so seeks are exact.
#include "demux/common/Demuxer.h"
#include <cstdint>

struct Tdv_priv {
  std::int32_t frame_no = 0;  // next frame
  std::int32_t frame_size = 0;
  std::int64_t pos = 0;  // of the next frame
  std::int32_t frame_count = 0;
};

// What the first frame says.
struct TDvFrameInfo {
  bool pal = false;  // 625/50
  bool has_audio = false;
  std::int32_t sample_rate = 48000;
  bool nonlinear12 = false;  // 12-bit nonlinear samples (else 16-bit linear)
};

// The system and sound of a frame's first bytes (at least 5604 of them for the sound).
TDvFrameInfo ParseDvFrame(const std::uint8_t* frame, std::int32_t len);

std::int32_t OpenRawDvDemuxer(Tdemuxer* demuxer);
std::int32_t dv_read_header(Tdemuxer* demuxer);
std::int32_t dv_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double dv_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double value);
std::int32_t dv_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
