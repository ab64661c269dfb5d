/*
 * Declares a DTS decoder that binds its library at run time and keeps incomplete frames between
 * calls. The function pointers and the state are filled by init, used by decode and released by
 * the destructor.
 */
#pragma once
// DTS through libdca, from a stream cut anywhere.
#include <cstdint>
#include "codecs/audio/BaseAudioCodec.h"
#include "codecs/audio/InputBuffer.h"

struct dca_state_s;

class TLibDTSCodecAudio : public TBaseAudioCodec {
 public:
  ~TLibDTSCodecAudio() override;
  int maxOutputSize() override { return 307200; }
  // The media type is not read: with nil it only binds the library.
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  // Writes whole frames only; actualDstLength is their total in bytes, 0 when none was completed.
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  // Drops the waiting bytes, so that data from before the seek is not joined to what follows; the
  // decoder state is kept.
  bool OnSeek() override {
    FBufer.Clear();
    return true;
  }

  // Null until init binds them to the library's dca_ functions.
  dca_state_s* (*dts_init)(std::uint32_t) = nullptr;
  int (*dts_syncinfo)(dca_state_s*, std::uint8_t*, int*, int*, int*, int*) = nullptr;
  int (*dts_frame)(dca_state_s*, std::uint8_t*, int*, float*, float) = nullptr;
  int (*dts_blocks_num)(dca_state_s*) = nullptr;
  int (*dts_block)(dca_state_s*) = nullptr;
  float* (*dts_samples)(dca_state_s*) = nullptr;
  void (*dts_free)(dca_state_s*) = nullptr;

 private:
  TAudioInputBuffer FBufer;
  // Owned here; while it is null, decode refuses input.
  dca_state_s* Fstate = nullptr;
};
