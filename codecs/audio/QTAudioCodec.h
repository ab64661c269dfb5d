/*
 * Declares a decoder that owns two library handles, the entry points bound from one of them and a
 * single open converter. init has to succeed before decode is used, and input that does not fill a
 * packet is carried between decode calls.
 */
#pragma once
// QDesign, QCELP and Apple Lossless through QuickTime's sound converter.
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"
#include "outside/quicktime/QuickTimeRecords.h"

class TQTAudioCodec : public TBaseAudioCodec {
 public:
  ~TQTAudioCodec() override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override {
    // Bytes from before the seek must not be joined to those of the new position, where they would
    // shift the packet boundaries.
    FOldBuf.clear();
    return true;
  }

 private:
  bool LoadQuickTime(const QString& dllName);

  HMODULE qtime_qts = nullptr, qtml_dll = nullptr;
  // These pointers lead into qtml_dll and are usable only while it stays loaded.
  TInitializeQTML InitializeQTML = nullptr;
  TSoundConverterOpen SoundConverterOpen = nullptr;
  TSoundConverterClose SoundConverterClose = nullptr;
  TTerminateQTML TerminateQTML = nullptr;
  TSoundConverterSetInfo SoundConverterSetInfo = nullptr;
  TSoundConverterGetBufferSizes SoundConverterGetBufferSizes = nullptr;
  TSoundConverterConvertBuffer SoundConverterConvertBuffer = nullptr;
  TSoundConverterEndConversion SoundConverterEndConversion = nullptr;
  TSoundConverterBeginConversion SoundConverterBeginConversion = nullptr;
  // Null unless SoundConverterOpen succeeded; decode and the destructor both test it.
  TSoundConverter myConverter = nullptr;
  TSoundComponentData InputFormatInfo{}, OutputFormatInfo{};
  std::uint32_t InFrameSize = 0, OutFrameSize = 0;
  std::vector<std::uint8_t> FOldBuf;
};
