#pragma once
// One open video encoder of the library: pictures in one of the input formats the parameter
// block names, one packet out per call (none while the encoder still holds a picture).
#include <cstdint>
#include <deque>
#include <vector>
#include "outside/libcodec/LibEncoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// The 72-byte parameter block of the encode entry point, as 32-bit words.
struct TVideoEncodeParams {
  std::uint32_t codecId = 0, fourcc = 0;
  int width = 0, height = 0, aspectX = 0, aspectY = 0, quality = 0;
  std::int32_t frameDuration = 0;  // 100 ns units
  std::uint32_t pixelFormat = 0;   // the library's numbering: 0, 1, 2, 12, 30
  std::uint32_t flags = 0;
  static bool Read(const std::uint32_t* block, TVideoEncodeParams& out);
};

class TLibVideoEncoder : public TLibEncoder {
 public:
  ~TLibVideoEncoder() override;
  bool IsVideo() const override { return true; }
  // nullptr when no encoder of this FFmpeg opens for the parameters.
  static TLibVideoEncoder* Open(const TVideoEncodeParams& p);
  // One picture: planes (packed formats in y alone) with the luma or packed line size in bytes;
  // no picture (y nil) drains what the encoder holds. The bytes written to out, 0 for none.
  int Encode(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int stride, std::uint8_t* out,
             int outSize, bool& key);

 private:
  TLibVideoEncoder() = default;
  bool fill(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int stride);
  AVCodecContext* FCtx = nullptr;
  AVFrame* FFrame = nullptr;
  AVFrame* FInput = nullptr;  // the caller's picture, when it needs converting
  AVPacket* FPacket = nullptr;
  SwsContext* FSws = nullptr;
  int FInputFormat = -1;  // AVPixelFormat of the caller's pictures
  std::int64_t FPts = 0;
  bool FDraining = false;
  // Packets the encoder gave beyond the one a call returns, in order.
  std::deque<std::pair<std::vector<std::uint8_t>, bool>> FQueued;
};
