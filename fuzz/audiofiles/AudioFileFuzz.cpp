// Any bytes as a plain audio file, for the ADTS and the MPEG-audio/WAV/FLAC demuxers: the header
// read either fails or gives a stream that ends, every packet within its length, after seeks too.
#include "demux/aac/AacDemuxer.h"
#include "demux/common/Demuxer.h"
#include "demux/mpegaudio/MpegAudioDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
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
    if (p->len > 0) sink = sink ^ p->buffer[0] ^ p->buffer[p->len - 1];
  }
}

void run(const std::uint8_t* data, std::size_t size, bool (*open)(Tdemuxer*)) {
  Tdemuxer* d = NewDemuxer(new TBufferedStreamReader(new TPointerStream(data, std::int64_t(size)), 4096), 0, -1, -1, -1);
  if (open(d) && d->read_header(d) == 1) {
    drain(d->audio, 5000);
    for (double t : {0.5, 0.0, 2.0}) {
      SeekDemuxer(d, SeekAbsolute, 0, t);
      drain(d->audio, 20);
    }
    SeekDemuxer(d, SeekAbsolute | SeekFraction, 0, 0.5);
    drain(d->audio, 20);
    double length = 0;
    d->demux_control(d, DemuxCtrlTimeLength, &length);
  }
  FreeDemuxer(d);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run(data, size, OpenAacDemuxer);
  run(data, size, OpenMpegAudioDemuxer);
  return 0;
}
