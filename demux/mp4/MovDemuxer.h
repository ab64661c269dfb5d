#pragma once
// MP4/QuickTime container parser: the open routine installs the callbacks below; the movie
// atom is read into one track record per `trak`, whose sample tables are expanded once into a
// flat sample (or chunk) index, so that each packet costs one seek and one read.
#include "demux/common/Demuxer.h"
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct Tmov_sample {
  std::int64_t time;  // track units, composition offset included
  std::uint32_t size;
  std::int64_t pos;
};

struct Tmov_chunk {
  std::int64_t sample;  // number of the chunk's first sample
  std::uint32_t size;  // samples in the chunk
  std::uint32_t desc;
  std::int64_t pos;
};

struct Tmov_chunk_map {
  std::int64_t first;  // 0-based
  std::uint32_t spc;
  std::uint32_t sdid;
};

struct Tmov_time_to_sample {
  std::uint32_t num;
  std::uint32_t dur;
};

struct Tmov_edit {
  std::int64_t dur;  // movie units
  std::int64_t media_time;  // track units, -1 = empty edit
  std::int32_t speed;
  std::int64_t frames;
  std::int64_t start_frame;
  std::int64_t pts_offset;  // track units
};

struct Tmov_comp_offset {
  std::uint32_t count;
  std::int32_t offset;
};

enum TMovTrackType : std::int32_t { MovTrackUnknown = 0, MovTrackVideo = 1, MovTrackAudio = 2, MovTrackGeneric = 4 };

struct Tmov_track {
  std::int32_t id = 0;
  std::int32_t track_type = MovTrackUnknown;
  std::int64_t pos = 0;  // next sample (sample mode) or chunk (chunk mode)
  std::uint32_t media_handler = 0, data_handler = 0;
  std::int32_t timescale = 1;
  std::int64_t length = 0;
  std::int32_t sample_size = 0;  // nonzero: chunk mode
  std::int32_t sample_duration = 0;
  std::uint32_t fourcc = 0;
  std::int32_t channels = 0, bytes_per_sample = 0;
  std::vector<std::uint8_t> tkhd_data;
  std::vector<std::uint8_t> stsd_data;
  std::vector<std::uint8_t> decoder_header;  // put in front of the first packet
  std::vector<Tmov_sample> samples;
  std::vector<Tmov_chunk> chunks;
  std::vector<Tmov_chunk_map> chunk_map;
  std::vector<Tmov_time_to_sample> time_to_sample;
  std::vector<std::int32_t> sync_samples;  // 0-based
  std::vector<Tmov_edit> edit_list;  // `elst` as read
  std::vector<Tmov_edit> edits;  // the edits that play media, made from it with the samples
  std::int32_t edit_pos = 0;
  std::vector<Tmov_comp_offset> comp_offsets;
  bool little_endian = false;
  // Bytes of each chunk made by cutting one big audio chunk into samples (0: not cut).
  std::int32_t cut_sample_bytes = 0;
  // Chunk mode: where the edit list puts the first sample (track units; negative for an
  // encoder's priming samples).
  std::int64_t chunk_time_offset = 0;
  char16_t lang[4] = {};
  QString name;
  // A table that could not be read: the track is kept out of the open.
  bool failed = false;
};

// A track's defaults for its movie fragments (`trex`).
struct Tmov_trex {
  std::uint32_t track_id = 0;
  std::uint32_t duration = 0, size = 0, flags = 0;
};

struct Tmov_priv {
  static constexpr std::int32_t MaxTracks = 256;

  std::int64_t moov_start = 0, moov_end = 0;
  std::int64_t mdat_start = 0, mdat_end = 0;
  // Bytes of the whole file (0: unknown); samples reaching past it are passed over.
  std::int64_t file_size = 0;
  std::int32_t track_count = 0;
  std::array<Tmov_track*, MaxTracks> tracks{};
  std::int32_t timescale = 1;
  std::int64_t duration = 0;
  // The movie continues in movie fragments (an `mvex` atom), read after the movie atom.
  bool fragmented = false;
  std::vector<Tmov_trex> trex;
  // Why the open failed, when it failed on something worth telling (a compressed movie atom,
  // fragments that hold no samples).
  QString error;
  // A thumbnail copy: owns only its copied video track.
  bool clone = false;
  std::int32_t clone_track = -1;
};

// Installs the callbacks (always) and probes the top-level atoms; true (priv set) when the
// stream looks like an MP4/QuickTime file.
bool OpenMovDemuxer(Tdemuxer* demuxer);
std::int32_t mov_read_header(Tdemuxer* demuxer);
std::int32_t mov_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
// flags: SeekAbsolute (else relative), SeekFraction (time is a fraction of the length). An
// absolute time of 0 or less starts every track at its first sample (the video at its first
// key frame).
double mov_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double time);
// Only DemuxCtrlTimeLength (arg: double*, seconds).
std::int32_t mov_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void mov_demux_close(Tdemuxer* demuxer);
// On the thumbnail reader's copy of a demuxer whose priv still points at the original's state.
void mov_demux_clone(Tdemuxer* copy);
// The video track's sync-sample times in 100 ns (plus base), when it has more than 3.
void mov_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t base);

inline Tmov_priv* MovPriv(Tdemuxer* demuxer) { return static_cast<Tmov_priv*>(demuxer->priv); }
