#pragma once
// One open audio encoder of the library (AC-3 for the digital output): interleaved 16-bit PCM
// in WAVE channel order, one frame of the codec's frame size per call.
#include <cstdint>
#include "outside/libcodec/LibEncoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

class TLibAudioEncoder : public TLibEncoder {
 public:
  ~TLibAudioEncoder() override;
  bool IsVideo() const override { return false; }
  // codec id (the program's), channels, rate, bits per second; nullptr when it cannot open.
  static TLibAudioEncoder* Open(std::uint32_t codecId, int channels, int rate, int bitrate);
  // bytes of PCM (one frame, or less: padded with silence) to out; the encoded bytes.
  int Encode(const std::uint8_t* pcm, std::uint32_t bytes, std::uint8_t* out, int outSize);

 private:
  TLibAudioEncoder() = default;
  AVCodecContext* FCtx = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  SwrContext* FSwr = nullptr;
};
