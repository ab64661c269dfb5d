#pragma once
#include <cstddef>
// MPEG audio (layers 1 to 3) through libmad, from a stream cut anywhere.
#include <mad.h>
#include "codecs/audio/BaseAudioCodec.h"
#include "codecs/audio/InputBuffer.h"

class TLibMadCodecAudio : public TBaseAudioCodec {
 public:
  ~TLibMadCodecAudio() override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override;
  // The last frame: libmad decodes it only with guard bytes behind it.
  bool drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) override;

 private:
  bool run(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength);

  void (*mad_synth_init)(mad_synth*) = nullptr;
  void (*mad_stream_init)(mad_stream*) = nullptr;
  void (*mad_stream_finish)(mad_stream*) = nullptr;
  void (*mad_frame_init)(mad_frame*) = nullptr;
  void (*mad_frame_finish)(mad_frame*) = nullptr;
  void (*mad_synth_frame)(mad_synth*, const mad_frame*) = nullptr;
  int (*mad_frame_decode)(mad_frame*, mad_stream*) = nullptr;
  void (*mad_stream_buffer)(mad_stream*, const unsigned char*, unsigned long) = nullptr;
  bool inited = false;
  TAudioInputBuffer FBufer;
  bool FFreeFormat = false;  // single-channel layer II frames are marked free format
  std::ptrdiff_t FChainAt = -1;  // where in the buffer the chain of frames marked goes on
  mad_synth synth{};
  mad_stream stream{};
  mad_frame frame{};
};
