#pragma once
// Ogg: the physical stream split into its logical streams (Vorbis, Speex, Theora, FLAC, OGM
// video, audio and text), each recognised by its first packet; packets with times from their
// granule positions; comments (language, chapters); the length; seeks by bisection. The page
// and packet layer is libogg's.
#include "demux/common/Demuxer.h"
#include "demux/ogg/OggLibrary.h"
#include <cstdint>
#include <memory>
#include <vector>

class TStream;

struct Togg_track {
  double samplerate = 0;  // granule units per second (not for Vorbis: vi.rate)
  std::int64_t lastpos = 0;
  std::int32_t lastsize = 0;
  ogg_stream_state state{};
  std::int32_t hdr_count = 0;
  std::int32_t vorbis = 0, speex = 0, theora = 0;
  std::int32_t opus = 0;  // its granules count 48 kHz samples, the pre-skip included
  std::int32_t opus_preskip = 0;
  std::int32_t flac = 0;  // 1 the native mapping, 2 the newer one
  std::int32_t text = 0;
  std::int32_t kind_index = 0;
  vorbis_info vi{};
  vorbis_comment vc{};
  theora_info ti{};
  std::vector<std::vector<std::uint8_t>> vorbis_headers;  // the header packets kept in the formats
  std::int32_t theora_headers = 0;  // the header packets kept behind the bitmap header
};

struct Togg_priv {
  TOggCalls calls;
  ogg_sync_state sync{};
  ogg_page page{};
  std::vector<std::unique_ptr<Togg_track>> tracks;
  std::int64_t page_pos = 0;
  std::int64_t page_len = 0;
  std::int64_t final_granule = 0;
  std::int32_t text_count = 0;
  std::int32_t has_theora = 0;
  std::int32_t full_scan = 0;
  Togg_track* current = nullptr;  // the track of the current page
};

std::int32_t OpenOggDemuxer(Tdemuxer* demuxer);
std::int32_t ogg_read_header(Tdemuxer* demuxer);
std::int32_t ogg_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double ogg_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t ogg_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void ogg_demux_close(Tdemuxer* demuxer);
void ogg_demux_clone(Tdemuxer* copy);
// The stream is an Ogg file with a video stream; its position is kept.
bool OggHasVideo(TStream* stream);

inline Togg_priv* OggPriv(const Tdemuxer* demuxer) { return static_cast<Togg_priv*>(demuxer->priv); }
