#pragma once
// AAC through FAAD2: bare access units with the decoder configuration of the media type, or an
// ADTS stream that the wrapper frames itself.
#include <neaacdec.h>
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"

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

  mp4AudioSpecificConfig Finfo{};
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
  NeAACDecHandle FdecHandle = nullptr;
  std::vector<std::uint8_t> FSumAAC;
  std::vector<std::uint8_t> FInitData;
};
