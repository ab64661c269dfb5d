#pragma once
// Windows Media Audio 1 and 2 through the WMA decoder media object of "wmadmod.dll".
#include "codecs/audio/BaseAudioCodec.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/DmoInterfaces.h"

class TMediaBuffer;

class TWMA9CodecAudio : public TBaseAudioCodec {
 public:
  ~TWMA9CodecAudio() override;
  int maxOutputSize() override { return 307200; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override { return true; }
  // The end of the stream: the object's last frame.
  bool drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) override;

 private:
  void collect(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength);
  ComPtr<IMediaObject> FDMO;
  PDllModuleRecord FDMOHan = nullptr;
  TMediaBuffer* FOutputBuffer = nullptr;
  TMediaBuffer* FInputBuffer = nullptr;
};
