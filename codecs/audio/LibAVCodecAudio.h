#pragma once
// The audio wrapper over the general codec library: a decoder for any codec it knows, or (opened
// without a media type) an encoder.
#include "codecs/audio/BaseAudioCodec.h"
#include "codecs/video/CodecDecodeParam.h"

class TLibAVCodecAudio : public TBaseAudioCodec {
 public:
  ~TLibAVCodecAudio() override;
  void ReInit(const AM_MEDIA_TYPE* mt) override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override;
  bool drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) override;

  bool InitEnc(int sample, int ch, int bitrate);
  // One frame of interleaved 16-bit PCM (bytes) into frame; the encoded byte count.
  int encode(std::uint8_t* frame, std::uint32_t bytes, const std::uint8_t* pcm);

  void* FFilter = nullptr;
  TCodecDecodeParam FParam{};
  std::int32_t FMode = 0;  // 0 nothing open, 1 decoder, 2 encoder

 private:
  bool BindLibrary(const QString& dllName);
  bool run(std::uint32_t flags, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
           std::uint32_t dstLength, std::int32_t& actualDstLength);

  void* (*Codec_DecodeInit)(std::uint32_t, std::int32_t, std::int32_t, std::uint32_t, const std::uint8_t*, std::int32_t,
                            const AM_MEDIA_TYPE*, void*) = nullptr;
  void (*Codec_DecodeReInit)(void*, std::uint32_t, const AM_MEDIA_TYPE*) = nullptr;
  std::int32_t (*Codec_DecodeProcess)(void*, TCodecDecodeParam*) = nullptr;
  void (*Codec_DecodeSeek)(void*) = nullptr;
  void (*Codec_DecodeFlush)(void*, std::int64_t, std::int64_t, double) = nullptr;
  void (*Codec_DecodeFree)(void*) = nullptr;
  void* (*Codec_EncodeInit)(void*) = nullptr;
  std::int32_t (*Codec_EncodeProcess)(void*, std::uint8_t*, std::int32_t, std::int32_t, std::uint32_t,
                                      const std::uint8_t*, std::int32_t, std::int32_t) = nullptr;
  void (*Codec_EncodeFree)(void*) = nullptr;
};
