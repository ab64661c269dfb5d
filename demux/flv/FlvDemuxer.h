#pragma once
// FLV: a 9-byte header, then tags (8 audio, 9 video, 18 script data), each behind a 32-bit back
// pointer. One audio and one video stream; every tag is one packet. A key-frame index is built
// in the background while the file plays; until it is complete, seeks estimate a position and
// walk the tags around it.
#include "demux/common/Demuxer.h"
#include <cstdint>
#include <memory>
#include <vector>

struct Tflv_index_entry {
  std::uint8_t type;  // 8 audio, 9 video
  std::uint32_t timestamp;  // ms, as stored
  std::int64_t offset;  // the back pointer in front of the tag
};

struct Tflv_priv {
  double duration = 0;
  std::uint32_t time_base = 0xFFFFFFFFu;
  std::int32_t has_audio = 0, has_video = 0;
  // Shared with a thumbnail copy.
  std::shared_ptr<std::vector<Tflv_index_entry>> index = std::make_shared<std::vector<Tflv_index_entry>>();
  std::int64_t scan_pos = 0;
};

std::int32_t OpenFlvDemuxer(Tdemuxer* demuxer);
std::int32_t flv_read_header(Tdemuxer* demuxer);
std::int32_t flv_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double flv_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t flv_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void flv_demux_open_progress(Tdemuxer* demuxer);
void flv_demux_clone(Tdemuxer* copy);
void flv_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t offset);
void flv_demux_close(Tdemuxer* demuxer);

inline Tflv_priv* FlvPriv(const Tdemuxer* demuxer) { return static_cast<Tflv_priv*>(demuxer->priv); }
