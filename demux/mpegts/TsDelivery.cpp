// Handing an assembled PES to its demux stream: times relative to the stream's first, ADTS AAC
// cut into frames, and the byte-rate statistics.
#include <cmath>
#include "demux/common/AdtsReframer.h"
#include "demux/mpegts/TsInternal.h"

namespace {
// Sums playing time over continuous runs of stamps, so a jump of more than a second either way
// closes the run and the gap is left out: 10.0, 10.5, 50.0 adds 0.5 to duration and starts a new
// run at 50.0.
void countStats(TTsStats& s, double ts, std::int32_t bytes) {
  if (std::fabs(ts - s.last) > 1.0) {
    s.duration += s.last - s.first;
    s.first = s.last = ts;
  } else {
    s.last = ts;
  }
  s.bytes += bytes;
}

// ADTS AAC in PES is cut into frames here; SL-packetised AAC already comes as raw frames.
bool needsAdtsFraming(Tdemuxer* d, Tdemux_stream* ds) {
  const Tts_pid_stream* rec = TsRecordOf(d, ds);
  if (rec && rec->format == EsMpeg4SLStream) return false;
  const Tdemux_audio_header* sh = ds && ds->id >= 0 ? d->a_streams[ds->id] : nullptr;
  // The stream header's format decides when there is one; the PID record is only the fallback.
  return sh ? sh->format == EsAacAudio : rec && rec->format == EsAacAudio;
}
}  // namespace

std::int32_t TsFillPacket(Tdemuxer* d, Tts_priv* st, int slot) {
  TTsSlot& sl = st->assembling[slot];
  Tdemux_packet* dp = sl.pack;
  if (!dp) return 0;
  // The slot gives up the packet before any return, so a later flush cannot deliver or free it a
  // second time.
  sl.pack = nullptr;
  const std::int32_t n = sl.offset;
  sl.offset = 0;
  if (n <= 0 || !sl.ds) {
    FreeDemuxPacket(dp);
    return 0;
  }
  ResizeDemuxPacket(dp, n);
  double ts = dp->pts;
  if (ts > 0) {
    // The first positive stamp of any slot becomes the zero point for all three, keeping them in
    // step: after 5.0, a stamp of 7.5 becomes 2.5.
    if (st->first_pts <= 0) st->first_pts = ts;
    const double raw = ts;
    ts -= st->first_pts;
    dp->pts = ts;
    if (slot == TsSlotVideo) countStats(st->vstats, raw, n);
    if (slot == TsSlotAudio) countStats(st->astats, raw, n);
    if (slot == TsSlotVideo) {
      const double seconds = st->vstats.duration + (st->vstats.last - st->vstats.first);
      // Waiting for more than a second of video keeps the divisor well away from zero.
      if (seconds > 1) st->video_byte_rate = std::int32_t(std::llround(double(st->vstats.bytes) / seconds));
    }
  }
  if (slot == TsSlotAudio && needsAdtsFraming(d, sl.ds)) {
    ReframeAdtsPayload(sl.ds, dp->buffer, n, ts, dp->pos);
    FreeDemuxPacket(dp);
    return n;
  }
  AddStreamPacket(sl.ds, dp);
  return n;
}

void TsFlushStreams(Tdemuxer* d, Tts_priv* st) {
  for (int slot = 0; slot < 3; ++slot)
    if (st->assembling[slot].offset > 0) TsFillPacket(d, st, slot);
  // Frees packets still empty; delivered ones have already left their slots.
  TsFreeSlots(st, true, true, true);
}

void TsFreeSlots(Tts_priv* st, bool audio, bool video, bool sub) {
  const bool which[3] = {audio, video, sub};
  for (int slot = 0; slot < 3; ++slot) {
    if (!which[slot]) continue;
    FreeDemuxPacket(st->assembling[slot].pack);
    st->assembling[slot].pack = nullptr;
    st->assembling[slot].offset = 0;
  }
}
