#pragma once
// Pin bases: the connection protocol (TBCBasePin), the push output pin that decides the
// allocator and delivers (TBCBaseOutputPin), and the IMemInputPin input pin (TBCBaseInputPin).
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/MediaType.h"

class TBCBasePin : public TBCUnknown, public IPin, public IQualityControl {
 public:
  TBCBasePin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr, const QString& name,
             PIN_DIRECTION dir);
  ~TBCBasePin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // A pin lives as long as its filter: references go to the filter.
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // IPin
  HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pPin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
  HRESULT QueryPinInfo(PIN_INFO* pInfo) override;
  HRESULT QueryDirection(PIN_DIRECTION* pPinDir) override;
  HRESULT QueryId(LPWSTR* Id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  // BeginFlush/EndFlush stay abstract: input and output pins answer them differently.

  // IQualityControl
  HRESULT Notify(IBaseFilter* pSelf, Quality q) override;
  HRESULT SetSink(IQualityControl* piqc) override;

  // Connection hooks.
  virtual HRESULT CheckConnect(IPin* pPin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* pReceivePin);
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) = 0;
  virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt);
  // The pin's preferred types by position: S_OK, VFW_S_NO_MORE_ITEMS past the end.
  virtual HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType);
  // State changes from the filter.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

  bool IsConnected() const { return FConnected != nullptr; }
  IPin* GetConnected() const { return FConnected; }
  bool IsStopped() { return FFilter->IsStopped(); }
  const TBCMediaType& CurrentMediaType() const { return FMT; }
  TBCBaseFilter* Filter() const { return FFilter; }
  QString Name() const { return FName; }
  PIN_DIRECTION Direction() const { return FDir; }
  REFERENCE_TIME CurrentStartTime() const { return FStart; }
  REFERENCE_TIME CurrentStopTime() const { return FStop; }
  double CurrentRate() const { return FRate; }
  // Media-type enumerators compare this to notice a changed type list.
  LONG GetMediaTypeVersion() const { return FTypeVersion.load(); }
  void IncrementTypeVersion() { ++FTypeVersion; }
  // Lets Connect/ReceiveConnection run while the filter is not stopped.
  void SetReconnectWhenActive(bool b) { FCanReconnectWhenActive = b; }
  bool CanReconnectWhenActive() const { return FCanReconnectWhenActive; }

 protected:
  HRESULT AgreeMediaType(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt);
  HRESULT TryMediaTypes(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt, IEnumMediaTypes* pEnum);
  HRESULT AttemptConnection(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt);
  HRESULT DisconnectInternal();

  QString FName;
  IPin* FConnected = nullptr;  // holds a reference
  PIN_DIRECTION FDir;
  TBCCritSec* FLock;
  TBCBaseFilter* FFilter;
  IQualityControl* FQSink = nullptr;  // not held
  std::atomic<LONG> FTypeVersion{1};
  TBCMediaType FMT;
  REFERENCE_TIME FStart = 0;
  REFERENCE_TIME FStop = 0x7FFFFFFFFFFFFFFFLL;
  double FRate = 1.0;
  bool FCanReconnectWhenActive = false;
  // When true, Connect tries our own types before the receiving pin's.
  bool FTryMyTypesFirst = false;
};

class TBCBaseOutputPin : public TBCBasePin {
 public:
  TBCBaseOutputPin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr,
                   const QString& name);

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  // A change on an established connection is also sent downstream with the next sample.
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  // An output pin receives no stream control from downstream.
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }

  virtual HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc);
  virtual HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* ppropInputRequest) = 0;
  virtual HRESULT InitAllocator(IMemAllocator** ppAlloc);
  virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                    REFERENCE_TIME* pEndTime, DWORD dwFlags);
  virtual HRESULT Deliver(IMediaSample* pSample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  IMemAllocator* PeekAllocator() const { return FAllocator; }
  IMemInputPin* ConnectedIMemInputPin() const { return FInputPin; }
  // Replaces the allocator (a reference is taken).
  void SetAllocator(IMemAllocator* alloc);

 protected:
  IMemAllocator* FAllocator = nullptr;  // holds a reference
  IMemInputPin* FInputPin = nullptr;    // holds a reference

 private:
  void DropPendingType();

  // A type set on the live connection that no delivered sample has carried yet. Streaming
  // threads read it, so it has a lock of its own (the filter lock may be held while they wait).
  std::mutex FPendingLock;
  std::optional<TBCMediaType> FPendingType;
  // Samples handed out with the pending type attached (identity only, not held): the first
  // one delivered carries it, the others must not repeat it.
  std::vector<std::pair<IMediaSample*, TBCMediaType>> FTypeCarriers;
};

class TBCBaseInputPin : public TBCBasePin, public IMemInputPin {
 public:
  TBCBaseInputPin(const char* objectName, TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr,
                  const QString& name);
  ~TBCBaseInputPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin
  // On a live connection a new type from the same peer also reaches the allocator, which
  // hands it out with its next buffer (ours do; see TBCTypeChangeAllocator).
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  // True while the connected upstream pin changes the type of the live connection.
  bool InLiveReconnect() const { return FLiveReconnect; }
  HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
  HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
  // Checks the state and a type change; derived classes call this first, then process.
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) override;
  HRESULT ReceiveCanBlock() override;

  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT BreakConnect() override;
  HRESULT Inactive() override;
  HRESULT Notify(IBaseFilter* pSelf, Quality q) override;

  // S_OK when samples may be received now, S_FALSE while flushing, an error otherwise.
  virtual HRESULT CheckStreaming();
  // Passes a quality message upstream.
  HRESULT PassNotify(Quality& q);

  bool IsFlushing() const { return FFlushing; }
  bool IsReadOnly() const { return FReadOnly; }
  IMemAllocator* Allocator() const { return FAllocator; }
  // The allocator GetAllocator offers when upstream has given none (the caller owns it).
  virtual IMemAllocator* CreateAllocator();
  // The properties of the sample last given to Receive (valid during Receive).
  AM_SAMPLE2_PROPERTIES* SampleProps() { return &FSampleProps; }

 protected:
  IMemAllocator* FAllocator = nullptr;  // holds a reference
  bool FLiveReconnect = false;
  bool FReadOnly = false;
  std::atomic<bool> FFlushing{false};
  std::atomic<bool> FRunTimeError{false};
  AM_SAMPLE2_PROPERTIES FSampleProps{};
  TBCMediaType FReceivedType;  // a type change read from a sample without IMediaSample2
};
