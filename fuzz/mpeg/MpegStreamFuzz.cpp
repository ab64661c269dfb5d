// Any bytes as a program or transport stream: the header read fails or gives streams that end,
// every packet within its length, through seeks and the splitter's picture assembly too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "demux/common/Demuxer.h"
#include "demux/mpegps/MpegPsDemuxer.h"
#include "demux/mpegts/MpegTsDemuxer.h"
#include "demux/splitter/SplitterFrameAssembly.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/vcl/MemoryStream.h"

namespace {
// Runs each input twice, as a program stream and as a transport stream, with a fresh demuxer each
// time. After a good header read, video goes through picture assembly where that applies, audio
// and subtitles are drained directly, and shorter rounds follow each seek. Packets pass through
// one check that aborts on a negative length and folds the first and last byte into this volatile,
// so the reads are not optimized away.
volatile std::uint8_t sink = 0;

void touch(const Tdemux_packet* p) {
  if (p->len < 0) std::abort();
  if (p->len > 0) sink = sink ^ p->buffer[0] ^ p->buffer[p->len - 1];
}

void drain(Tdemux_stream* ds, int limit) {
  for (int n = 0; n < limit && FillStreamBuffer(ds); ++n) touch(ds->current);
}

void assemble(Tdemuxer* d, int limit) {
  if (!TVideoFrameAssembler::Applies(d)) return drain(d->video, limit);
  // A new assembler for each call means no half-built picture is carried over a seek.
  TVideoFrameAssembler assembler;
  for (int n = 0; n < limit; ++n) {
    bool consumed = false;
    Tdemux_packet* picture = assembler.Next(d, d->video, consumed);
    if (picture) {
      touch(picture);
      FreeDemuxPacket(picture);
    } else if (!consumed) {
      break;
    }
  }
}

void run(const std::uint8_t* data, std::size_t size, bool (*open)(Tdemuxer*), const GUID& clsid) {
  Tdemuxer* d = NewDemuxer(new TBufferedStreamReader(new TPointerStream(data, std::int64_t(size)), 4096), 0, -1, -1, -1);
  // Set before open and before the assembler is asked whether it applies to this demuxer.
  d->clsid = clsid;
  if (open(d) && d->read_header(d) == 1) {
    assemble(d, 3000);
    drain(d->audio, 3000);
    drain(d->sub, 100);
    for (double t : {0.5, 0.0, 2.0}) {
      SeekDemuxer(d, SeekAbsolute, 1, t);
      assemble(d, 20);
      drain(d->audio, 20);
    }
    // With the fraction flag 0.5 means halfway through the stream, not half a second.
    SeekDemuxer(d, SeekAbsolute | SeekFraction, 0, 0.5);
    drain(d->video, 20);
    double length = 0;
    d->demux_control(d, DemuxCtrlTimeLength, &length);
  }
  FreeDemuxer(d);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run(data, size, OpenMpegPsDemuxer, CLSID_SplitterMPEGPS);
  run(data, size, OpenMpegTsDemuxer, CLSID_SplitterMPEGTS);
  return 0;
}
