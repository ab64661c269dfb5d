#pragma once
// Nullsoft Streaming Video: an optional "NSVf" file header with metadata, then frames, each a
// sync frame ("NSVs" with the formats, picture size and frame rate) or a plain one behind a
// 2-byte marker; a 5-byte header gives the auxiliary chunk count and the video and audio
// lengths. One video and one audio stream. Local files are indexed whole at open.
#include "demux/common/Demuxer.h"
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct TNsvIndexEntry {
  double pts;  // seconds
  std::int64_t pos;  // of the frame's first byte
  bool iskey;
};

struct Tnsv_priv {
  bool indexing = false;
  double base_time = 0;  // added to every time (set by a seek)
  double video_pts = 0;
  double audio_time = 0;  // running time of AAC and MP3 packets
  std::int32_t frame_no = 0;
  std::int32_t audio_type = 0;  // 85 MP3, 255 AAC, 1 PCM, 0 none
  std::uint32_t video_fourcc = 0;
  bool audio_detected = false;
  std::uint8_t fps_byte = 0;
  double duration = 0;  // time of the last index entry
  std::shared_ptr<std::vector<TNsvIndexEntry>> index = std::make_shared<std::vector<TNsvIndexEntry>>();
  QByteArray metadata;
};

// Frames per second of a frame-rate byte.
double NsvFrameRate(std::uint8_t b);

std::int32_t OpenNsvDemuxer(Tdemuxer* demuxer);
std::int32_t nsv_read_header(Tdemuxer* demuxer);
std::int32_t nsv_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double nsv_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t nsv_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void nsv_demux_close(Tdemuxer* demuxer);
void nsv_demux_clone(Tdemuxer* copy);
