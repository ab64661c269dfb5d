#pragma once
// The MP3 encoder library's calls as the program binds them from "lame_enc.dll" (the BladeEnc
// interface, native pointer sizes) and its 331-byte configuration record.
#include <cstdint>
#include "platform/win32/WinTypes.h"

using HBE_STREAM = std::uintptr_t;
using BE_ERR = DWORD;
constexpr BE_ERR BE_ERR_SUCCESSFUL = 0, BE_ERR_INVALID_FORMAT = 1, BE_ERR_INVALID_FORMAT_PARAMETERS = 2,
                 BE_ERR_NO_MORE_HANDLES = 3, BE_ERR_INVALID_HANDLE = 4, BE_ERR_BUFFER_TOO_SMALL = 5;
constexpr DWORD BE_CONFIG_LAME = 256;
constexpr int BE_MP3_MODE_STEREO = 0, BE_MP3_MODE_JSTEREO = 1, BE_MP3_MODE_MONO = 3;

#pragma pack(push, 1)
struct BE_CONFIG {
  DWORD dwConfig;  // BE_CONFIG_LAME
  DWORD dwStructVersion;
  DWORD dwStructSize;
  DWORD dwSampleRate;
  DWORD dwReSampleRate;
  std::int32_t nMode;
  DWORD dwBitrate;
  DWORD dwMaxBitrate;
  std::int32_t nPreset;
  DWORD dwMpegVersion;
  DWORD dwPsyModel;
  DWORD dwEmphasis;
  std::int32_t bPrivate;
  std::int32_t bCRC;
  std::int32_t bCopyright;
  std::int32_t bOriginal;
  std::int32_t bWriteVBRHeader;
  std::int32_t bEnableVBR;
  std::int32_t nVBRQuality;
  BYTE reserved[331 - 76];
};
#pragma pack(pop)
static_assert(sizeof(BE_CONFIG) == 331, "the record the library is given");

using TBeInitStream = BE_ERR (*)(BE_CONFIG* config, DWORD* samples, DWORD* bufferSize, HBE_STREAM* stream);
// samples: 16-bit samples of all channels together; output: room for bufferSize bytes.
using TBeEncodeChunk = BE_ERR (*)(HBE_STREAM stream, DWORD samples, const std::int16_t* input, BYTE* output, DWORD* written);
using TBeDeinitStream = BE_ERR (*)(HBE_STREAM stream, BYTE* output, DWORD* written);
using TBeCloseStream = BE_ERR (*)(HBE_STREAM stream);

// Lists the library over libmp3lame as "lame_enc.dll". Safe to call more than once.
void RegisterLameEncModule();
