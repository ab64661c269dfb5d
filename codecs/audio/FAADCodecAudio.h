#pragma once
// AAC through FAAD2: bare access units with the decoder configuration of the media type, or an
// ADTS stream that the wrapper frames itself.
#include <neaacdec.h>
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"
#include "codecs/audio/FaacApi.h"

class TFAADCodecAudio : public TBaseAudioCodec {
 public:
  ~TFAADCodecAudio() override;
  void ReInit(const AM_MEDIA_TYPE* mt) override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override {
    FSumAAC.clear();
    return true;
  }

  // The encoder: ch channels of 16-bit PCM at sample Hz, bitrate kbit/s; use_raw gives bare
  // access units (LC, configuration in Fdecoder_specific_buffer), else ADTS frames.
  bool InitEnc(const QString& dllName, int sample, int ch, int bitrate, bool use_raw);
  // Bytes of AAC written at dst (room for 204800): 0 while a frame is still filling.
  int encode(const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst);

  mp4AudioSpecificConfig Finfo{};
  unsigned char* Fdecoder_specific_buffer = nullptr;
  unsigned long Fdecoder_specific_len = 0;
  unsigned long Fsamples_input = 0;
  unsigned long Fmax_bytes_output = 0;
  bool FIsRaw = false;  // the input is an ADTS stream

 private:
  std::vector<std::uint8_t> ChooseConfig(const AM_MEDIA_TYPE* mt);
  bool Open(const std::vector<std::uint8_t>& config, unsigned long* rate, unsigned char* channels);
  bool Deliver(const NeAACDecFrameInfo& info, const std::int16_t* samples, std::uint8_t*& dst, std::uint32_t& room,
               std::int32_t& actualDstLength);

  NeAACDecHandle (*faacDecOpen)() = nullptr;
  void (*faacDecClose)(NeAACDecHandle) = nullptr;
  char (*faacDecInit2)(NeAACDecHandle, unsigned char*, unsigned long, unsigned long*, unsigned char*) = nullptr;
  char (*AudioSpecificConfig)(unsigned char*, unsigned long, mp4AudioSpecificConfig*) = nullptr;
  void* (*faacDecDecode)(NeAACDecHandle, NeAACDecFrameInfo*, unsigned char*, unsigned long) = nullptr;
  int (*faacEncGetVersion)(char**, char**) = nullptr;
  faacEncConfiguration* (*faacEncGetCurrentConfiguration)(faacEncHandle) = nullptr;
  int (*faacEncSetConfiguration)(faacEncHandle, faacEncConfiguration*) = nullptr;
  faacEncHandle (*faacEncOpen)(unsigned long, unsigned, unsigned long*, unsigned long*) = nullptr;
  int (*faacEncGetDecoderSpecificInfo)(faacEncHandle, unsigned char**, unsigned long*) = nullptr;
  int (*faacEncEncode)(faacEncHandle, std::int32_t*, unsigned, unsigned char*, unsigned) = nullptr;
  int (*faacEncClose)(faacEncHandle) = nullptr;
  faacEncHandle FEncHandle = nullptr;
  NeAACDecHandle FdecHandle = nullptr;
  std::vector<std::uint8_t> FSumAAC;
  std::vector<std::uint8_t> FInitData;
};
