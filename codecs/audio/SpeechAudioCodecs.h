/*
 * Declares three independent decoders behind the TBaseAudioCodec interface, each of which needs a
 * successful init before decode gives output. The IMA4 decoder needs no library, while the other
 * two own a library handle and a decoder handle that their destructors release.
 */
#pragma once
// QuickTime IMA4 ADPCM decoded here, and QCELP and EVRC speech through the post-processing
// library: 16-bit PCM, the undecoded rest of an input kept for the next.
#include <vector>
#include "codecs/audio/BaseAudioCodec.h"

class TADPCMAudioCodec : public TBaseAudioCodec {
 public:
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override {
    // A partial block from the old position would misalign the blocks that follow the seek.
    FOldBuf.clear();
    return true;
  }
  int dwformat = 0;
  std::uint32_t ss_mul = 0;  // bytes per block

 private:
  // After a decode call this holds an incomplete block, or whole blocks that dst had no room for.
  std::vector<std::uint8_t> FOldBuf;
};

class TQSCLAudioCodec : public TBaseAudioCodec {
 public:
  ~TQSCLAudioCodec() override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  bool OnSeek() override {
    FOldBuf.clear();
    return true;
  }

 private:
  // Null until init has opened the decoder; decode refuses to run without it.
  void* han = nullptr;
  void* (*Open_QSCL)(int) = nullptr;
  int (*Convert_QSCL)(void*, std::int16_t*, const std::uint8_t*, int, int*) = nullptr;
  void (*Close_QSCL)(void*) = nullptr;
  // Up to 149 bytes can remain here even when dst has room, since decode waits for 150.
  std::vector<std::uint8_t> FOldBuf;
};

class TEVRCAudioCodec : public TBaseAudioCodec {
 public:
  ~TEVRCAudioCodec() override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  // There is no queued input to drop, and isfirst is left alone, so the two silent frames come
  // only after init.
  bool OnSeek() override { return true; }
  int isfirst = 0;  // frames decoded since init, up to 2

 private:
  void* han = nullptr;
  void* (*Open_EVRC)() = nullptr;
  int (*Decode_EVRC)(void*, int, const std::uint8_t*, std::int16_t*) = nullptr;
  void (*Close_EVRC)(void*) = nullptr;
};
