#pragma once
// The ASF reader: ASF, WMA and WMV through the Windows Media Format runtime, each stream of the
// file an output pin carrying its compressed samples. It loads a file or address itself
// (IFileSourceFilter), or reads behind an asynchronous reader on its input pin. The runtime
// pushes samples unpaced; per-pin queues and a delivery thread per pin pace them.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include "pipeline/dshowutil/MediaTimeSeeking.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/wmf/WmfInterfaces.h"

class TASFSplitter;

// One sample waiting for delivery; no data marks the end of the stream.
struct TASFQueueItem {
  std::vector<BYTE> Data;
  bool EndOfStream = false;
  REFERENCE_TIME Start = 0, Stop = 0;  // relative to the filter's seek start
  bool SyncPoint = false, Discontinuity = false;
};

// The requests the filter's and the pins' threads take.
enum TASFRequest : DWORD { ASF_RUN = 2, ASF_FLUSH = 3, ASF_EXIT = 4, ASF_RESTART = 5 };

class TASFOutputPin : public TBCBaseOutputPin, public TFilterTimeSeeking<TASFSplitter> {
 public:
  TASFOutputPin(TASFSplitter* filter, int profileIndex, const QString& name);
  ~TASFOutputPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT DeliverBeginFlush() override;
  HRESULT DeliverEndFlush() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

  // IMediaSeeking: the filter's times, and its seeking.
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;

  void SetName(const QString& name);
  // The reader's side: blocks while the queue is full (see the filter's rules).
  // False when the item was not wanted (the reader stopped or restarted meanwhile). A sample
  // taken becomes the filter's last one received (receivedAt, the reader's time) at once, in
  // the same step: set later, it could land in the next run and move that run's start.
  bool QueuePacket(std::unique_ptr<TASFQueueItem> item, LONGLONG receivedAt = -1);
  void ClearQueue();
  std::size_t QueueLength();

  TASFSplitter* const FSplitter;
  bool FIsVideo = false;
  int FStreamIndex = 0;  // among the audio or the video pins, from 1
  WORD FStreamNumber = 0;
  int FIndex = 0;  // in the reader's profile
  TBCMediaType FMediaType;
  std::atomic<bool> FFlushing{false};
  std::atomic<HRESULT> FhrDeliver{S_OK};
  bool FDisconnected = false;
  REFERENCE_TIME FrtStart = 0;

 private:
  class TOutputThread : public TBCAMThread {
   public:
    explicit TOutputThread(TASFOutputPin* pin) : FOutput(pin) {}
    DWORD ThreadProc() override;
    TASFOutputPin* FOutput;
  };
  // Sends a request to the delivery thread, waking its waits first.
  void Request(DWORD request);
  void DeliverLoop();
  bool DeliverItem(TASFQueueItem& item, REFERENCE_TIME& lastStop);

  TOutputThread FThread{this};
  std::deque<std::unique_ptr<TASFQueueItem>> FDataList;  // under the filter's queue lock
  std::atomic<bool> FRequested{false};
  std::atomic<bool> FEndSent{false};
};

class TASFInputPin : public TBCBasePin {
 public:
  TASFInputPin(TASFSplitter* filter, HRESULT* phr);
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }
  HRESULT GetAsyncReader(IAsyncReader** reader);

  ComPtr<IAsyncReader> FpAsyncReader;

 private:
  TASFSplitter* FSplitter;
};

class TASFSplitter : public TBCBaseFilter, public IFileSourceFilter, public IAMOpenProgress {
 public:
  explicit TASFSplitter(REFCLSID clsid);
  ~TASFSplitter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // IAMOpenProgress
  HRESULT QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) override;
  HRESULT AbortOperation() override { return E_NOTIMPL; }

  virtual void RemoveOutputPins();
  virtual HRESULT BreakConnect(PIN_DIRECTION dir, TBCBasePin* pin);
  virtual HRESULT CompleteConnect(PIN_DIRECTION dir, TBCBasePin* pin);
  HRESULT SetPositionsInternal(TASFOutputPin* sender, LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                               DWORD dwStopFlags);

  // The runtime's callbacks.
  void OnStatus(WMT_STATUS status);
  void OnStreamSample(WORD streamNumber, QWORD sampleTime, QWORD sampleDuration, DWORD flags, INSSBuffer* sample);
  // Every output pin holds a sample and the filter runs.
  bool AllPinsHaveData();
  // Wakes whoever waits on a queue: a reader for room, a delivery thread for a sample.
  void QueueChanged();

  ComPtr<IWMReader> FReader;
  ComPtr<IWMReaderAdvanced2> FAdvReader2;
  ComPtr<IWMHeaderInfo> FHeaderInfo;
  TBCAMEvent FEvent{false};
  std::vector<TASFOutputPin*> FpOutputs;
  std::unique_ptr<TASFInputPin> FInput;
  QString FCurrentFile;
  HWND FWndHandle = nullptr;
  std::atomic<bool> FEof{false};
  bool FUseSeek = true;
  LONGLONG FDurationPos = 0x7FFFFFFFFFFFFFFFLL;
  std::atomic<LONGLONG> FSeekStartPos{-1};
  std::atomic<bool> FFlushing{false};
  TASFOutputPin* FSeekerPin = nullptr;
  std::atomic<LONGLONG> FrtStart{0};
  LONGLONG FrtStop = 0x7FFFFFFFFFFFFFFFLL;
  LONGLONG FrtCurrent = 0;
  LONGLONG FrtNewStart = 0;
  LONGLONG FrtNewStop = 0x7FFFFFFFFFFFFFFFLL;
  double FRate = 1.0;
  int FAudioPinNum = 0, FVideoPinNum = 0;
  std::atomic<bool> FReadyData{false};
  // A start asked of the runtime whose samples are wanted once it says it has started.
  std::atomic<bool> FStartPending{false};
  LONGLONG FOldSeekPos = 0x7FFFFFFFFFFFFFFFLL;

  // The queues of all pins and the waits on them.
  std::mutex FQueueLock;
  std::condition_variable FQueueCond;

 private:
  class TFilterThread : public TBCAMThread {
   public:
    explicit TFilterThread(TASFSplitter* filter) : FFilter(filter) {}
    DWORD ThreadProc() override;
    TASFSplitter* FFilter;
  };
  void RunReader();
  HRESULT OpenWithReader(bool stream, IStream* source);
  HRESULT CreateOutputPins();
  void SelectStreamSamples();
  void UpdatePinName();
  void CloseReader();
  void FlushAll(bool begin);
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void ReopenLiveStream();

  TBCCritSec FFilterLock;
  TFilterThread FThread{this};
  std::vector<std::unique_ptr<TASFOutputPin>> FRetiredPins;
};

// The message the reader's end of a live stream posts to the filter's window.
constexpr UINT WM_ASF_REOPEN = 0x464;

// Installs the reader in the source chain.
void RegisterAsfReader();
