#pragma once
// The contract between the audio decoder filter and its decoder wrappers.
#include <QString>
#include <cstdint>
#include "platform/dshow/Interfaces.h"

struct IAudioDelever : IUnknown {
  static constexpr GUID iid = "{2DEA8D84-7B72-45C3-A3C7-8B649382C552}"_guid;
  // The input sample being decoded (nil outside a decode).
  virtual IMediaSample* GetSample() = 0;
  // The running time (100 ns) from which this decode's output is stamped.
  virtual void SetMediaTime(std::int64_t t) = 0;
};

// Output of every wrapper: interleaved signed 16-bit PCM in WAVE speaker order, FChannel
// channels at FSampleRate Hz, at most dstLength bytes per call.
class TBaseAudioCodec {
 public:
  TBaseAudioCodec() = default;
  virtual ~TBaseAudioCodec() = default;
  TBaseAudioCodec(const TBaseAudioCodec&) = delete;
  TBaseAudioCodec& operator=(const TBaseAudioCodec&) = delete;

  virtual void ReInit(const AM_MEDIA_TYPE*) {}
  virtual int maxOutputSize() = 0;
  virtual bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) = 0;
  // False: the decoder failed on this input. actualDstLength: bytes written at dst.
  virtual bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                      std::uint32_t dstLength, std::int32_t& actualDstLength) = 0;
  virtual bool OnSeek() = 0;
  virtual bool NotUseTimeSync() { return false; }
  // At the end of the stream: what the decoder still holds, into dst (same rules as decode).
  virtual bool drain(std::uint8_t*, std::uint32_t, std::int32_t& actualDstLength) {
    actualDstLength = 0;
    return true;
  }

  HMODULE FHan = nullptr;
  QString FDLLName;
  std::int32_t FFrameByte = 0;
  std::int32_t FChannel = 0;
  std::int32_t FSampleRate = 0;
  std::int32_t FBitrate = 0;
  std::int32_t FCodecID = 0;
};
