#pragma once
// The Windows Media Format runtime's reader interfaces, as far as the program calls them. The
// runtime is an outside module ("WMVCORE.DLL") that the program loads by name and reaches only
// through these.
#include <cstdint>
#include "platform/com/ComStream.h"
#include "platform/com/Unknown.h"
#include "platform/dshow/Interfaces.h"

using QWORD = std::uint64_t;
using WM_MEDIA_TYPE = AM_MEDIA_TYPE;

enum WMT_STATUS : int {
  WMT_ERROR = 0,
  WMT_OPENED = 1,
  WMT_BUFFERING_START = 2,
  WMT_BUFFERING_STOP = 3,
  WMT_EOF = 4,
  WMT_END_OF_SEGMENT = 5,
  WMT_END_OF_STREAMING = 6,
  WMT_LOCATING = 7,
  WMT_CONNECTING = 8,
  WMT_STARTED = 11,
  WMT_STOPPED = 12,
  WMT_CLOSED = 13,
};

enum WMT_ATTR_DATATYPE : int {
  WMT_TYPE_DWORD = 0,
  WMT_TYPE_STRING = 1,
  WMT_TYPE_BINARY = 2,
  WMT_TYPE_BOOL = 3,
  WMT_TYPE_QWORD = 4,
  WMT_TYPE_WORD = 5,
  WMT_TYPE_GUID = 6,
};

// Sample flags of OnStreamSample.
constexpr DWORD WM_SF_CLEANPOINT = 0x1;
constexpr DWORD WM_SF_DISCONTINUITY = 0x2;
// The playback right asked for when a reader is made.
constexpr DWORD WMT_RIGHT_PLAYBACK = 0x1;

struct INSSBuffer : IUnknown {
  static constexpr GUID iid = "{E1CD3524-03D7-11D2-9EED-006097D2D7CF}"_guid;
  virtual HRESULT GetLength(DWORD* length) = 0;
  virtual HRESULT GetBufferAndLength(BYTE** buffer, DWORD* length) = 0;
};

struct IWMStatusCallback : IUnknown {
  static constexpr GUID iid = "{6D7CDC70-9888-11D3-8EDC-00C04F6109CF}"_guid;
  virtual HRESULT OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE type, BYTE* value, void* context) = 0;
};

struct IWMReaderCallback : IWMStatusCallback {
  static constexpr GUID iid = "{96406BD8-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  using BaseInterface = IWMStatusCallback;
  virtual HRESULT OnSample(DWORD output, QWORD sampleTime, QWORD sampleDuration, DWORD flags, INSSBuffer* sample,
                           void* context) = 0;
};

// Asked of the reader's callback: compressed samples straight from the file.
struct IWMReaderCallbackAdvanced : IUnknown {
  static constexpr GUID iid = "{96406BEB-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  virtual HRESULT OnStreamSample(WORD streamNumber, QWORD sampleTime, QWORD sampleDuration, DWORD flags,
                                 INSSBuffer* sample, void* context) = 0;
  virtual HRESULT OnTime(QWORD time, void* context) = 0;
  virtual HRESULT OnStreamSelection(WORD count, WORD* streamNumbers, int* selections, void* context) = 0;
  virtual HRESULT OnOutputPropsChanged(DWORD output, WM_MEDIA_TYPE* mediaType, void* context) = 0;
  virtual HRESULT AllocateForStream(WORD streamNumber, DWORD size, INSSBuffer** buffer, void* context) = 0;
  virtual HRESULT AllocateForOutput(DWORD output, DWORD size, INSSBuffer** buffer, void* context) = 0;
};

struct IWMMediaProps : IUnknown {
  static constexpr GUID iid = "{96406BCE-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  virtual HRESULT GetType(GUID* type) = 0;
  // With a nil type only the size is written; the format block follows the record.
  virtual HRESULT GetMediaType(WM_MEDIA_TYPE* type, DWORD* size) = 0;
};

struct IWMStreamConfig : IUnknown {
  static constexpr GUID iid = "{96406BDC-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  virtual HRESULT GetStreamType(GUID* type) = 0;
  virtual HRESULT GetStreamNumber(WORD* number) = 0;
};

struct IWMProfile : IUnknown {
  static constexpr GUID iid = "{96406BDB-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  virtual HRESULT GetStreamCount(DWORD* count) = 0;
  virtual HRESULT GetStream(DWORD index, IWMStreamConfig** config) = 0;
};

struct IWMHeaderInfo : IUnknown {
  static constexpr GUID iid = "{96406BDA-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  // With a nil value only the length is written.
  virtual HRESULT GetAttributeByName(WORD* streamNumber, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                     WORD* length) = 0;
};

struct IWMReader : IUnknown {
  static constexpr GUID iid = "{96406BD6-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  // Completes on the callback: WMT_OPENED.
  virtual HRESULT Open(LPCWSTR url, IWMReaderCallback* callback, void* context) = 0;
  virtual HRESULT Close() = 0;
  // duration 0: to the end. Completes on the callback: WMT_STARTED, then samples, then WMT_EOF.
  virtual HRESULT Start(QWORD start, QWORD duration, float rate, void* context) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
};

struct IWMReaderAdvanced : IUnknown {
  static constexpr GUID iid = "{96406BEA-2B2B-11D3-B36B-00C04F6108FF}"_guid;
  virtual HRESULT SetUserProvidedClock(BOOL userClock) = 0;
  virtual HRESULT DeliverTime(QWORD time) = 0;
  virtual HRESULT SetManualStreamSelection(BOOL selection) = 0;
  virtual HRESULT SetReceiveStreamSamples(WORD streamNumber, BOOL receive) = 0;
};

struct IWMReaderAdvanced2 : IWMReaderAdvanced {
  static constexpr GUID iid = "{AE14A945-B90C-4D0D-9127-80D665F7D73E}"_guid;
  using BaseInterface = IWMReaderAdvanced;
  virtual HRESULT GetDownloadProgress(DWORD* percent, QWORD* bytesDownloaded, QWORD* downloadTime) = 0;
  // As Open, reading the given stream.
  virtual HRESULT OpenStream(IStream* stream, IWMReaderCallback* callback, void* context) = 0;
};

// The runtime's one export.
using TWMCreateReader = HRESULT (*)(IUnknown* certificate, DWORD rights, IWMReader** reader);
