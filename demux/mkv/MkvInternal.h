#pragma once
// What the files of the Matroska parser share among themselves.
#include "demux/common/FourCC.h"
#include "demux/mkv/MkvDemuxer.h"
#include "demux/mkv/MkvEbml.h"
#include <cstdint>
#include <vector>

// Element ids.
namespace mkv {
constexpr std::uint32_t EBML = 0x1A45DFA3, Segment = 0x18538067, SeekHead = 0x114D9B74, Info = 0x1549A966,
                        Tracks = 0x1654AE6B, Cues = 0x1C53BB6B, Attachments = 0x1941A469, Chapters = 0x1043A770,
                        Tags = 0x1254C367, Cluster = 0x1F43B675, Void = 0xEC, CRC32 = 0xBF;
constexpr std::uint32_t Timecode = 0xE7, SimpleBlock = 0xA3, BlockGroup = 0xA0, Block = 0xA1, BlockDuration = 0x9B,
                        ReferenceBlock = 0xFB;
}  // namespace mkv

// The track with that number, or nil.
Tmkv_track* FindMkvTrack(Tmkv_priv* priv, std::int64_t tnum);
void FreeMkvTracks(std::vector<Tmkv_track*>& tracks);

// Header parts, each with the stream at the element's body and the element's end.
bool parse_mkv_info(Tdemuxer* demuxer, std::int64_t end);
// The tracks read (the list replaces the state's when it is not empty); false when a
// TrackEntry failed (the entries before it are kept).
bool parse_mkv_tracks(Tdemuxer* demuxer, std::int64_t end);
void parse_mkv_seekhead(Tdemuxer* demuxer, std::int64_t start, std::int64_t end);
void parse_mkv_cues(Tdemuxer* demuxer, std::int64_t start, std::int64_t end);
void parse_mkv_chapters(Tdemuxer* demuxer, std::int64_t end);
void parse_mkv_attachments(Tdemuxer* demuxer, std::int64_t end);
// Removes the attachments' fonts from the process (the first state only).
void release_mkv_attachments(Tmkv_priv* priv);

// The Vorbis header packets of the playing sound track, queued in front of its packets (at the
// open and again by a seek to the start, which empties the queue).
void QueueMkvVorbisHeaders(Tdemuxer* demuxer);

// Stream headers.
bool make_mkv_video_header(Tdemuxer* demuxer, Tmkv_track* track);
bool make_mkv_audio_header(Tdemuxer* demuxer, Tmkv_track* track);
// The language text: language, then "[" name "]" when the track has a name; at most 60 characters.
void SetMkvLanguage(char16_t (&lang)[61], const Tmkv_track* track);

// Content encodings.
bool parse_mkv_content_encodings(TStream* s, std::int64_t end, Tmkv_track* track);
// Undoes the encodings whose scope shares a bit with mask; false with nothing in out when one
// fails (a broken zlib stream). out is left empty when nothing was to be done.
bool decode_mkv_content(const Tmkv_track* track, const std::uint8_t* data, std::int64_t size, std::uint32_t mask,
                        std::vector<std::uint8_t>& out);
bool HasMkvEncodings(const Tmkv_track* track, std::uint32_t mask);
// VobSub tracks' private data, decoded with mask 2; false when it cannot be (the open fails).
bool decode_mkv_vobsub_private(Tdemuxer* demuxer);

// Subtitle delivery to the main window.
void post_mkv_caption_init(std::int32_t n, Tmkv_track* track, Tdemuxer* demuxer);
void post_mkv_caption_sample(std::int32_t n, Tmkv_track* track, Tdemuxer* demuxer, const std::uint8_t* frame,
                             std::int64_t len, std::int64_t startMs, double duration);
// After a seek: the picture subtitle block of each track in force at from (ms from the first
// cluster), posted as the reading would post it, unless the reading from position readFrom on
// meets it itself.
void post_mkv_subtitles_in_force(Tdemuxer* demuxer, std::int64_t from, std::int64_t readFrom);

// Clusters.
// The Timecode of the Cluster whose body starts at the stream's position (its children passed
// over up to end): the value in timecode units, nothing when there is none; invalid is set
// when the Timecode itself cannot be read.
struct TMkvClusterTime {
  bool found = false, invalid = false;
  std::uint64_t value = 0;
};
TMkvClusterTime read_mkv_cluster_time(TStream* s, std::int64_t end);
// Handles the track's last block at or before upTo (ms from the first cluster) in the Cluster at
// that position, as the reading would, leaving the reading state as it was; false when the
// Cluster holds none.
bool read_mkv_block_at(Tdemuxer* demuxer, std::int64_t cluster, std::int64_t track, std::int64_t upTo);
void add_mkv_cluster_pos(Tmkv_priv* priv, std::int64_t pos, double pts);
// Known element id at the stream's position followed by a nonzero byte; the position is kept.
bool is_known_mkv_element_at(TStream* s);
bool find_mkv_element(std::uint32_t id);

