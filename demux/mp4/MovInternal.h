#pragma once
// What the files of the MP4 parser share among themselves.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovDemuxer.h"
#include <cstdint>
#include <optional>
#include "pipeline/dshowutil/MediaTypePredicates.h"  // SameFourCC

class TStream;

constexpr std::uint32_t MovFourCC(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}
// Four-character codes compared without regard to letter case.

// Caps on what a file may make us allocate, whatever its fields claim.
constexpr std::int64_t MovMaxSamples = std::int64_t(1) << 23;
constexpr std::int64_t MovMaxDescription = 16 * 1024 * 1024;
constexpr std::int64_t MovMaxCompressedMovie = 256 * 1024 * 1024;
constexpr std::int32_t MovMaxEdits = 1024;
constexpr std::int32_t MovMaxWalkDepth = 24;

// Bytes left in the stream from its position (0 when the size is unknown or passed).
std::int64_t MovStreamRemaining(TStream* s);

// Calls visit(type, start, size) for each child atom from the stream's position up to end, with
// the stream just after the child's header, and moves on to the child's end. False when a child
// is malformed (or lies past end), a seek fails or visit answers false; true at end.
template <typename Visit>
bool MovForEachChild(TStream* s, std::int64_t end, Visit&& visit) {
  while (StreamTell(s) + 8 <= end) {
    const std::int64_t at = StreamTell(s);
    const std::int64_t size = StreamReadDwordBE(s);
    const std::uint32_t type = StreamReadDwordLE(s);
    if (size < 8 || at + size > end || !visit(type, at, size) || !StreamSeek(s, at + size)) return false;
  }
  return true;
}

// The movie walk; answers false only when the open must be abandoned (priv->error says why).
bool walk_mov_atoms(Tdemuxer* demuxer, std::int32_t level, Tmov_track* track, std::int64_t end);
void build_mov_track_index(Tdemuxer* demuxer, Tmov_track* track, std::int32_t movieTimescale);
// Makes the track's playing edits from its edit list and samples (again after samples were added).
void MovApplyEdits(Tmov_track* track, std::int32_t movieTimescale);
// Appends the samples of every movie fragment of the file to the tracks (a movie with `mvex`).
void read_mov_fragments(Tdemuxer* demuxer);
// The time reached in seconds (a key frame in front of the first edit reaches a negative
// time), or nothing when the track cannot be sought.
std::optional<double> seek_mov_track(Tmov_track* track, std::int32_t flags, double time);
// An absolute seek to 0 or before: every track goes to its first sample (first key frame).
inline bool MovSeeksToStart(std::int32_t flags, double time) { return (flags & SeekAbsolute) && !(time > 0); }
// Index of the edit that covers frame f (several edits or a late first edit).
std::int32_t MovEditOfFrame(const Tmov_track* track, std::int64_t f);
// The first data of a track (first chunk in chunk mode, else the first sample); the stream
// position is kept. Empty when there is none or it cannot be read.
std::vector<std::uint8_t> MovReadFirstData(Tdemuxer* demuxer, const Tmov_track* track, std::int64_t cap);

// Stream headers from sample descriptions.
struct Tes_descriptor {
  std::uint8_t version;
  std::uint32_t flags;
  std::uint16_t es_id;
  std::uint8_t stream_priority;
  std::uint8_t object_type;
  std::uint8_t stream_type;
  std::uint32_t buffer_size;
  std::uint32_t max_bitrate, avg_bitrate;
  std::vector<std::uint8_t> decoder_config;
  std::vector<std::uint8_t> sl_config;
};
// 0 on success.
std::int32_t read_es_descriptor(const std::uint8_t* data, std::int64_t len, Tes_descriptor& out);
void read_sound_description(Tdemuxer* demuxer, Tdemux_audio_header* sh, Tmov_track* track, std::int32_t movieTimescale);
void read_image_description(Tdemuxer* demuxer, Tdemux_video_header* sh, Tmov_track* track, std::int32_t movieTimescale);
void MovMakeSubtitleHeader(Tdemuxer* demuxer, Tmov_track* track);
// Posts the subtitle samples due by packet time P (seconds) to the main window.
void MovDeliverSubtitles(Tdemuxer* demuxer, double P);
