#pragma once
// What the first frame of a raw AC-3, E-AC-3 or DTS stream says about the whole stream: the size
// of the runs of frames delivered as one sample, their duration, the rates and the DVD forms'
// subtype and sub-stream id.
#include <cstdint>
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"

struct TAc3DtsFormat {
  std::int32_t bytesPerFrame = 0;    // bytes per delivered sample
  std::int32_t avgBytesPerSec = 0;
  std::int32_t samplesPerSec = 0;
  std::int32_t channels = 0;         // known only for DTS in WAV
  std::int64_t avgTimePerFrame = 0;  // duration of one delivered sample, 100-ns units
  GUID subtype{};
  WORD formatTag = 0;
  BYTE streamId = 0;
  bool swapped = false;              // a byte-swapped AC-3 stream: its 16-bit words are turned back
};

inline constexpr GUID MEDIASUBTYPE_WAVE_DTS = "{00002001-0000-0010-8000-00AA00389B71}"_guid;
inline constexpr GUID MEDIASUBTYPE_WAVE_DTS_ALT = "{12342001-0000-0010-8000-00AA00389B71}"_guid;

// The header at p (n bytes readable); false for anything but an AC-3, E-AC-3 or DTS core frame.
bool ParseAc3DtsHeader(const std::uint8_t* p, int n, TAc3DtsFormat& out);
