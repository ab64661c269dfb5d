// The header read of a program stream: which streams it holds, what they are (classified from
// their start codes where no stream map says), their format blocks, and the duration.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "demux/common/AdtsReframer.h"
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/AudioWaveFormats.h"
#include "demux/common/EsFormats.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoHeaderProbe.h"
#include "demux/common/VideoStartCodes.h"
#include "demux/mpegps/MpegPsInternal.h"
#include "platform/vcl/Stream.h"

namespace {
constexpr std::int64_t kTimeProbeBytes = 500000;
constexpr std::int64_t kCountBytes = 0x200000;
constexpr std::int32_t kAudioOnlyPackets = 1024;
constexpr std::int32_t kH264Packets = 11;

// Back to the start with empty queues and the first packet of the video stream read.
void refill(Tdemuxer* d, Tdemux_stream* ds) {
  PsResetReader(d);
  StreamSeek(d->stream, PsState(d)->start_pos);
  FillStreamBuffer(ds);
}

// The first of three successive different times read from pos, the second within a second of
// the first: -1 when there are none.
struct TTimeRun {
  double seen[3] = {};
  std::int32_t n = 0;
  void Add(double t) {
    if (n < 3 && t >= 0 && (n == 0 || t != seen[n - 1])) seen[n++] = t;
  }
  double Result() const { return n < 3 || std::fabs(seen[1] - seen[0]) > 1.0 ? -1 : seen[0]; }
};

// The time at a place. A file with video is timed by its pictures where they give one: its sound
// is muxed up to a second ahead of or behind them, and times of either kind would make the places
// measured disagree. Where the pictures give none (a short file's last bytes), every packet's.
double timeAt(Tdemuxer* d, std::int64_t pos) {
  TMpegPsState* st = PsState(d);
  if (pos < 0) return -1;
  PsResetReader(d);
  StreamSeek(d->stream, pos);
  st->last_pts = -1;
  TTimeRun pictures, packets;
  const bool video = d->video->id >= 0;
  while (packets.n < 3 || (video && pictures.n < 3)) {
    if (StreamTell(d->stream) - pos >= kTimeProbeBytes) break;
    st->last_video_pts = 0;
    if (!PsFillBuffer(d, d->video)) break;
    packets.Add(st->last_pts);
    if (st->last_video_pts != 0) pictures.Add(double(st->last_video_pts) / 90000);
  }
  PsResetReader(d);
  const double t = video ? pictures.Result() : -1;
  return t >= 0 ? t : packets.Result();
}

void measureDuration(Tdemuxer* d) {
  TMpegPsState* st = PsState(d);
  double t1 = -1, t3 = -1, extrapolated = 0;
  if (d->seekable && d->movi_start != d->movi_end) {
    // Near the end, but in a small file no nearer than three quarters of it; the time of the
    // bytes after that point is added in proportion.
    const std::int64_t span = d->movi_end - st->start_pos;
    const std::int64_t mid = (d->movi_start + d->movi_end) / 2;
    const std::int64_t last = std::max(d->movi_end - kTimeProbeBytes, st->start_pos + span * 3 / 4);
    t1 = timeAt(d, st->start_pos);
    const double t2 = timeAt(d, mid);
    t3 = timeAt(d, last);
    if (t1 >= 0 && t3 > t1 && last > st->start_pos) extrapolated = (t3 - t1) * double(span) / double(last - st->start_pos);
    if (t1 >= 0 && t2 >= 0 && t3 >= 0 && t2 != t1 && last > st->start_pos) {
      const double ratio = (t3 - t2) / (t2 - t1);
      if (ratio > 0.25 && ratio < 2.0) {
        st->duration = extrapolated;
        st->duration_valid = 1;
        st->start_time = t1;
      }
    }
  }
  if (st->duration_valid) return;
  if (st->mux_rate_known && st->mux_rate > 0)
    st->duration = double(d->stream->GetSize() - st->start_pos) / st->mux_rate;
  // Muxers often write a mux rate far above the real one: a length shorter than the times
  // already read is wrong, and those times estimate it better.
  if (extrapolated > 0 && st->duration < t3 - t1) st->duration = extrapolated;
}

// Which video a stream without a stream map entry holds, from the start codes of its first 2 MiB.
std::uint32_t classifyVideo(Tdemuxer* d, Tdemux_stream* ds) {
  PsResetCounters(d);
  ResetVideoBuffer(d);
  const std::int64_t from = ds->dpos;
  for (std::int32_t code = SyncVideoPacket(ds); code && ds->dpos - from < kCountBytes; code = SkipVideoPacket(ds)) {
    PsCountStartCode(d, code);
  }
  std::uint32_t format = EsMpeg2Video;
  const std::int32_t p100 = d->num_elementary_packets100, p101 = d->num_elementary_packets101;
  if (d->num_mpeg12_startcode >= 2 && p100 >= 2 && p101 >= 2 && std::abs(p101 + 8 - p100) < 16)
    format = EsMpeg2Video;
  else if (d->num_elementary_packets1B6 > 3 && d->num_elementary_packets12x >= 1 && p100 <= d->num_elementary_packets12x)
    format = EsMpeg4Video;
  else if ((d->num_h264_slice > 3 || (d->num_h264_dpa > 3 && d->num_h264_dpb > 3 && d->num_h264_dpc > 3)) &&
           d->num_h264_sps >= 1 && d->num_h264_pps >= 1 && d->num_h264_idr >= 1 && d->num_elementary_packets1B6 == 0)
    format = EsH264Video;
  PsResetCounters(d);
  return format;
}

void buildVideoHeader(Tdemuxer* d, Tdemux_video_header* sh) {
  Tdemux_stream* ds = d->video;
  if (sh->format == 0) {
    sh->format = classifyVideo(d, ds);
    refill(d, ds);
  }
  if (sh->format == EsVC1Video) {
    ProbeVC1Video(ds, sh);
    return;
  }
  if (sh->format == EsMpeg4Video) {
    ProbeMpeg4Video(ds, sh);
    return;
  }
  if (sh->format == EsH264Video || sh->format == EsAvc1Video) {
    if (ReadFirstH264Sps(ds, sh) >= 11 + 4) {
      TAvcParameterSets ps;
      if (FindAvcParameterSets(ds, kH264Packets, 17, false, ps) && SetAvcConfigBih(sh, ps)) return;
    }
    // Not H.264 after all: the MPEG-1/2 rules from the start.
    std::free(sh->bih);
    sh->bih = nullptr;
    refill(d, ds);
  }
  if (!ProbeMpeg12Video(ds, sh)) {
    std::free(sh->bih);
    sh->bih = nullptr;
  }
}

// Whether the first audio packet holds ADTS before any MPEG audio frame.
bool startsWithAdts(const Tdemux_packet* dp) {
  const std::int32_t last = std::min(dp->len - 5, 100);
  for (std::int32_t i = 0; i <= last; ++i) {
    if (dp->len - i >= 7 && ParseADTSHeader(dp->buffer + i, nullptr, nullptr) > 0) return true;
    if (MpegAudioFrameLength(dp->buffer + i) >= 2) return false;
  }
  return false;
}

// False when the stream is of no format we describe.
bool buildAudioHeader(Tdemuxer* d, Tdemux_audio_header* sh) {
  Tdemux_stream* ds = d->audio;
  if (!SetWaveFormat(sh, 18, std::uint16_t(sh->format & 0xFFFF))) return false;
  const Tdemux_packet* dp = ds->current;
  switch (sh->format) {
    case EsMpegAudio: {
      if (dp && dp->buffer && startsWithAdts(dp)) {
        sh->format = EsAacAudio;
        refill(d, ds);
        if (!ds->current) {
          sh->format = EsMpegAudio;
          refill(d, ds);
        } else {
          return buildAudioHeader(d, sh);
        }
        dp = ds->current;
      }
      TMpaFrameHeader h;
      if (dp && dp->buffer && ParseMpegAudioHeader(dp->buffer, dp->len, &h) > 0) SetMpegAudioWave(sh, h);
      return true;
    }
    case EsLpcmAudio:
      return SetLpcmWave(sh, sh->codec_header_len == 3 ? sh->codec_header : nullptr, true);
    case EsAacAudio:
      if (ds->codecdata && ds->codeclen >= 8) SetAacWaveFromAdts(sh, ds->codecdata, ds->codeclen);
      return true;
    case EsAC3Audio:
    case EsDTSAudio: {
      const bool usable = dp && dp->buffer && dp->len >= 7;
      return SetAc3DtsWave(sh, usable ? dp->buffer : nullptr, usable ? dp->len : 0, sh->format == EsDTSAudio,
                           {48000, 0, 1, 6});
    }
    default:
      return false;
  }
}
}  // namespace

