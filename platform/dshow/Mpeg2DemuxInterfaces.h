#pragma once
// The MPEG-2 demultiplexer's control of what its output pins carry: a pin is given the packet
// identifiers of a transport stream, each with the kind of content it delivers of them.
#include "platform/dshow/DShowTypes.h"

enum MEDIA_SAMPLE_CONTENT : int {
  MEDIA_TRANSPORT_PACKET = 0,
  MEDIA_ELEMENTARY_STREAM = 1,
  MEDIA_MPEG2_PSI = 2,
  MEDIA_TRANSPORT_PAYLOAD = 3
};

struct PID_MAP {
  ULONG ulPID;
  MEDIA_SAMPLE_CONTENT MediaSampleContent;
};

struct IEnumPIDMap : IUnknown {
  static constexpr GUID iid = "{AFB6C2A2-2C41-11D3-8A60-0000F81E0E4A}"_guid;
  // S_FALSE when fewer than asked were left.
  virtual HRESULT Next(ULONG cRequest, PID_MAP* pPIDMap, ULONG* pcReceived) = 0;
  virtual HRESULT Skip(ULONG cRecords) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPIDMap** ppIEnumPIDMap) = 0;
};

// Answered by each output pin of the demultiplexer.
struct IMPEG2PIDMap : IUnknown {
  static constexpr GUID iid = "{AFB6C2A1-2C41-11D3-8A60-0000F81E0E4A}"_guid;
  virtual HRESULT MapPID(ULONG culPID, ULONG* pulPID, MEDIA_SAMPLE_CONTENT MediaSampleContent) = 0;
  virtual HRESULT UnmapPID(ULONG culPID, ULONG* pulPID) = 0;
  virtual HRESULT EnumPIDMap(IEnumPIDMap** pIEnumPIDMap) = 0;
};

// The demultiplexer's outputs, made and removed by name.
struct IMpeg2Demultiplexer : IUnknown {
  static constexpr GUID iid = "{436EEE9C-264F-4242-90E1-4E330C107512}"_guid;
  virtual HRESULT CreateOutputPin(AM_MEDIA_TYPE* pMediaType, LPWSTR pszPinName, IPin** ppIPin) = 0;
  virtual HRESULT SetOutputPinMediaType(LPWSTR pszPinName, AM_MEDIA_TYPE* pMediaType) = 0;
  virtual HRESULT DeleteOutputPin(LPWSTR pszPinName) = 0;
};

// A program stream's outputs take stream ids instead (0xE0 video, 0xC0 audio and the like).
struct IMPEG2StreamIdMap : IUnknown {
  static constexpr GUID iid = "{D0E04C47-25B8-4369-925A-362A01D95444}"_guid;
  // filterValue and dataOffset pick a private stream's sub-stream; they are kept and not used.
  virtual HRESULT MapStreamId(ULONG ulStreamId, DWORD MediaSampleContent, ULONG ulSubstreamFilterValue, int iDataOffset) = 0;
  virtual HRESULT UnmapStreamId(ULONG culStreamId, ULONG* pulStreamId) = 0;
};
