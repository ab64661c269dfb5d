#pragma once
// The parametric equaliser effect object (one peaking band per instance) as the audio chain
// drives it: media object interfaces, its in-place form, and its parameters.
#include "platform/com/ComObject.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/DmoInterfaces.h"

constexpr GUID GUID_DSFX_STANDARD_PARAMEQ = "{120CED89-3BF4-4173-A132-3CB406CF3231}"_guid;
constexpr DWORD DMO_PROCESS_OUTPUT_DISCARD_WHEN_NO_BUFFER = 1;


struct DSFXParamEq {
  float fCenter;     // 80 .. 16000 Hz
  float fBandwidth;  // 1 .. 36 semitones
  float fGain;       // -15 .. 15 dB
};

struct IDirectSoundFXParamEq : IUnknown {
  static constexpr GUID iid = "{C03CA9FE-FE90-4204-8078-82334CD177DA}"_guid;
  virtual HRESULT SetAllParameters(const DSFXParamEq* params) = 0;
  virtual HRESULT GetAllParameters(DSFXParamEq* params) = 0;
};

// Puts the effect in the class table (once).
void RegisterParamEqEffect();

// A media buffer over owned memory of a fixed capacity.
HRESULT CreateMediaBuffer(DWORD capacity, IMediaBuffer** buffer);
