#pragma once
// The media object interfaces through which data passes to and from DirectX Media Objects.
#include "platform/dshow/DShowTypes.h"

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
  // The index-th output type the object offers, copied into mt (the caller frees its format).
  virtual HRESULT GetOutputType(DWORD stream, DWORD index, AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT GetOutputCurrentType(DWORD stream, AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD flags, REFERENCE_TIME time,
                               REFERENCE_TIME length) = 0;
  virtual HRESULT ProcessOutput(DWORD flags, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) = 0;
  virtual HRESULT GetInputStatus(DWORD stream, DWORD* flags) = 0;
  // No more input for now: what the object holds comes out with the next ProcessOutput calls.
  virtual HRESULT Discontinuity(DWORD stream) = 0;
};

constexpr DWORD DMO_INPUT_DATA_BUFFERF_SYNCPOINT = 0x1;
constexpr DWORD DMO_INPUT_STATUSF_ACCEPT_DATA = 0x1;
constexpr DWORD DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE = 0x01000000;
constexpr HRESULT DMO_E_INVALIDSTREAMINDEX = HRESULT(0x80040201);
constexpr HRESULT DMO_E_TYPE_NOT_ACCEPTED = HRESULT(0x80040204);
constexpr HRESULT DMO_E_TYPE_NOT_SET = HRESULT(0x80040205);
constexpr HRESULT DMO_E_NOTACCEPTING = HRESULT(0x80040206);
constexpr HRESULT DMO_E_NO_MORE_ITEMS = HRESULT(0x80040203);

struct IMediaObjectInPlace : IUnknown {
  static constexpr GUID iid = "{651B9AD0-0FC7-4AA9-9538-D89931010741}"_guid;
  virtual HRESULT Process(ULONG size, BYTE* data, REFERENCE_TIME start, DWORD flags) = 0;
};
