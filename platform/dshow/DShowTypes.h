/*
 * Gives the pipeline interfaces their shared vocabulary: the structures that describe pins,
 * filters, buffers, samples and formats, and the bits and codes passed with them. The structures
 * are plain data without destructors, so references and memory they hold must be released by
 * whoever receives them. Numeric values and field order are shared with other COM components and
 * must stay as they are.
 */
#pragma once
// Value types, flags, event codes and result codes of the media pipeline interfaces.
#include <QString>
#include <algorithm>
#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/win32/WinTypes.h"

// Pointers to these appear below, so the names suffice and the interface headers can include this
// one.
struct IBaseFilter;
struct IFilterGraph;
struct IPin;

using REFTIME = double;  // seconds, as IMediaPosition uses them
using OAFilterState = LONG;
using OAEVENT = LONG_PTR;
using OAHWND = LONG_PTR;
using HEVENT = DWORD_PTR;      // a TBCAMEvent* handed to IReferenceClock::AdviseTime
using HSEMAPHORE = DWORD_PTR;  // likewise for AdvisePeriodic

// Source-stream fill result: release the sample undelivered and call FillBuffer again.
constexpr HRESULT S_FILLBUFFER_RETRY = 2;

// The order matters: a filter goes from stopped to running through paused, and back the same way.
enum FILTER_STATE : LONG { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION : LONG { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Counts the terminator, so 127 characters of a name fit.
constexpr int MAX_PIN_NAME = 128;
constexpr int MAX_FILTER_NAME = 128;

// Whoever receives a filled record must release pFilter, or the filter stays alive.
struct PIN_INFO {
  IBaseFilter* pFilter;  // holds a reference
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;  // holds a reference when not null
};

// Copies text into a fixed WCHAR array, always terminated.
template <int N>
inline void CopyToWChars(WCHAR (&dst)[N], const QString& s) {
  // Longer text is cut at N - 1 units: with N = 128 a 200-unit name keeps 127, and the terminator
  // goes to index 127.
  int n = std::min<int>(N - 1, int(s.size()));
  for (int i = 0; i < n; ++i) dst[i] = char16_t(s.at(i).unicode());
  dst[n] = 0;
}
// Reads up to the terminator; null gives a null QString.
inline QString WCharsToString(const WCHAR* s) {
  return s ? QString::fromUtf16(s) : QString();
}

// A request to an allocator, which may settle on other values; use the actual ones it reports.
struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  // Bytes reserved in front of each buffer, not counted in cbBuffer.
  LONG cbPrefix;
};

// Owns its format block: pbFormat is task-allocated, cbFormat bytes long, and laid out as
// formattype says. A plain structure copy shares that block and the pUnk reference, so freeing
// both copies would free them twice.
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  // Meaningful when bFixedSizeSamples is set.
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

// dwSampleFlags says which fields count: the times need their valid bits, and pMediaType goes with
// AM_SAMPLE_TYPECHANGED.
struct AM_SAMPLE2_PROPERTIES {
  DWORD cbData;
  DWORD dwTypeSpecificFlags;
  DWORD dwSampleFlags;
  // Bytes of valid data, at most the capacity in cbBuffer.
  LONG lActual;
  REFERENCE_TIME tStart;
  REFERENCE_TIME tStop;
  DWORD dwStreamId;
  AM_MEDIA_TYPE* pMediaType;
  BYTE* pbBuffer;
  LONG cbBuffer;
};

// AM_SAMPLE2_PROPERTIES.dwSampleFlags
constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x01;
// The sample must be decoded, because later ones depend on it, but it is not to be shown.
constexpr DWORD AM_SAMPLE_PREROLL = 0x02;
constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x04;
constexpr DWORD AM_SAMPLE_TYPECHANGED = 0x08;
// Covers the start time; the stop time has a bit of its own. A sample with both carries 0x10 |
// 0x100 = 0x110.
constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;
constexpr DWORD AM_SAMPLE_TIMEDISCONTINUITY = 0x40;
constexpr DWORD AM_SAMPLE_FLUSH_ON_PAUSE = 0x80;
constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;
constexpr DWORD AM_SAMPLE_ENDOFSTREAM = 0x200;
constexpr DWORD AM_STREAM_MEDIA = 0;
constexpr DWORD AM_STREAM_CONTROL = 1;

// AM_SAMPLE2_PROPERTIES.dwTypeSpecificFlags of video samples
constexpr DWORD AM_VIDEO_FLAG_FIELD1FIRST = 0x04;
constexpr DWORD AM_VIDEO_FLAG_WEAVE = 0x08;
constexpr DWORD AM_VIDEO_FLAG_P_SAMPLE = 0x10;
constexpr DWORD AM_VIDEO_FLAG_B_SAMPLE = 0x20;

// IMemAllocator::GetBuffer flags
constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;
constexpr DWORD AM_GBF_NOTASYNCPOINT = 2;
// Makes GetBuffer fail at once when no buffer is free instead of blocking.
constexpr DWORD AM_GBF_NOWAIT = 4;
constexpr DWORD AM_GBF_NODDSURFACELOCK = 8;

// IMediaSeeking capabilities
constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;
constexpr DWORD AM_SEEKING_CanPlayBackwards = 0x40;
constexpr DWORD AM_SEEKING_CanDoSegments = 0x80;
constexpr DWORD AM_SEEKING_Source = 0x100;
// IMediaSeeking::SetPositions flags
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
// Separates the mode from the modifiers. Incremental is 0x3, both mode bits together, so mask and
// compare rather than test single bits: 0x3 & 0x1 is also nonzero.
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;
constexpr DWORD AM_SEEKING_SeekToKeyFrame = 0x4;
constexpr DWORD AM_SEEKING_ReturnTime = 0x8;
// Playback then ends with EC_END_OF_SEGMENT rather than EC_COMPLETE, so a loop can seek again
// without a stop.
constexpr DWORD AM_SEEKING_Segment = 0x10;
constexpr DWORD AM_SEEKING_NoFlush = 0x20;

// IAMFilterMiscFlags
constexpr ULONG AM_FILTER_MISC_FLAGS_IS_RENDERER = 0x1;
constexpr ULONG AM_FILTER_MISC_FLAGS_IS_SOURCE = 0x2;

// IAMStreamSelect::Enable flags and Info flags
constexpr DWORD AMSTREAMSELECTENABLE_ENABLE = 0x1;
constexpr DWORD AMSTREAMSELECTENABLE_ENABLEALL = 0x2;
constexpr DWORD AMSTREAMSELECTINFO_ENABLED = 0x1;
constexpr DWORD AMSTREAMSELECTINFO_EXCLUSIVE = 0x2;

// IFileSinkFilter2 modes
constexpr DWORD AM_FILE_OVERWRITE = 0x1;

// IFilterGraph2::RenderEx flags
constexpr DWORD AM_RENDEREX_RENDERTOEXISTINGRENDERERS = 0x1;

// Quality messages
enum QualityMessageType : LONG { Famine = 0, Flood = 1 };
// Sent upstream by a renderer so that a decoder or source can adapt its output.
struct Quality {
  QualityMessageType Type;
  // The wanted rate in thousandths of the present one: 1000 keeps it, 800 asks for 80 percent.
  LONG Proportion;
  // Positive when samples arrive late, negative when early.
  REFERENCE_TIME Late;
  REFERENCE_TIME TimeStamp;
};

// Event codes
constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_TIME = 0x04;
constexpr LONG EC_REPAINT = 0x05;
constexpr LONG EC_STREAM_ERROR_STOPPED = 0x06;
constexpr LONG EC_STREAM_ERROR_STILLPLAYING = 0x07;
constexpr LONG EC_ERROR_STILLPLAYING = 0x08;
constexpr LONG EC_PALETTE_CHANGED = 0x09;
constexpr LONG EC_VIDEO_SIZE_CHANGED = 0x0A;
constexpr LONG EC_QUALITY_CHANGE = 0x0B;
constexpr LONG EC_SHUTTING_DOWN = 0x0C;
constexpr LONG EC_CLOCK_CHANGED = 0x0D;
constexpr LONG EC_PAUSED = 0x0E;
constexpr LONG EC_OPENING_FILE = 0x10;
constexpr LONG EC_BUFFERING_DATA = 0x11;
constexpr LONG EC_FULLSCREEN_LOST = 0x12;
constexpr LONG EC_ACTIVATE = 0x13;
constexpr LONG EC_NEED_RESTART = 0x14;
constexpr LONG EC_WINDOW_DESTROYED = 0x15;
constexpr LONG EC_DISPLAY_CHANGED = 0x16;
constexpr LONG EC_STARVATION = 0x17;
constexpr LONG EC_OLE_EVENT = 0x18;
constexpr LONG EC_NOTIFY_WINDOW = 0x19;
constexpr LONG EC_STREAM_CONTROL_STOPPED = 0x1A;
constexpr LONG EC_STREAM_CONTROL_STARTED = 0x1B;
constexpr LONG EC_END_OF_SEGMENT = 0x1C;
constexpr LONG EC_SEGMENT_STARTED = 0x1D;
constexpr LONG EC_LENGTH_CHANGED = 0x1E;
constexpr LONG EC_DEVICE_LOST = 0x1F;
constexpr LONG EC_STEP_COMPLETE = 0x24;
constexpr LONG EC_TIMECODE_AVAILABLE = 0x30;
constexpr LONG EC_EXTDEVICE_MODE_CHANGE = 0x31;
constexpr LONG EC_STATE_CHANGE = 0x32;
constexpr LONG EC_GRAPH_CHANGED = 0x50;
constexpr LONG EC_CLOCK_UNSET = 0x51;
constexpr LONG EC_VMR_RENDERDEVICE_SET = 0x53;
constexpr LONG EC_VMR_SURFACE_FLIPPED = 0x54;
constexpr LONG EC_VMR_RECONNECTION_FAILED = 0x55;
constexpr LONG EC_PREPROCESS_COMPLETE = 0x56;
constexpr LONG EC_CODECAPI_EVENT = 0x57;
// Codes from here up are free for applications.
constexpr LONG EC_USER = 0x8000;
constexpr LONG EC_DVD_DOMAIN_CHANGE = 0x101;
constexpr LONG EC_DVD_TITLE_CHANGE = 0x102;
constexpr LONG EC_DVD_CHAPTER_START = 0x103;
constexpr LONG EC_DVD_CURRENT_TIME = 0x10B;
constexpr LONG EC_DVD_ERROR = 0x10C;
constexpr LONG EC_DVD_CURRENT_HMSF_TIME = 0x11A;

// IMediaEvent::GetState timeout and IMediaControl states
constexpr LONG INFINITE_TIMEOUT = -1;

using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using DISPID = LONG;
