// Any bytes as an MP4 file: the open either fails or gives streams that end, every packet's
// payload lies within its length, and seeks anywhere keep that true.
#include "demux/common/Demuxer.h"
#include "demux/mp4/MovDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// A packet's bytes are touched so that a bad length shows up under the sanitizer.
void drain(Tdemux_stream* ds, int limit) {
  volatile std::uint8_t sink = 0;
  for (int n = 0; n < limit && FillStreamBuffer(ds); ++n) {
    const Tdemux_packet* p = ds->current;
    if (p->len < 0) std::abort();
    for (std::int32_t i = 0; i < p->len; i += 97) sink = sink ^ p->buffer[i];
    if (p->len > 0) sink = sink ^ p->buffer[p->len - 1];
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tdemuxer* d = NewDemuxer(new TBufferedStreamReader(new TPointerStream(data, std::int64_t(size)), 4096), 0, -1, -1, -1);
  if (OpenMovDemuxer(d) && d->read_header(d) == 1) {
    drain(d->video, 2000);
    drain(d->audio, 2000);
    for (double t : {0.5, 0.0, 3.0}) {
      SeekDemuxer(d, SeekAbsolute, 0, t);
      drain(d->video, 50);
      drain(d->audio, 50);
    }
    SeekDemuxer(d, SeekAbsolute | SeekFraction, 0, 0.7);
    drain(d->audio, 50);
    SeekDemuxer(d, 0, 0, -1.0);
    drain(d->video, 50);
    double length = 0;
    d->demux_control(d, DemuxCtrlTimeLength, &length);
    TInt64List keys;
    d->demux_keyframe(d, &keys, 0);
  }
  FreeDemuxer(d);
  return 0;
}
