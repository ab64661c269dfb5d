#pragma once
// A stream whose reads come from a network demuxer's streaming read, so stream-based parsers can
// run over a connection. Seeking only moves the reported position.
#include "platform/vcl/Stream.h"

struct Tdemuxer;

// What a seek from the end reports when the length is unknown: a size no real stream has.
constexpr std::int64_t NetworkUnknownSize = std::int64_t(1) << 36;

class TNetworkStream : public TStream {
 public:
  explicit TNetworkStream(Tdemuxer* demuxer) : Fdemuxer(demuxer) {}
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  Tdemuxer* Fdemuxer;
  std::int64_t FPosition = 0;
};
