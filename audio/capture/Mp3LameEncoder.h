#pragma once
// MP3 through the encoder library's BladeEnc interface ("lame_enc.dll" in the plug-in folder).
#include <QString>
#include <cstdint>
#include "outside/lame/LameEncApi.h"

class TMP3LameEncoder {
 public:
  TMP3LameEncoder() = default;
  ~TMP3LameEncoder();
  TMP3LameEncoder(const TMP3LameEncoder&) = delete;
  TMP3LameEncoder& operator=(const TMP3LameEncoder&) = delete;

  // 0 when the stream opened; -100 without the library or one of its calls.
  int Init(const QString& dllname, int srate, int nch, int brate);
  // srclen 16-bit samples (all channels) of at most FdwSamples into dst (room for FdwSamplesMP3);
  // a null src flushes the encoder's tail. The library's result; dstlen the bytes written.
  int Encode(const std::int16_t* src, int srclen, std::uint8_t* dst, DWORD& dstlen);

  BE_CONFIG FbeConfig{};
  DWORD FdwSamples = 0;     // samples a chunk
  DWORD FdwSamplesMP3 = 0;  // largest output of a chunk
  HBE_STREAM FhbeStream = 0;
  HMODULE FDLLHan = nullptr;

 private:
  TBeInitStream beInitStream = nullptr;
  TBeEncodeChunk beEncodeChunk = nullptr;
  TBeDeinitStream beDeinitStream = nullptr;
  TBeCloseStream beCloseStream = nullptr;
};
