#pragma once
#include <atomic>
#include <mutex>
// Transform filter: one input, one output, a new output buffer for each input sample.
// Runs Transform on the upstream thread under the receive lock.
#include "platform/dshow/BCBasePin.h"

class TBCTransformFilter;
class TBCPosPassThru;

// A buffer of output for the input sample whose properties are given, carrying its times,
// flags and media times (a transform's output sample, made the same way by any filter that
// copies samples).
HRESULT InitializeOutputSample(TBCBaseOutputPin* output, const AM_SAMPLE2_PROPERTIES* props, IMediaSample* pSample,
                               bool previousSkipped, IMediaSample** ppOutSample);

class TBCTransformInputPin : public TBCBaseInputPin {
 public:
  TBCTransformInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr, const QString& name);

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT QueryId(LPWSTR* Id) override;

 protected:
  TBCTransformFilter* FTransformFilter;
};

class TBCTransformOutputPin : public TBCBaseOutputPin {
 public:
  TBCTransformOutputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr, const QString& name);
  ~TBCTransformOutputPin() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT Notify(IBaseFilter* pSender, Quality q) override;
  HRESULT QueryId(LPWSTR* Id) override;

 protected:
  TBCTransformFilter* FTransformFilter;
  TBCPosPassThru* FPosition = nullptr;  // made on the first seeking query; holds a reference
};

class TBCTransformFilter : public TBCBaseFilter {
 public:
  TBCTransformFilter(const char* objectName, IUnknown* outer, REFCLSID clsid);
  ~TBCTransformFilter() override;

  int GetPinCount() override { return 2; }
  TBCBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  // What a derived filter must answer.
  virtual HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) = 0;
  virtual HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) = 0;
  virtual HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) = 0;
  // S_OK delivers the output sample, S_FALSE drops it (a skipped frame).
  virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut);

  // Hooks.
  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }
  virtual HRESULT AlterQuality(Quality) { return S_FALSE; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const AM_MEDIA_TYPE*) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

  virtual HRESULT Receive(IMediaSample* pSample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  TBCTransformInputPin* InputPin();
  TBCTransformOutputPin* OutputPin();
  TBCCritSec* ReceiveLock() { return &FcsReceive; }

  // A flush of what lies downstream made by the filter itself on its streaming thread (samples
  // of an old format, buffers grown). Passed over while a flush from upstream is under way: that
  // one clears downstream already, and ending ours would end it early there, so that a sample of
  // the thread in flight would be taken and held by a paused renderer for ever. An upstream flush
  // that begins waits while one of ours is made. The flush-order lock comes after every lock of
  // the filter's own: a caller may hold its streaming locks, and nothing waits for one of those
  // while holding this lock.
  template <typename F>
  void FlushDownstream(F&& flush) {
    std::lock_guard<std::mutex> l(FFlushOrder);
    if (FInput && FInput->IsFlushing()) return;
    flush();
  }
  std::mutex& FlushOrderLock() { return FFlushOrder; }

 protected:
  // Gets an output buffer and copies the input's times and flags onto it.
  HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);
  // Pins are made on first use, so a derived class can make its own kinds.
  virtual void CreatePins();

  bool FEOSDelivered = false;
  // Written by the streaming thread and by the state changes.
  std::atomic<bool> FSampleSkipped{false};
  std::atomic<bool> FQualityChanged{false};
  TBCCritSec FcsFilter;   // the filter lock
  TBCCritSec FcsReceive;  // held while a sample is processed
  std::mutex FFlushOrder;  // an upstream flush against one of the filter's own
  TBCTransformInputPin* FInput = nullptr;
  TBCTransformOutputPin* FOutput = nullptr;
};
