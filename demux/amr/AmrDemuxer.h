#pragma once
// AMR and AMR-WB speech in the single-channel storage format: a text magic, then frames of one
// header byte (the mode in bits 3-6) and the mode's payload. Every frame is one packet, header
// byte included.
#include "demux/common/Demuxer.h"
#include <cstdint>

struct Tamr_priv {
  std::int32_t header_len = 0;  // 6 AMR, 9 AMR-WB
  double pts = 0;  // of the last frame read
  double duration = 0;  // 0: unknown
  std::uint16_t bitrate = 0;  // of the first frame's mode; 0: unknown
  bool wide = false;
};

// Payload bytes and bits per second (header byte counted) of a mode.
std::int32_t AmrPayloadBytes(bool wide, std::int32_t mode);
std::int32_t AmrModeBitRate(bool wide, std::int32_t mode);

std::int32_t OpenAmrDemuxer(Tdemuxer* demuxer);
std::int32_t amr_read_header(Tdemuxer* demuxer);
std::int32_t amr_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double amr_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t amr_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
