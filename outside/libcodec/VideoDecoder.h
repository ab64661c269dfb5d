#pragma once
// One open video decoder of the library: FFmpeg's decoder for a codec id, fed one payload at a
// time, handing out one picture per call and holding it until the next.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>
#include "outside/libcodec/ColourNormalise.h"
#include "outside/libcodec/LibDecoder.h"
#include "outside/libcodec/PacketBuffers.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class TH264DxvaParser;
class TVc1DxvaParser;

class TLibVideoDecoder : public TLibDecoder {
 public:
  ~TLibVideoDecoder() override;
  // nullptr when no decoder can be opened for the codec.
  static TLibVideoDecoder* Open(std::uint32_t codecId, std::int32_t width, std::int32_t height, std::uint32_t fourcc,
                                const std::uint8_t* header, std::int32_t headerLength, const AM_MEDIA_TYPE* mt);
  // 0 with a picture in the output fields; 1 when none is ready.
  std::int32_t Process(TCodecDecodeParam* p) override;
  void Flush() override;
  // Opens the decoder again with that many threads (one: no frame threads, no picture delay).
  void SetThreadCount(std::int32_t threads) override;
  // Hardware decoding's parser on or off; false when the codec has none (H.264 and VC-1 have).
  bool SetAccel(bool on);
  // The parsers while hardware decoding is on, else null.
  TH264DxvaParser* H264Accel() const { return FH264.get(); }
  TVc1DxvaParser* Vc1Accel() const { return FVc1.get(); }

 private:
  TLibVideoDecoder() = default;
  void SendQueued();
  AVPacket* TakePacket();
  // Cuts a payload into whole pictures for the queue (streams that arrive in pieces).
  void QueueParsed(const std::uint8_t* data, std::int32_t len, std::int64_t pts);
  bool ReceivePicture(TCodecDecodeParam* p);
  void FillOutput(TCodecDecodeParam* p);
  // The picture's quantiser table (one byte a macroblock), when the decoder exported one.
  void ExportQuantisers(TCodecDecodeParam* p);
  bool ConvertTo420(const AVFrame* f);
  TColourSource ColourSource() const;
  const AVFrame* NormaliseColour(const AVFrame* f);

  AVCodecContext* FCtx = nullptr;
  AVFrame* FFrame = nullptr;      // the picture handed out last, referenced until the next one
  AVFrame* FNext = nullptr;       // where the library's next picture is received
  AVFrame* FConverted = nullptr;  // its 4:2:0 copy for formats the caller does not convert
  AVFrame* FNormalised = nullptr;  // its BT.601 studio-range copy when the stream says otherwise
  SwsContext* FSws = nullptr;
  int FSwsWidth = 0, FSwsHeight = 0, FSwsFormat = -1;
  std::deque<AVPacket*> FQueue;  // payloads the decoder has not taken yet, in order
  std::vector<AVPacket*> FSpare;  // emptied records, used again
  TPacketBuffers FBuffers;
  bool FDrainQueued = false;     // an end of stream was asked for
  bool FDraining = false;        // ... and sent
  bool FFed = false;             // something reached the decoder since the last flush
  // MPEG-1/2 from program and transport streams come in PES pieces, not pictures.
  AVCodecParserContext* FParser = nullptr;
  int FCodecId = 0;
  std::vector<std::int8_t> FQuants;  // the last picture's quantiser of each macroblock
  std::int64_t FLastTime = INT64_MIN;  // of the last picture handed out (the library's no-time value)
  std::int64_t FLastStep = 0;
  std::unique_ptr<TH264DxvaParser> FH264;
  std::unique_ptr<TVc1DxvaParser> FVc1;
};