void PsResetReader(Tdemuxer* d) {
  for (Tdemux_stream* ds : {d->audio, d->video, d->sub}) {
    FreeStreamPackets(ds);
    ds->eof = 0;
  }
  ResetAdtsReframer(d->audio);
  ResetVideoBuffer(d);
}

void PsBindHeaders(Tdemuxer* d) {
  if (d->video->id >= 0 && d->v_streams[d->video->id]) {
    d->video->sh = d->v_streams[d->video->id];
    d->v_streams[d->video->id]->ds = d->video;
  }
  if (d->audio->id >= 0 && d->a_streams[d->audio->id]) {
    d->audio->sh = d->a_streams[d->audio->id];
    d->a_streams[d->audio->id]->ds = d->audio;
  }
}

std::int32_t PsReadHeader(Tdemuxer* d) {
  TMpegPsState* st = PsState(d);
  TStream* s = d->stream;
  if (!st) return 0;
  st->base_fixed = false;
  st->base_set = false;
  const std::int64_t startPos = StreamTell(s);
  st->start_pos = startPos;
  {
    const std::uint32_t code = StreamReadDwordBE(s);
    const std::uint32_t len = StreamReadWordBE(s);
    if ((code == 0x1E0 || code == 0x1C0) && len >= 2 && len <= 2048) d->synced = 3;
    StreamSeek(s, startPos);
  }
  // Do the first packets hold video, or at least plenty of sound?
  const bool hasVideo = FillStreamBuffer(d->video) != 0;
  // A short sound-only file ends before the queue fills: all of it read is as good as plenty.
  if (!hasVideo && d->audio->packs <= kAudioOnlyPackets && !(StreamEof(s) && d->audio->packs > 0)) return 0;
  while (!st->base_set && !StreamEof(s) && StreamTell(s) - startPos < kTimeProbeBytes)
    if (!FillStreamBuffer(d->video)) break;
  StreamSeek(s, 0);
  st->base_fixed = true;
  st->last_pts = -1;
  d->probe = true;
  d->first_pts = 0;

  measureDuration(d);
  PsResetCounters(d);
  refill(d, d->video);

  // Video headers, each described from its own first packets; the first id stays selected.
  std::int32_t firstVideo = -1;
  if (hasVideo) {
    const std::int32_t selected = d->video->id;
    for (std::int32_t id = 0; id < Tdemuxer::MaxStreamIds; ++id) {
      Tdemux_video_header* sh = d->v_streams[id];
      if (!sh) continue;
      if (id != d->video->id) {
        d->video->id = id;
        refill(d, d->video);
      }
      sh->ds = d->video;
      d->video->sh = sh;
      d->telecine = 0;
      d->telecine_cnt = -2.5;
      if (!EnsureVideoBuffer(d)) return 0;
      buildVideoHeader(d, sh);
      if (firstVideo < 0) firstVideo = id;
    }
    d->video->id = selected >= 0 && d->v_streams[selected] ? selected : firstVideo;
  }

  // Audio headers, in the order the streams were met; unknown formats are dropped.
  PsSeek(d, SeekAbsolute, 0, 0);
  std::int32_t firstAudio = -1;
  const std::vector<std::int32_t> ids = st->a_stream_ids;
  for (std::int32_t id : ids) {
    Tdemux_audio_header* sh = d->a_streams[id];
    if (!sh) continue;
    d->audio->id = id;
    std::free(d->audio->codecdata);
    d->audio->codecdata = nullptr;
    d->audio->codeclen = 0;
    refill(d, d->audio);
    sh->ds = d->audio;
    if (!buildAudioHeader(d, sh)) {
      FreeAudioHeader(sh);
      d->a_streams[id] = nullptr;
      continue;
    }
    if (firstAudio < 0) firstAudio = id;
  }
  d->audio->id = firstAudio;
  if (firstAudio < 0) d->audio->id = Tdemux_stream::StreamIdNone;

  PsResetReader(d);
  StreamSeek(s, startPos);
  PsBindHeaders(d);
  if (hasVideo) PsSeek(d, SeekAbsolute, 0, 0);
  st->last_pts = 0;
  st->last_video_pts = 0;
  d->probe = false;
  return 1;
}

std::int32_t PsReadElementaryHeader(Tdemuxer* d) {
  TMpegPsState* st = PsState(d);
  st->base_fixed = true;
  st->start_pos = 0;
  Tdemux_video_header* sh = NewVideoHeader(d, 0);
  if (!sh || !EnsureVideoBuffer(d)) return 0;
  sh->seq_info.mpeg1 = TVideoSequenceInfo::NoSequenceHeader;
  d->video->id = 0;
  d->audio->id = Tdemux_stream::StreamIdNone;
  d->sub->id = Tdemux_stream::StreamIdNone;
  PsBindHeaders(d);
  d->probe = true;
  refill(d, d->video);
  buildVideoHeader(d, sh);
  d->probe = false;
  PsResetReader(d);
  StreamSeek(d->stream, 0);
  return sh->bih ? 1 : 0;
}
