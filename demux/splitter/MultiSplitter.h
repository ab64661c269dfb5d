#pragma once
// The filter that runs the system's own container parsers: one instance per format class id,
// opened from a file name (IFileSourceFilter) or behind an asynchronous reader (input pin), with
// at most a "Video Out" and an "Audio Out" pin. It owns every thread and queue: one demux thread
// reads packets into one queue per pin, and one delivery thread per connected pin stamps and
// sends them. Parsers only parse; every call into a demuxer holds FDataLock.
#include <QString>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>
#include "demux/common/Demuxer.h"
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/dshow/BCPosPassThru.h"
#include "demux/splitter/SplitterInterfaces.h"
#include "demux/splitter/SplitterMediaTypes.h"
#include "demux/splitter/SplitterWake.h"
#include "foundation/strings/MyWideStrings.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"

class TMultiSplitter;
class TMultiOutputPin;

// Packets waiting on one pin before the demux thread stops filling it (with a byte budget too).
constexpr int SplitterQueueLimit = 64;

// One packet waiting on a pin; a nil entry in a queue means "nothing more for now".
struct TQueuedSample {
  std::uint8_t* buffer;  // malloc'd, taken over from the demuxer's packet
  std::int32_t len;
  double start;  // seconds
  double stop;
  std::int32_t flags;
};
void FreeQueuedSample(TQueuedSample* sample);

// A zero-filled task-memory copy of text with room for two extra characters, as the names the
// filter hands out are made; nil when out of memory.
WCHAR* SplitterTaskString(const QString& text);

// Whether two demuxers' selected streams agree: with video, both need a video header with a
// bitmap header (exact: the same bytes and frame time; else the same size and compression);
// with audio, both need an audio header with a format block (exact: the same bytes; else the
// same tag, channels, rate and block size).
bool SplitterStreamsMatch(const Tdemuxer* a, const Tdemuxer* b, bool video, bool audio, bool exact);

// Requests to the demux and delivery threads.
enum TSplitterRequest : DWORD {
  RequestRun = 2,
  RequestPause = 3,
  RequestExit = 4,
  RequestSeek = 5,
};

class TFilterThread : public TSplitterThread {
 public:
  explicit TFilterThread(TMultiSplitter* filter) : FFilter(filter) {}
  ~TFilterThread() override { Close(); }

 protected:
  DWORD ThreadProc() override;

 private:
  void ReadLoop();
  void SeekDemuxer();
  TMultiSplitter* FFilter;
};

class TOutputThread : public TSplitterThread {
 public:
  explicit TOutputThread(TMultiOutputPin* output) : FOutput(output) {}
  ~TOutputThread() override { Close(); }

 protected:
  DWORD ThreadProc() override;

 private:
  void DeliverLoop();
  // One queue entry downstream; false when nothing was handled.
  bool DeliverOne(TQueuedSample* entry, IMediaSample* sample);
  bool AdvanceToNextFile();

  // VC-1 from program and transport streams: times the streams leave out or give in decode order.
  void resetVc1Timing();
  void countForAverage(REFERENCE_TIME start, bool timed);
  REFERENCE_TIME reorderVc1(REFERENCE_TIME start);

  TMultiOutputPin* FOutput;
  Tdemuxer* FOldDemux = nullptr;
  bool FEndOfStream = false;
  double FFrameDuration = 1e-7;
  REFERENCE_TIME FPrevStart = 0;
  bool FVc1 = false;  // the pin carries VC-1 pictures
  // The average frame duration: from a timed sample to the next, over the samples between.
  REFERENCE_TIME FAverageFrom = 0, FAverageFrame = 0;
  std::int64_t FAverageCount = 0;
  bool FAverageOpen = false;
  REFERENCE_TIME FLastStart = 0, FLastStop = 0;  // of the last sample delivered with times
  bool FLastTimed = false;
  REFERENCE_TIME FReorder[2] = {};
  bool FReorderUsed[2] = {};
};

class TMultiInputPin : public TBCBasePin {
 public:
  TMultiInputPin(TMultiSplitter* filter, TBCCritSec* lock, HRESULT* phr);
  ~TMultiInputPin() override;

  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT GetAsyncReader(IAsyncReader** ppAsyncReader);

 private:
  TMultiSplitter* FSplitter;
  IAsyncReader* FpAsyncReader = nullptr;  // holds a reference while connected
};

