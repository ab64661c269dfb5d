// Seeking by bisection over the file: a page's granule position gives its time; with video the
// reading then steps back to the first key frame before the target.
#include "demux/common/StreamReaders.h"
#include "demux/ogg/OggInternal.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstring>
#include <optional>

namespace {
constexpr std::int64_t kProbeStep = 4096, kBisectEnd = 8192, kWindow = 32768, kAudioNear = 2097152;

// The time of the first page from pos of a stream that has a track; nothing at the end.
std::optional<double> probe(Tdemuxer* d, std::int64_t pos) {
  Togg_priv* priv = OggPriv(d);
  ogg_restart_at(d, pos);
  // A page of no track (or without a time) is passed over: the next one is looked at.
  for (int pages = 0; pages < 64 && ogg_next_page(d); ++pages) {
    const ogg_int64_t g = priv->calls.ogg_page_granulepos(&priv->page);
    const int serial = priv->calls.ogg_page_serialno(&priv->page);
    for (auto& t : priv->tracks)
      if (t->state.serialno == serial && g >= 0) return ogg_granule_time(priv, t.get(), g);
  }
  return std::nullopt;
}

void finishAt(Tdemuxer* d, std::int64_t lo, double& result) {
  Togg_priv* priv = OggPriv(d);
  ogg_restart_at(d, std::max<std::int64_t>(lo, 0));
  ogg_reset_tracks(priv, lo > 0);
  if (lo <= 0) result = 0;
}
}  // namespace

double ogg_demux_seek(Tdemuxer* d, std::int32_t, std::uint8_t keyframe, double t) {
  Togg_priv* priv = OggPriv(d);
  if (!priv) return -1.0;
  ogg_reset_tracks(priv, true);
  double result = -1.0;
  std::int64_t lo = 0, hi = d->stream->GetSize();
  double tlo = 0, thi = 0;
  ogg_demux_control(d, DemuxCtrlTimeLength, &thi);
  if (!(t > 0) || hi <= 0 || !(thi > 0)) {
    finishAt(d, 0, result);
    return result;
  }
  std::int64_t lastProbe = 0;
  int ends = 0;
  while (hi - lo > kBisectEnd) {
    std::int64_t pos = std::int64_t((t - tlo) * double(hi - lo) / std::max(thi - tlo, 1e-9) + double(lo));
    pos = std::clamp(pos, lo, hi);
    if (hi - pos < kProbeStep)
      pos = std::max<std::int64_t>(hi - kProbeStep, 0);
    else if (pos - lo < kProbeStep)
      pos = lo + kProbeStep;
    lastProbe = pos;
    const std::optional<double> time = probe(d, pos);
    if (!time) {
      if (++ends >= 2) break;
      hi = pos;
      continue;
    }
    if (*time >= t) {
      hi = pos;
      thi = *time;
    } else {
      lo = pos;
      tlo = *time;
    }
  }
  const bool video = d->video && d->video->id >= 0 && std::size_t(d->video->id) < priv->tracks.size();
  if (!video) {
    finishAt(d, lo, result);
    return result;
  }
  // The first key frame from a window before the target: the window moves back until one is met.
  Togg_track* vt = priv->tracks[std::size_t(d->video->id)].get();
  const TOggCalls& c = priv->calls;
  std::int64_t window = keyframe ? StreamTell(d->stream) : lastProbe - kWindow;
  for (int moves = 0; moves < 4096; ++moves) {
    if (window <= 0) {
      finishAt(d, 0, result);
      return result;
    }
    ogg_restart_at(d, window);
    ogg_reset_tracks(priv, true);
    double audioTime = -1;
    std::int64_t audioPage = -1;
    while (ogg_next_page(d)) {
      Togg_track* tr = ogg_find_track(priv, &priv->page);
      if (!tr || c.ogg_stream_pagein(&tr->state, &priv->page) != 0) break;
      ogg_packet op;
      while (c.ogg_stream_packetout(&tr->state, &op) == 1) {
        TOggPacketTime pt;
        if (tr == vt) {
          if (!ogg_read_packet(d, tr, op, pt) || op.granulepos == 0) continue;
          if (!pt.key || tr->lastpos <= 0) continue;
          if (pt.time > t + 1e-9 && window > 0 && priv->page_pos > lo) break;
          result = pt.time;
          if (audioPage >= 0 && priv->page_pos - audioPage < kAudioNear) result = audioTime;
          Tdemux_packet* dp = NewDemuxPacket(std::int32_t(op.bytes));
          if (dp) {
            if (op.bytes > 0) std::memcpy(dp->buffer, op.packet, std::size_t(op.bytes));
            dp->pts = pt.time;
            dp->flags = 1;
            dp->pos = priv->page_pos;
            AddStreamPacket(d->video, dp);
          }
          priv->current = tr;
          return result;
        }
        if (d->audio && d->audio->id >= 0 && ogg_track_number(priv, tr) == d->audio->id && ogg_read_packet(d, tr, op, pt) &&
            pt.time > 0) {
          audioTime = pt.time;
          audioPage = priv->page_pos;
        }
      }
      if (priv->page_pos > lo + kWindow) break;
    }
    window -= kWindow;
  }
  finishAt(d, lo, result);
  return result;
}
