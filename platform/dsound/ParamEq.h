#pragma once
// The parametric equaliser effect object (one peaking band per instance) as the audio chain
// drives it: media object interfaces, its in-place form, and its parameters.
#include "platform/com/ComObject.h"
#include "platform/dshow/DShowTypes.h"

constexpr GUID GUID_DSFX_STANDARD_PARAMEQ = "{120CED89-3BF4-4173-A132-3CB406CF3231}"_guid;
constexpr HRESULT DMO_E_TYPE_NOT_ACCEPTED = HRESULT(0x80040205);
constexpr HRESULT DMO_E_NOTACCEPTING = HRESULT(0x80040204);
constexpr DWORD DMO_INPUT_DATA_BUFFERF_SYNCPOINT = 1;
constexpr DWORD DMO_PROCESS_OUTPUT_DISCARD_WHEN_NO_BUFFER = 1;

struct IMediaBuffer : IUnknown {
  static constexpr GUID iid = "{59EFF8B9-938C-4A26-82F2-95CB84CDC837}"_guid;
  virtual HRESULT SetLength(DWORD length) = 0;
  virtual HRESULT GetMaxLength(DWORD* maxLength) = 0;
  virtual HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) = 0;
};

struct DMO_OUTPUT_DATA_BUFFER {
  IMediaBuffer* pBuffer;
  DWORD dwStatus;
  REFERENCE_TIME rtTimestamp;
  REFERENCE_TIME rtTimelength;
};

struct IMediaObject : IUnknown {
  static constexpr GUID iid = "{D8AD0F58-5494-4102-97C5-EC798E59BCF4}"_guid;
  virtual HRESULT SetInputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD flags) = 0;
  virtual HRESULT SetOutputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD flags) = 0;
  virtual HRESULT ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD flags, REFERENCE_TIME time,
                               REFERENCE_TIME length) = 0;
  virtual HRESULT ProcessOutput(DWORD flags, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) = 0;
};

struct IMediaObjectInPlace : IUnknown {
  static constexpr GUID iid = "{651B9AD0-0FC7-4AA9-9538-D89931010741}"_guid;
  virtual HRESULT Process(ULONG size, BYTE* data, REFERENCE_TIME start, DWORD flags) = 0;
};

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