class TMultiOutputPin : public TBCBaseOutputPin, public IMediaSeeking, public IZuvDecodeOrderTimes, public IZuvSoundEnd {
 public:
  TMultiOutputPin(const char* objectName, TMultiSplitter* filter, TBCCritSec* lock, HRESULT* phr,
                  const QString& name, std::int32_t index, std::int32_t pintype);
  ~TMultiOutputPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Notify(IBaseFilter* pSelf, Quality q) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* ppropInputRequest) override;
  HRESULT DeliverBeginFlush() override;
  HRESULT DeliverEndFlush() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  // Offers the pin's types to the connected pin again after its stream changed; false when the
  // connected pin took none of them.
  bool ReconnectMediaType();
  bool TimesInDecodeOrder() override;
  REFERENCE_TIME SoundEnd() override;

  // IMediaSeeking: every call goes to the filter.
  HRESULT GetCapabilities(DWORD* pCapabilities) override;
  HRESULT CheckCapabilities(DWORD* pCapabilities) override;
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID* pFormat) override;
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
  HRESULT SetTimeFormat(const GUID* pFormat) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG* pStop) override;
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                            const GUID* pSourceFormat) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  HRESULT SetRate(double dRate) override;
  HRESULT GetRate(double* pdRate) override;
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  void FlushQueue();
  void AppendSample(TQueuedSample* sample);
  // The first entry, removed, and how many are left; false when the queue is empty.
  // room: the queue has just come back under its limits, so the demux thread may fill it again.
  bool TakeSample(TQueuedSample*& sample, bool& room);
  // Above its packet count (when counted) or its byte budget.
  bool QueueFull(bool countPackets);
  std::int64_t QueueBytes();
  Tdemux_stream* DemuxStream() const;

  TOutputThread FThread;
  std::atomic<bool> FFlushing{false};
  bool FDisconnected = true;
  std::int32_t FPinType;
  AM_MEDIA_TYPE* FStartMT = nullptr;
  bool FIsREAL = false;
  std::int32_t FDemuxerIndex = 0;
  std::deque<TQueuedSample*> FPacketQueue;
  std::int64_t FQueueBytes = 0;
  TBCCritSec FQueueLock;
  Tdemuxer* FDemuxer = nullptr;
  std::int32_t FIndex;
  TMultiSplitter* FSplitter;
};

