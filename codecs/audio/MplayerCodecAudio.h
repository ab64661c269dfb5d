/*
 * Declares one wrapper for two decoders, of which init opens the one that matches the codec id.
 * The two private decode methods share the input buffer, and each uses its own handle.
 */
#pragma once
// MPEG audio through the post-processing library's frame decoder, and AC-3 through liba52; both
// from a stream cut anywhere.
#include <memory>
#include "codecs/audio/BaseAudioCodec.h"
#include "codecs/audio/InputBuffer.h"

class TPostProcessor;
struct a52_state_s;

inline constexpr std::uint32_t kAudioIdA52 = 0x25000B;  // AC-3 through liba52

class TMplayerCodecAudio : public TBaseAudioCodec {
 public:
  TMplayerCodecAudio();
  ~TMplayerCodecAudio() override;
  int maxOutputSize() override { return 102400; }
  bool init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) override;
  bool decode(IAudioDelever* trans, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
              std::uint32_t dstLength, std::int32_t& actualDstLength) override;
  // Clears the buffered input for both codecs; only the MPEG decoder is also called.
  bool OnSeek() override;

 private:
  // Both work on what decode has just appended to FBufer and leave the unread rest there.
  bool DecodeMpegAudio(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength);
  bool DecodeA52Frames(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength);

  TAudioInputBuffer FBufer;
  a52_state_s* Fa52_State = nullptr;
  // Created for AC-3 too; its MP3 functions open, run and close FMP3Han, so it has to outlive that
  // handle.
  std::unique_ptr<TPostProcessor> FMLib;
  HMODULE FAC3Han = nullptr;
  void* FMP3Han = nullptr;
  // Bound only for AC-3; with MPEG audio these stay null.
  a52_state_s* (*a52_init)(std::uint32_t) = nullptr;
  float* (*a52_samples)(a52_state_s*) = nullptr;
  int (*a52_syncinfo)(std::uint8_t*, int*, int*, int*) = nullptr;
  int (*a52_frame)(a52_state_s*, std::uint8_t*, int*, float*, float) = nullptr;
  int (*a52_block)(a52_state_s*) = nullptr;
  void (*a52_exit)(a52_state_s*) = nullptr;
};
