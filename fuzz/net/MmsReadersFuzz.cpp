// Any bytes as what an MMS server sends: the HTTP header chunks and chunk stream from the bytes
// already received, and the TCP messages through a socket pair.
#include "demux/asf/AsfDemuxer.h"
#include "demux/net/AsfStreaming.h"
#include "demux/net/NetConnect.h"
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// The chunk and TCP runs parse no header first, so the packet size they work with is set here by
// hand.
Tdemuxer* newDemuxer(const std::uint8_t* data, std::size_t size) {
  Tdemuxer* d = NewDemuxer(nullptr, 0, -1, -1, -1);
  auto* ctrl = new Tstreaming_ctrl();
  d->streaming_ctrl = ctrl;
  SetStreamingBuffer(ctrl, data, size);
  AsfEnsurePriv(d)->packetsize = 1500;
  return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(4096);
  Tdemuxer* d = newDemuxer(data, size);
  d->streaming_ctrl->data = new Tasf_streaming_ctrl();
  // The block is kept as a bare pointer, so its deleter is stored beside it and casts back to the
  // type allocated above.
  d->streaming_ctrl->data_free = [](void* p) { delete static_cast<Tasf_streaming_ctrl*>(p); };
  AsfHttpParseHeader(d, d->streaming_ctrl);
  FreeDemuxer(d);

  // A fresh demuxer starts the chunk reader at byte 0, not where the header parser stopped.
  d = newDemuxer(data, size);
  for (int i = 0; i < 64 && AsfHttpChunkRead(d, out.data(), 4096, d->streaming_ctrl) > 0; ++i) {
  }
  FreeDemuxer(d);

  int pair[2];
  // One thread writes everything before it reads, so the input must fit in the socket buffer or
  // write would block for good.
  if (size < 200000 && socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
    d = newDemuxer(nullptr, 0);
    d->sockhan = pair[0];
    std::size_t at = 0;
    while (at < size) {
      const ssize_t n = write(pair[1], data + at, size - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    // Marks the end of the stream: a read past the last byte returns 0 instead of waiting.
    shutdown(pair[1], SHUT_WR);
    for (int i = 0; i < 64 && AsfMmstRead(d, out.data(), 4096, d->streaming_ctrl) > 0; ++i) {
    }
    close(pair[1]);
    CloseSocket(d->sockhan);
    FreeDemuxer(d);
  }
  return 0;
}