class TMultiSplitter : public TBCBaseFilter,
                       public IFileSourceFilter,
                       public IAMOpenProgress,
                       public IAMStreamSelect,
                       public IDSMChapterBag,
                       public IZuvGetDemxer,
                       public IThumbnailPacketSource,
                       public ISeamlessControl,
                       public IZuvFileListSource,
                       public IAMNetworkStatus {
 public:
  TMultiSplitter(const GUID& clsid, HWND Wnd);
  ~TMultiSplitter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  void RemoveOutputPins();
  HRESULT BreakConnect(PIN_DIRECTION dir, TBCBasePin* Pin);
  HRESULT CompleteConnect(PIN_DIRECTION dir, TBCBasePin* Pin);

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // IAMOpenProgress
  HRESULT QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) override;
  HRESULT AbortOperation() override { return E_NOTIMPL; }
  // IAMStreamSelect
  HRESULT Count(DWORD* pcStreams) override;
  HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName,
               IUnknown** ppObject, IUnknown** ppUnk) override;
  HRESULT Enable(LONG lIndex, DWORD dwFlags) override;
  // IDSMChapterBag
  DWORD ChapGetCount() override;
  HRESULT ChapGet(DWORD iIndex, REFERENCE_TIME* prt, BSTR* ppName) override;
  HRESULT ChapSet(DWORD, REFERENCE_TIME, LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT ChapAppend(REFERENCE_TIME, LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT ChapRemoveAt(DWORD) override { return E_NOTIMPL; }
  HRESULT ChapRemoveAll() override { return E_NOTIMPL; }
  LONG ChapLookup(REFERENCE_TIME*, BSTR*) override { return LONG(E_NOTIMPL); }
  HRESULT ChapSort() override { return S_OK; }
  // IZuvGetDemxer
  Tdemuxer* GetDemuxer() override { return FDemuxer; }
  IThumbnailPacketSource* GetSplitter() override { return FVideoPin ? this : nullptr; }
  // ISeamlessControl
  TMyWideStrings* GetFiles() override { return &FFiles; }
  void GetKeyFrame(TInt64List* kfs) override;
  std::int64_t GetIndexDuration(std::int32_t index) override;
  std::int32_t GetCurrentIndex() override { return FDemuxerIndex; }
  // IAMNetworkStatus; its automation side goes through the type information of FBasedisp.
  HRESULT GetTypeInfoCount(UINT* pctinfo) override { return FBasedisp.GetTypeInfoCount(pctinfo); }
  HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return FBasedisp.GetTypeInfo(i, l, pp); }
  HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return FBasedisp.GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* argErr) override;
  HRESULT get_ReceivedPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_RecoveredPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_LostPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ReceptionQuality(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BufferingCount(LONG*) override { return E_NOTIMPL; }
  HRESULT get_IsBroadcast(VARIANT_BOOL* pIsBroadcast) override;
  HRESULT get_BufferingProgress(LONG* pBufferingProgress) override;

  // Streaming (the filter side of the pins' calls).
  void DeliverBeginFlush(TMultiOutputPin* Sender);
  void DeliverEndFlush(TMultiOutputPin* Sender);
  HRESULT SetPositionsInternal(TMultiOutputPin* Sender, LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                               DWORD dwStopFlags);
  bool InListMode() const { return !FDemuxerList.empty(); }

  // IThumbnailPacketSource: a video-only copy of the demuxer that shares its stream and reads at
  // its own position, so playback is not disturbed; a format that cannot be copied has none.
  bool ThumbnailTime(std::int64_t llTime) override;
  Tdemux_packet* ThumbnailPacket() override;
  void ThumbnailDone() override {}
  // Opens the files as one stream, each with its own demuxer; the number of files open.
  std::int32_t OpenFileList(const TMyWideStrings& Files, bool Force, bool& exist_other_fmt) override;
  bool HasVideoPin() override { return FVideoPin != nullptr; }

  // Fields the threads and pins share (named as the design names them).
  std::vector<TMultiOutputPin*> FpOutputs;
  std::unique_ptr<TMultiInputPin> FInput;
  QString FCurrentFile;
  bool FUseSeek = true;
  // Opened through its own file name (IFileSourceFilter): its input pin takes no reader then.
  bool FLoadedByName = false;
  std::int64_t FDurationPos = 0x7FFFFFFFFFFFFFFFLL;
  std::atomic<std::int64_t> FSeekStartPos{-1};
  std::vector<Tdemuxer*> FDemuxerList;
  std::vector<std::int64_t> FDurationList;
  std::int32_t FDemuxerIndex = 0;
  HWND FMainWnd;
  std::atomic<bool> FFlushing{false};
  // Read by the graph's threads and written by the demux thread: each is one atomic value.
  std::atomic<TMultiOutputPin*> FSeekerPin{nullptr};
  std::atomic<std::int64_t> FrtStart{0}, FrtStop{0x7FFFFFFFFFFFFFFFLL};
  std::atomic<std::int64_t> FrtCurrent{0};
  std::int64_t FrtNewStart = 0, FrtNewStop = 0x7FFFFFFFFFFFFFFFLL;
  bool FSeekToKeyFrame = false;
  std::atomic<double> FRate{1.0};  // set by the graph while the delivery threads time samples
  TFilterThread FThread;
  TMyWideStrings FFiles;
  std::atomic<bool> FReadyData{false};
  std::atomic<std::int64_t> FAbsCurrentPos{0};
  std::int64_t FThumbSeekPos = 0;
  bool FThumbPending = false;  // the thumbnail reader's current packet is not handed out yet
  Tdemux_packet* nextThumbnailPacket();  // FDataLock held
  Tdemuxer* FThumbnailDemuxer = nullptr;
  Tdemuxer* FThumbnailSource = nullptr;  // the demuxer the copy was made from
  Tdemuxer* FDemuxer = nullptr;
  TBCCritSec FDataLock;
  TMultiOutputPin* FVideoPin = nullptr;
  TMultiOutputPin* FAudioPin = nullptr;

 private:
  // Runs the class id's open routine, read_header and CreateOutputPins on a new demuxer.
  bool OpenDemuxer(TStream* stream, std::uint32_t entry, bool seekable = true);
  // A network demuxer's socket shut down in both directions and closed (a blocked receive
  // returns).
  void ShutDownDemuxerSocket();
  TBCBaseDispatch FBasedisp;
  // Load's network branch: the transport started, the parser opened over it, the pins made.
  bool OpenNetworkDemuxer(const QString& name, const TSplitterFormat& format);
  void CreateOutputPins();
  void FreeDemuxers();
  void FreeThumbnailDemuxer();
  // Stream selection: the three kinds of headers in the order the menus count them.
  struct TStreamRef {
    int kind;  // 0 audio, 1 subtitle, 2 video
    int id;
    int ordinal;  // position among the headers of its kind
  };
  std::vector<TStreamRef> ListStreams();
  // A pin whose decoder could not take the new stream, and that decoder's input pin.
  struct TRebuild {
    TMultiOutputPin* pin;
    IPin* peer;  // holds a reference
  };
  bool SelectStream(TMultiOutputPin* pin, int kind, int id, std::vector<TRebuild>& rebuild);
  void RestartAfterSelection(bool bothChanged, std::vector<TRebuild>& rebuild);

  TBCCritSec FFilterLock;
  // Pins taken off the filter: whoever still holds one holds the filter, so they go with it.
  std::vector<std::unique_ptr<TMultiOutputPin>> FRetiredPins;
};
