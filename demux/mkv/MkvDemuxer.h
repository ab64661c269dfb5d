#pragma once
// Matroska and WebM: the open routine installs the callbacks below. The header is read up to
// the first Cluster; from there the file is read element by element, each accepted only where
// Matroska allows it and only when it fits its parent, and a scan to the next known element id
// steps over damage.
#include "demux/common/CaptionPosts.h"
#include "demux/common/Demuxer.h"
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct Tmkv_content_encoding {
  std::uint32_t order = 0;
  std::uint32_t _type = 0;
  std::uint32_t scope = 1;  // bit 0: frames, bit 1: codec private data
  std::uint32_t comp_algo = 0;  // 0 zlib, 3 header stripping
  std::vector<std::uint8_t> comp_settings;
};

struct Tmkv_track {
  std::int64_t tnum = 0;
  std::string codec_id;
  std::int32_t ms_compat = 0;
  std::string language = "eng";
  std::int32_t _type = 0;  // 1 video, 2 audio, 17 subtitle; 0 when no header could be made
  std::int64_t v_width = 0, v_height = 0, v_dwidth = 0, v_dheight = 0, asp = 0;
  double v_frate = 0;
  std::int64_t v_streomode = 0;
  std::uint32_t a_formattag = 0;
  std::int64_t a_channels = 1, a_bps = 0;
  double a_sfreq = 8000.0;
  double default_duration = 0;  // seconds per frame
  std::int64_t default_track = 1;
  std::vector<std::uint8_t> private_data;
  std::int32_t realmedia = 0;
  std::int32_t fix_i_bps = 0;
  double qt_last_a_pts = 0;
  TSubTitleType subtitle_type = stText;
  std::vector<Tmkv_content_encoding> encodings;  // sorted by order
  std::string Name;  // UTF-8
};

struct Tmkv_index {
  std::int64_t iiTimecode;  // timecode units
  std::int64_t iiFilepos;  // absolute
  std::int64_t iiDuration = -1;  // timecode units (CueDuration); -1 when the cue gives none
};

struct Tcluster_pos {
  std::int64_t pos;
  double pts;  // seconds
};

struct Tmkv_attachment {
  std::string file_name, mime_type;
  std::int64_t uid = 0;
  std::vector<std::uint8_t> data;
  HANDLE font_handle = nullptr;
};

struct Tmkv_priv {
  static constexpr std::int32_t IndexedTracks = 10;

  // In a thumbnail copy, the state it was copied from: tracks, indexes, cluster list and
  // attachments are the first state's.
  Tmkv_priv* owner = nullptr;
  std::int64_t segment_start = 0;
  double duration_s = 0;
  double last_pts = 0;
  std::int64_t last_filepos = 0;
  std::int64_t duration = 0;  // timecode units; 0 when the file gives none
  std::vector<Tmkv_track*> tracks;  // owned by the first state
  std::int64_t tc_scale = 1000000;
  std::int64_t cluster_tc = 0;  // ns
  std::int64_t first_tc = 0;  // ms
  bool has_first_tc = false;
  std::int64_t cluster_size = 0, blockgroup_size = 0;
  bool cluster_unknown_size = false;  // the current Cluster lasts until the next top-level id
  std::array<std::vector<Tmkv_index>, IndexedTracks> indexes;
  std::set<std::int64_t> parsed_cues, parsed_seekheads;  // element starts already read
  std::vector<Tcluster_pos> cluster_positions;
  std::int64_t skip_to_timecode = 0;  // ms
  bool skip_to_keyframe = false, audio_skip = false;
  // Subtitle blocks (track, block position) a seek handed over as in force since their track was
  // last announced: the reading passes over them.
  std::set<std::pair<std::int64_t, std::int64_t>> posted_in_force;
  std::vector<Tmkv_attachment> attachments;
};

// Installs the callbacks; the file is checked by mkv_read_header. Always true.
bool OpenMkvDemuxer(Tdemuxer* demuxer);
// 1, or 0 when the file is not Matroska/WebM or its first cluster time is invalid.
std::int32_t mkv_read_header(Tdemuxer* demuxer);
// 1 after a block gave packets or messages; 0 at the end or on a short read.
std::int32_t mkv_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
// flags: SeekFraction with SeekAbsolute (a fraction of the file), else seconds (always absolute).
// The time of the first block kept behind the new position, or -1.
double mkv_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double time);
// Only DemuxCtrlTimeLength.
std::int32_t mkv_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void mkv_demux_close(Tdemuxer* demuxer);
void mkv_demux_clone(Tdemuxer* copy);
// The video track's cue times in 100 ns, plus base.
void mkv_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t base);

inline Tmkv_priv* MkvPriv(const Tdemuxer* demuxer) { return static_cast<Tmkv_priv*>(demuxer->priv); }
// The state that holds what a copy shares.
inline Tmkv_priv* MkvRoot(Tmkv_priv* priv) { return priv && priv->owner ? priv->owner : priv; }
