// Any bytes as a Matroska file: the open either fails or gives streams that end, every packet's
// payload lies within its length, seeks anywhere keep that true, and a thumbnail copy reads and
// goes without touching what the first state owns.
#include "demux/common/Demuxer.h"
#include "demux/mkv/MkvDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void drain(Tdemux_stream* ds, int limit) {
  volatile std::uint8_t sink = 0;
  for (int n = 0; n < limit && FillStreamBuffer(ds); ++n) {
    const Tdemux_packet* p = ds->current;
    if (p->len < 0) std::abort();
    for (std::int32_t i = 0; i < p->len; i += 97) sink = sink ^ p->buffer[i];
    if (p->len > 0) sink = sink ^ p->buffer[p->len - 1];
  }
}

// The copy the splitter's thumbnails read through: its own video stream, no headers of its own.
void readThroughCopy(Tdemuxer* d) {
  if (!d->video || d->video->id < 0) return;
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
  drain(copy->video, 20);
  copy->stream = nullptr;
  FreeDemuxer(copy);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tdemuxer* d = NewDemuxer(new TBufferedStreamReader(new TPointerStream(data, std::int64_t(size)), 4096), 0, -1, -1, -1);
  if (OpenMkvDemuxer(d) && d->read_header(d) == 1) {
    drain(d->video, 2000);
    drain(d->audio, 2000);
    for (double t : {0.5, 0.0, 3.0}) {
      SeekDemuxer(d, SeekAbsolute, 0, t);
      drain(d->video, 50);
      drain(d->audio, 50);
    }
    SeekDemuxer(d, SeekAbsolute | SeekFraction, 0, 0.7);
    drain(d->audio, 50);
    readThroughCopy(d);
    double length = 0;
    d->demux_control(d, DemuxCtrlTimeLength, &length);
    TInt64List keys;
    d->demux_keyframe(d, &keys, 0);
  }
  FreeDemuxer(d);
  return 0;
}
