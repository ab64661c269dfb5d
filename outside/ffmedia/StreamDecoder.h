#pragma once
// FFmpeg helpers the engine stand-ins share: a stream's decoder, opened, and stream times in ms.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <cstdint>

// Nil when FFmpeg has no decoder for the stream or it does not open.
inline AVCodecContext* OpenStreamDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c || avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

// AV_NOPTS_VALUE stays so.
inline std::int64_t StreamMs(std::int64_t ts, AVRational base) {
  return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(ts, base, AVRational{1, 1000});
}
