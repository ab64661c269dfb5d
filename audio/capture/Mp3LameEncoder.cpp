/*
 * Loads the encoder library, binds its four calls and drives one stream through them. Init has to
 * open the stream before Encode can work; until then Encode returns -1 with dstlen 0.
 */
#include "audio/capture/Mp3LameEncoder.h"
#include "platform/win32/Library.h"

TMP3LameEncoder::~TMP3LameEncoder() {
  // The stream is closed before the library is freed, because beCloseStream points into it.
  if (FhbeStream && beCloseStream) beCloseStream(FhbeStream);
  if (FDLLHan) FreeLibrary(FDLLHan);
}

int TMP3LameEncoder::Init(const QString& dllname, int srate, int nch, int brate) {
  // A library that loaded but lacks a call stays loaded until the destructor.
  if (!FDLLHan) FDLLHan = SafeLoadLibrary(dllname, SEM_NOOPENFILEERRORBOX);
  if (!FDLLHan || !BindProc(FDLLHan, beInitStream, "beInitStream") || !BindProc(FDLLHan, beEncodeChunk, "beEncodeChunk") ||
      !BindProc(FDLLHan, beDeinitStream, "beDeinitStream") || !BindProc(FDLLHan, beCloseStream, "beCloseStream"))
    return -100;
  FbeConfig = BE_CONFIG{};
  FbeConfig.dwConfig = BE_CONFIG_LAME;
  FbeConfig.dwStructVersion = 1;
  FbeConfig.dwStructSize = sizeof(BE_CONFIG);
  FbeConfig.dwSampleRate = DWORD(srate);
  FbeConfig.dwReSampleRate = 0;
  FbeConfig.nMode = nch < 2 ? BE_MP3_MODE_MONO : BE_MP3_MODE_STEREO;
  FbeConfig.dwBitrate = DWORD(brate);
  // The maximum equals the bit rate, so both limits ask for the same rate.
  FbeConfig.dwMaxBitrate = DWORD(brate);
  FbeConfig.dwMpegVersion = 1;
  FbeConfig.bCRC = -1;
  FbeConfig.nVBRQuality = 4;
  return int(beInitStream(&FbeConfig, &FdwSamples, &FdwSamplesMP3, &FhbeStream));
}

int TMP3LameEncoder::Encode(const std::int16_t* src, int srclen, std::uint8_t* dst, DWORD& dstlen) {
  dstlen = 0;
  if (!FhbeStream) return -1;
  if (!src) return int(beDeinitStream(FhbeStream, dst, &dstlen));
  return int(beEncodeChunk(FhbeStream, DWORD(srclen), src, dst, &dstlen));
}
