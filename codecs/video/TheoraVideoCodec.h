/*
 * Declares a Theora decoder whose records are shared by all its steps: header packets fill ti and
 * tc, initDecoder builds td from ti, and Decode takes its frames from td.
 */
#pragma once
// Theora through "theora.dll" (libtheora's legacy interface and records).
#include "codecs/video/BaseVideoCodec.h"

extern "C" {
#include <theora/theora.h>
}

class TTheoraVideoCodec : public TBaseVideoCodec {
 public:
  ~TTheoraVideoCodec() override;
  bool Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t fcc,
            const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND wnd) override;
  HRESULT Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                 std::int64_t rtStop) override;
  bool OnSeek() override { return true; }

 private:
  // Gives back the library's result, 0 on success; ti and tc must have been initialised.
  int header(const std::uint8_t* data, std::size_t len);
  // Replaces any existing td and returns false while ti has no size.
  bool initDecoder();

  theora_info ti{};
  theora_state td{};
  theora_comment tc{};
  // Cleared by a header packet in Decode, so that the next data packet rebuilds td before it is
  // decoded.
  bool inited = false;
  bool stateMade = false;  // td holds a decoder, inited or not
  bool infoMade = false;   // ti was set up and is cleared at the end

  // These pointers stay null until Init binds them from the DLL.
  int (*theora_decode_init)(theora_state*, theora_info*) = nullptr;
  int (*theora_decode_packetin)(theora_state*, ogg_packet*) = nullptr;
  int (*theora_decode_YUVout)(theora_state*, yuv_buffer*) = nullptr;
  int (*theora_decode_header)(theora_info*, theora_comment*, ogg_packet*) = nullptr;
  void (*theora_clear)(theora_state*) = nullptr;
  void (*theora_info_init)(theora_info*) = nullptr;
  void (*theora_info_clear)(theora_info*) = nullptr;
  void (*theora_comment_init)(theora_comment*) = nullptr;
  void (*theora_comment_clear)(theora_comment*) = nullptr;
  // Optional: Init calls it only if the DLL has it.
  void (*set_cpu_flags)(int) = nullptr;
};
