#pragma once
// Any bytes through one container parser: the open either fails or gives streams that end,
// every packet's payload lies within its length, seeks anywhere keep that true, and a thumbnail
// copy (as the splitter makes one) reads and goes without touching what the first state owns.
#include "demux/common/Demuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzrun {
// A packet's bytes are touched so that a bad length shows up under the sanitizer.
inline void Drain(Tdemux_stream* ds, int limit) {
  volatile std::uint8_t sink = 0;
  for (int n = 0; n < limit && FillStreamBuffer(ds); ++n) {
    const Tdemux_packet* p = ds->current;
    if (p->len < 0) std::abort();
    for (std::int32_t i = 0; i < p->len; i += 97) sink = sink ^ p->buffer[i];
    if (p->len > 0) sink = sink ^ p->buffer[p->len - 1];
  }
}

inline void ReadThroughCopy(Tdemuxer* d) {
  if (!d->demux_clone || !d->video || d->video->id < 0) return;
  auto* copy = new Tdemuxer(*d);
  copy->video = NewDemuxerStream(copy, d->video->id);
  for (auto& sh : copy->a_streams) sh = nullptr;
  for (auto& sh : copy->v_streams) sh = nullptr;
  for (auto& sh : copy->s_streams) sh = nullptr;
  copy->audio = copy->sub = nullptr;
  copy->videobuffer = nullptr;
  copy->init_title = nullptr;
  copy->streaming_ctrl = nullptr;
  copy->demux_close = nullptr;
  d->demux_clone(copy);
  if (copy->priv != d->priv) copy->demux_close = d->demux_close;
  SeekDemuxer(copy, SeekAbsolute, 1, 1.5);
  Drain(copy->video, 20);
  copy->stream = nullptr;
  if (copy->priv == d->priv) copy->priv = nullptr;
  FreeDemuxer(copy);
}
}  // namespace fuzzrun

template <typename Open>
int RunDemuxerOnBytes(Open open, const std::uint8_t* data, std::size_t size, bool clone = true) {
  Tdemuxer* d = NewDemuxer(new TBufferedStreamReader(new TPointerStream(data, std::int64_t(size)), 4096), 0, -1, -1, -1);
  if (open(d) && d->read_header(d) == 1) {
    fuzzrun::Drain(d->video, 2000);
    fuzzrun::Drain(d->audio, 2000);
    for (double t : {0.5, 0.0, 3.0}) {
      SeekDemuxer(d, SeekAbsolute, 0, t);
      fuzzrun::Drain(d->video, 50);
      fuzzrun::Drain(d->audio, 50);
    }
    SeekDemuxer(d, SeekAbsolute | SeekFraction, 0, 0.7);
    fuzzrun::Drain(d->audio, 50);
    SeekDemuxer(d, 0, 0, -1.0);
    fuzzrun::Drain(d->video, 50);
    if (clone) fuzzrun::ReadThroughCopy(d);
    if (d->demux_open_progress) d->demux_open_progress(d);
    double length = 0;
    if (d->demux_control) d->demux_control(d, DemuxCtrlTimeLength, &length);
    TInt64List keys;
    if (d->demux_keyframe) d->demux_keyframe(d, &keys, 0);
  }
  FreeDemuxer(d);
  return 0;
}
