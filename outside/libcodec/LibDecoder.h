#pragma once
// What the decode entry points hold behind a context: a video or an audio decoder.
#include "codecs/video/CodecDecodeParam.h"

class TLibDecoder {
 public:
  virtual ~TLibDecoder() = default;
  // 0 on success (video: a picture is ready); other values as each kind says.
  virtual std::int32_t Process(TCodecDecodeParam* p) = 0;
  virtual void Flush() = 0;
  // Reopens the decoder for another codec id or input type; false leaves it closed.
  virtual bool ReInit(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) { return false; }
  // The decoding threads asked for before the first payload (0: the decoder's own choice).
  virtual void SetThreadCount(std::int32_t) {}
};
