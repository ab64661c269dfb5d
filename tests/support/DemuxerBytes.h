#pragma once
// A parser opened on bytes held in memory, for the demuxers' unit tests.
#include <QByteArray>
#include <memory>
#include <vector>
#include "demux/common/Demuxer.h"
#include "platform/vcl/MemoryStream.h"

struct TDemuxerFreeing {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};
using TBytesDemuxer = std::unique_ptr<Tdemuxer, TDemuxerFreeing>;

// The demuxer after its open routine and header pass succeeded, else null.
template <class Open>
TBytesDemuxer OpenDemuxerBytes(const QByteArray& bytes, Open open, HWND window = nullptr) {
  auto* s = new TMemoryStream();
  s->Write(bytes.constData(), std::int32_t(bytes.size()));
  s->Seek(0, soBeginning);
  TBytesDemuxer d(NewDemuxer(s, 0, -1, -1, -1));
  d->mainwnd = window;
  if (open(d.get()) != 1 || !d->read_header || d->read_header(d.get()) != 1) return nullptr;
  return d;
}

struct TDrainedPacket {
  QByteArray bytes;
  double pts;
  std::int64_t pos;
  std::int32_t flags;
};

// Every packet the stream gives from here on.
inline std::vector<TDrainedPacket> DrainPackets(Tdemux_stream* ds, int limit = 100000) {
  std::vector<TDrainedPacket> out;
  while (int(out.size()) < limit && FillStreamBuffer(ds)) {
    const Tdemux_packet* p = ds->current;
    out.push_back({QByteArray(reinterpret_cast<const char*>(p->buffer), p->buffer ? p->len : 0), p->pts, p->pos, p->flags});
  }
  return out;
}
