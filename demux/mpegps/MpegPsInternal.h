#pragma once
// The program-stream parser's state and the routines its files share.
#include <cstdint>
#include <vector>
#include "demux/common/Demuxer.h"

struct TMpegPsState {
  double last_pts = -1;  // seconds: the last packet that carried a time stamp
  double duration = 0;  // seconds, 0 = unknown
  double start_time = 0;  // seconds: the time at start_pos when the duration was measured
  std::int32_t duration_valid = 0;  // measured from time stamps
  std::int32_t es_map[64] = {};  // stream ids B0h..EFh: format from the stream map, 0 = none
  std::vector<std::int32_t> a_stream_ids;  // audio ids in order of discovery
  std::int64_t start_pos = 0;
  std::int64_t last_video_pts = 0;  // 90 kHz
  double seek_time = 0;
  std::int32_t mux_rate = 0;  // bytes per second
  bool mux_rate_known = false;
  // Time stamps are kept relative to a whole second near the file's first one; until the
  // header read has fixed it, every time stamp read moves it.
  bool base_fixed = false;
  bool base_set = false;
  std::int64_t base = 0;
  bool elementary = false;  // a raw video elementary stream: no packs, no time stamps
};

inline TMpegPsState* PsState(Tdemuxer* d) { return static_cast<TMpegPsState*>(d->priv); }

constexpr std::int32_t PsMaxPayload = 229376;

std::int32_t PsFillBuffer(Tdemuxer* d, Tdemux_stream* ds);
std::int32_t PsReadHeader(Tdemuxer* d);
std::int32_t PsReadElementaryHeader(Tdemuxer* d);
// A raw elementary stream's next chunk, queued as video.
std::int32_t PsFillElementary(Tdemuxer* d, Tdemux_stream* ds);
double PsSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t reserved, double pos);
// Empties the three streams' queues and the reader's carry-over.
void PsResetReader(Tdemuxer* d);
void PsResetCounters(Tdemuxer* d);
// Counts a start code met while out of step (or while classifying video) in the demuxer's counters.
void PsCountStartCode(Tdemuxer* d, std::int32_t code);
void PsBindHeaders(Tdemuxer* d);
