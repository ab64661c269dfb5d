#pragma once
// RealMedia: ".RMF", then PROP, MDPR (one per stream), CONT, DATA (the packets) and INDX chunks,
// all big-endian. One audio and one video stream are chosen; multirate files keep each stream's
// packets in a DATA chunk of its own, read alternately by index time. The packet layer
// reassembles RealVideo frames behind a segment table, repairs their times from the bit stream
// and de-interleaves RealAudio superblocks.
#include "demux/common/Demuxer.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct Treal_index_entry {
  std::uint32_t timestamp;  // ms
  std::int32_t offset;  // of a packet header
};

constexpr std::int32_t RealStreamSlots = 32;
constexpr std::int32_t RealMaxIndexEntries = 26214400;
// A time marking an audio block without one of its own.
constexpr double RealNoTime = -9223372036854775808.0;

using TRealIndexTables = std::array<std::vector<Treal_index_entry>, RealStreamSlots>;

struct Treal_priv {
  std::int32_t index_offset = 0;
  std::shared_ptr<TRealIndexTables> index = std::make_shared<TRealIndexTables>();  // shared with a clone
  std::int32_t data_offset = 0;  // of the DATA chunk, plus 10
  std::int32_t audio_after_seek = 0, video_after_seek = 0;
  std::int32_t audio_cursor = 0, video_cursor = 0;
  std::int64_t kf_base = 0;
  std::int32_t kf_pts = 0;
  std::uint32_t last_audio_time = 0;
  std::int32_t duration = 0;  // whole seconds
  std::int32_t multirate = 0;
  std::array<std::int32_t, RealStreamSlots> stream_data_offsets{};
  std::int64_t audio_resume_pos = 0, video_resume_pos = 0;
  std::int32_t audio_bitrate = 0, video_bitrate = 0;
  std::int32_t reposition = 0;
  std::int32_t multirate_audio = 0;  // the DATA chunk being read is the audio stream's
  std::array<std::uint32_t, RealStreamSlots> interleaver{};
  std::array<std::int32_t, RealStreamSlots> sub_packet_size{}, sub_packet_h{}, coded_frame_size{}, frame_size{};
  // The superblock layout of the stream keeps every write inside interleave_buffer.
  std::array<bool, RealStreamSlots> layout_ok{};
  std::vector<std::uint8_t> interleave_buffer;  // sub_packet_h x frame_size of the chosen audio stream
  std::vector<double> sub_packet_times;
  std::int32_t sub_packet_count = 0;
  std::int64_t superblock_pos = 0;
  std::int32_t times_length = 0;
};

inline Treal_priv* RealPriv(const Tdemuxer* demuxer) { return static_cast<Treal_priv*>(demuxer->priv); }

std::int32_t OpenRealDemuxer(Tdemuxer* demuxer);
std::int32_t real_read_header(Tdemuxer* demuxer);
std::int32_t real_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double real_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t real_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void real_demux_close(Tdemuxer* demuxer);
void real_demux_clone(Tdemuxer* copy);

bool real_read_index(Tdemuxer* demuxer);
void real_add_index_entry(Tdemuxer* demuxer, std::int32_t stream, std::uint32_t ms, std::int64_t offset);
void real_build_index(Tdemuxer* demuxer);
void real_scan_packets(Tdemuxer* demuxer);
// Binds the audio stream to stream number s and gives it its superblock buffer.
void real_bind_audio(Tdemuxer* demuxer, std::int32_t s);
// The repaired time (s) of a RealVideo 3 or 4 frame whose data starts at frame.
double real_fix_timestamp(const std::uint8_t* frame, std::int32_t len, std::uint32_t ms, std::uint32_t fourcc,
                          std::int64_t& kf_base, std::int32_t& kf_pts);
