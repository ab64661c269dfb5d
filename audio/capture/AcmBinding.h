#pragma once
// The audio compression manager's calls, bound from "msacm32.dll" by the first user and released
// with the last; unbound (null) when the library is not there.
#include "outside/acm/AcmApi.h"

struct TAcmCalls {
  decltype(&acmStreamOpen) StreamOpen = nullptr;
  decltype(&acmStreamClose) StreamClose = nullptr;
  decltype(&acmStreamConvert) StreamConvert = nullptr;
  decltype(&acmFormatChooseA) FormatChoose = nullptr;
  decltype(&acmStreamPrepareHeader) StreamPrepareHeader = nullptr;
  decltype(&acmStreamUnprepareHeader) StreamUnprepareHeader = nullptr;
  decltype(&acmDriverOpen) DriverOpen = nullptr;
  decltype(&acmDriverClose) DriverClose = nullptr;
  decltype(&acmDriverID) DriverID = nullptr;
  decltype(&acmStreamSize) StreamSize = nullptr;
  decltype(&acmFormatSuggest) FormatSuggest = nullptr;
  decltype(&acmDriverDetailsA) DriverDetails = nullptr;
  decltype(&acmDriverEnum) DriverEnum = nullptr;
  decltype(&acmFormatTagEnumA) FormatTagEnum = nullptr;
  decltype(&acmFormatDetailsA) FormatDetails = nullptr;
  bool Bound() const { return StreamOpen && StreamConvert && DriverEnum; }
};

class TAcmBinding {
 public:
  TAcmBinding();
  ~TAcmBinding();
  TAcmBinding(const TAcmBinding&) = delete;
  TAcmBinding& operator=(const TAcmBinding&) = delete;
  const TAcmCalls& operator*() const;
  const TAcmCalls* operator->() const { return &**this; }
};

// PCM of one layout into PCM of another through the manager's converter; the bytes written (at
// most outMax), 0 when no stream opens.
int ConvertPcm(const TAcmCalls& acm, int rate, int bits, std::uint8_t* out, int outMax, int channels, int outBits, int outRate,
               const std::uint8_t* in, int inLength, int inChannels);
