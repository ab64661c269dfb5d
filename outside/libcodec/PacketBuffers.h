#pragma once
// Payload copies for the library's decoders in reused, zero-padded buffers: the decoders may
// read past a payload and keep it while their threads work, so each packet needs a buffer of
// its own, but not a new allocation each time.
#include <cstdint>

struct AVBufferPool;
struct AVPacket;

class TPacketBuffers {
 public:
  TPacketBuffers() = default;
  TPacketBuffers(const TPacketBuffers&) = delete;
  TPacketBuffers& operator=(const TPacketBuffers&) = delete;
  ~TPacketBuffers();
  // pkt (empty) takes a copy of the payload; false when no memory was left.
  bool Fill(AVPacket* pkt, const std::uint8_t* data, int size);

 private:
  AVBufferPool* FPool = nullptr;
  int FSize = 0;  // of each buffer, padding included
};
