#pragma once
// Plain RealAudio files: one RealAudio header, then blocks (or superblocks to de-interleave) of
// fixed size. The decoder gets the file's first 100 bytes behind its wave format. Not seekable.
#include "demux/common/Demuxer.h"
#include "demux/common/RealAudioHeader.h"
#include <cstdint>
#include <vector>

struct Tra_priv {
  TRealAudioHeader header;
  std::vector<std::uint8_t> interleave_buffer;  // sub_packet_h x frame_size, interleaved streams only
  double bytes_per_second = 0;  // for packet times; 0 when the header gives no rate
};

std::int32_t OpenRealAudioDemuxer(Tdemuxer* demuxer);
std::int32_t ra_read_header(Tdemuxer* demuxer);
std::int32_t ra_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double ra_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t ra_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void ra_demux_close(Tdemuxer* demuxer);
