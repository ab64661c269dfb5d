#include "outside/libcodec/PacketBuffers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}
#include <cstring>

TPacketBuffers::~TPacketBuffers() { av_buffer_pool_uninit(&FPool); }

bool TPacketBuffers::Fill(AVPacket* pkt, const std::uint8_t* data, int size) {
  if (size < 0 || size > INT32_MAX / 2 - AV_INPUT_BUFFER_PADDING_SIZE) return false;
  if (!FPool || size + AV_INPUT_BUFFER_PADDING_SIZE > FSize) {
    // A larger payload: a pool of larger buffers (those still in a decoder go when it is done).
    av_buffer_pool_uninit(&FPool);
    FSize = size + size / 2 + AV_INPUT_BUFFER_PADDING_SIZE;
    FPool = av_buffer_pool_init(std::size_t(FSize), nullptr);
    if (!FPool) return false;
  }
  pkt->buf = av_buffer_pool_get(FPool);
  if (!pkt->buf) return false;
  pkt->data = pkt->buf->data;
  pkt->size = size;
  if (size > 0) std::memcpy(pkt->data, data, std::size_t(size));
  std::memset(pkt->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  return true;
}
