// Packet records, their payloads, and the per-stream queues they travel through.
#include "demux/common/Demuxer.h"
#include "demux/common/PacketPool.h"
#include "demux/common/StreamReaders.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

Tdemux_packet* NewDemuxPacket(std::int32_t len) {
  if (len > MaxDemuxPacketLen) return nullptr;
  auto* dp = static_cast<Tdemux_packet*>(PacketPool.Alloc());
  if (!dp) return nullptr;
  dp->refcount = 1;
  if (len > 0) {
    dp->buffer = static_cast<std::uint8_t*>(std::malloc(std::size_t(len) + DemuxPacketPadding));
    if (!dp->buffer) {
      PacketPool.DeAlloc(dp);
      return nullptr;
    }
    std::memset(dp->buffer + len, 0, DemuxPacketPadding);
    dp->len = len;
  }
  return dp;
}

Tdemux_packet* CopyDemuxPacket(const Tdemux_packet* dp) {
  if (!dp) return nullptr;
  Tdemux_packet* copy = NewDemuxPacket(dp->len);
  if (copy && dp->len > 0 && dp->buffer) std::memcpy(copy->buffer, dp->buffer, std::size_t(dp->len));
  return copy;
}

void FreeDemuxPacket(Tdemux_packet* dp) {
  if (!dp) return;
  if (dp->master) {
    FreeDemuxPacket(dp->master);
    PacketPool.DeAlloc(dp);
    return;
  }
  if (dp->refcount-- > 1) return;
  std::free(dp->buffer);
  PacketPool.DeAlloc(dp);
}

bool ResizeDemuxPacket(Tdemux_packet* dp, std::int32_t len) {
  if (!dp) return false;
  if (len <= 0) {
    std::free(dp->buffer);
    dp->buffer = nullptr;
    dp->len = 0;
    return true;
  }
  if (len > MaxDemuxPacketLen) return false;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(dp->buffer, std::size_t(len) + DemuxPacketPadding));
  if (!grown) return false;
  const std::int32_t keep = dp->buffer ? std::clamp(dp->len, 0, len) : 0;
  std::memset(grown + keep, 0, std::size_t(len - keep) + DemuxPacketPadding);
  dp->buffer = grown;
  dp->len = len;
  return true;
}

void AddStreamPacket(Tdemux_stream* ds, Tdemux_packet* dp) {
  if (!dp) return;
  if (!ds) {
    FreeDemuxPacket(dp);
    return;
  }
  dp->next = nullptr;
  if (ds->last)
    ds->last->next = dp;
  else
    ds->first = dp;
  ds->last = dp;
  ++ds->packs;
  ds->bytes += dp->len;
}

bool ReadStreamPacket(Tdemux_stream* ds, TStream* stream, std::int32_t len, double pts, std::int64_t pos,
                      std::int32_t flags) {
  Tdemux_packet* dp = NewDemuxPacket(len);
  if (!dp) return false;
  const std::int32_t got = StreamRead(stream, dp->buffer, len);
  if (got <= 0 && len > 0) {
    FreeDemuxPacket(dp);
    return false;
  }
  if (got < len) {
    // A short read at the end of the file: only what arrived goes on, zero padding behind it.
    std::memset(dp->buffer + got, 0, std::size_t(len - got));
    dp->len = got;
  }
  dp->pts = pts;
  dp->pos = pos;
  dp->flags = flags;
  AddStreamPacket(ds, dp);
  return got == len;
}

namespace {
void releaseCurrent(Tdemux_stream* ds) {
  FreeDemuxPacket(ds->current);
  ds->current = nullptr;
  ds->buffer = nullptr;
  ds->buffer_pos = 0;
  ds->buffer_size = 0;
}

bool queueFull(const Tdemux_stream* other) {
  return other && (other->packs >= MaxQueuedPackets || other->bytes >= MaxQueuedBytes);
}

// The stream whose queue limits filling ds: audio waits on video and video on audio.
const Tdemux_stream* limitingStream(const Tdemux_stream* ds) {
  const Tdemuxer* demuxer = ds->demuxer;
  if (!demuxer) return nullptr;
  if (ds == demuxer->audio) return demuxer->video;
  if (ds == demuxer->video) return demuxer->audio;
  return nullptr;
}

void takeFirst(Tdemux_stream* ds) {
  Tdemux_packet* dp = ds->first;
  ds->buffer = dp->buffer;
  ds->buffer_pos = 0;
  ds->buffer_size = dp->len;
  ds->pos = dp->pos;
  ds->dpos += dp->len;
  ++ds->pack_no;
  if (dp->pts != 0) {
    ds->pts = dp->pts;
    ds->pts_bytes = 0;
  }
  ds->pts_bytes += dp->len;
  ds->flags = dp->flags;
  ds->bytes -= dp->len;
  ds->current = dp;
  ds->first = dp->next;
  if (!ds->first) ds->last = nullptr;
  dp->next = nullptr;
  --ds->packs;
}
}  // namespace

std::int32_t FillStreamBuffer(Tdemux_stream* ds) {
  if (!ds) return 0;
  releaseCurrent(ds);
  const Tdemux_stream* other = limitingStream(ds);
  Tdemuxer* demuxer = ds->demuxer;
  for (;;) {
    if (ds->packs > 0) {
      takeFirst(ds);
      return 1;
    }
    // An ended stream still hands out what its parser queued on the way to the end.
    if (ds->eof) break;
    if (queueFull(other)) break;
    std::int32_t more = 0;
    try {
      if (demuxer && demuxer->demux_fill_buffer) more = demuxer->demux_fill_buffer(demuxer, ds);
    } catch (...) {
      // A parser that fails on damaged data ends the stream, never the caller.
      more = 0;
    }
    if (more == 0) ds->eof = 1;
  }
  releaseCurrent(ds);
  return 0;
}

std::int32_t FillStreamBufferOf(Tdemux_stream** ds) { return ds ? FillStreamBuffer(*ds) : 0; }

void FreeStreamPackets(Tdemux_stream* ds) {
  if (!ds) return;
  for (Tdemux_packet* dp = ds->first; dp;) {
    Tdemux_packet* next = dp->next;
    FreeDemuxPacket(dp);
    dp = next;
  }
  if (Tdemux_packet* asf = ds->asf_packet) {
    std::free(asf->buffer);
    PacketPool.DeAlloc(asf);
    ds->asf_packet = nullptr;
  }
  ds->first = ds->last = nullptr;
  ds->packs = 0;
  ds->bytes = 0;
  releaseCurrent(ds);
  ds->pts = 0;
  ds->pts_bytes = 0;
}
