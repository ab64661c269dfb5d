#pragma once
// One open audio decoder of the library: every frame of each payload decoded and handed out as
// interleaved signed 16-bit PCM in WAVE channel order; what does not fit the caller's area is
// kept for the next call.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "outside/libcodec/LibDecoder.h"
#include "outside/libcodec/PacketBuffers.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct WAVEFORMATEX;

class TLibAudioDecoder : public TLibDecoder {
 public:
  ~TLibAudioDecoder() override;
  // nullptr when no decoder opens for the codec id and the input type.
  static TLibAudioDecoder* Open(std::uint32_t codecId, const AM_MEDIA_TYPE* mt);
  // The same for a stream known by its subtype's FourCC, its wave format (cbSize is set here)
  // and the codec's header bytes.
  static TLibAudioDecoder* Open(std::uint32_t codecId, std::uint32_t subtypeFourCC, WAVEFORMATEX wf,
                                const std::uint8_t* header, std::size_t headerLength);
  // 0 after a payload the decoder took (or a drain), non-zero when it refused the payload.
  // pDecode/cDecode: the output area; used_bytes: bytes written; Channel, SampleRate: the
  // decoded format.
  std::int32_t Process(TCodecDecodeParam* p) override;
  void Flush() override;
  bool ReInit(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;

 private:
  TLibAudioDecoder() = default;
  bool OpenContext(std::uint32_t codecId, const AM_MEDIA_TYPE* mt);
  void CloseContext();
  bool ReceiveFrames();
  bool Convert(const AVFrame* f);
  void HandOut(TCodecDecodeParam* p);

  AVCodecContext* FCtx = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  TPacketBuffers FBuffers;
  SwrContext* FSwr = nullptr;
  int FSwrFormat = -1, FSwrRate = 0, FSwrChannels = 0;  // what FSwr was made for
  std::vector<std::uint8_t> FPending;  // decoded PCM not handed out yet, from FPendingAt on
  size_t FPendingAt = 0;
  bool FDrained = false;  // the end of stream was sent: new data starts the stream anew
};
