#pragma once
// The copy stream switcher: any number of audio inputs, one output; the active input's samples
// are copied into the output's buffers, the others are held back (their upstream thread waits)
// or refused. IAMStreamSelect lists the connected inputs and switches between them.
#include <atomic>
#include <memory>
#include <vector>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/switchers/SwitcherPassThru.h"

inline constexpr GUID CLSID_StreamSwitcherFilter = CLSID_StreamSwitcherCopy;

class TStreamSwitcherFilter;

class TStreamSwitcherInputPin : public TBCBaseInputPin, public IPinConnection {
 public:
  TStreamSwitcherInputPin(TStreamSwitcherFilter* filter, HRESULT* phr, const QString& name);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
  HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // IPinConnection
  HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* pmt) override { return QueryAccept(pmt); }
  HRESULT NotifyEndOfStream(HANDLE hNotifyEvent) override;
  HRESULT IsEndPin() override { return S_OK; }
  HRESULT DynamicDisconnect() override;

  // Returns once no sample of this input is on its way out.
  void WaitForReceive();
  // Lets a held upstream thread go (set) or holds the next one (reset).
  void Block(bool hold);
  bool UsingOwnAllocator() const { return FbUsingOwnAllocator; }
  bool CanBlock() const { return FfCanBlock; }
  void SetName(const QString& name) { FName = name; }

 private:
  bool IsActiveInput();
  HRESULT DeliverCopy(IMediaSample* pSample);

  TStreamSwitcherFilter* FpFilter;
  TBCCritSec FcsReceive;
  TBCAMEvent FevBlock{true};
  bool FfCanBlock = false;
  HANDLE FhNotifyEvent = nullptr;
  IMemAllocator* FOwnAllocator = nullptr;  // the one GetAllocator handed out (not held)
  bool FbUsingOwnAllocator = false;
  std::atomic<bool> FbSampleSkipped{false};
  bool FbQualityChanged = false;
};


class TStreamSwitcherOutputPin : public TBCBaseOutputPin {
 public:
  TStreamSwitcherOutputPin(TStreamSwitcherFilter* filter, HRESULT* phr);
  ~TStreamSwitcherOutputPin() override;
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Notify(IBaseFilter* pSender, Quality q) override;

  IPinConnection* PinConnection() const { return FpPinConnection.Get(); }
  // Takes the type without announcing it on the next buffer: the switcher attaches it itself.
  void TakeType(const AM_MEDIA_TYPE* pmt) { TBCBasePin::SetMediaType(pmt); }

 private:
  TStreamSwitcherFilter* FpFilter;
  TSwitcherPassThru* FpStreamSwitcherPassThru = nullptr;  // holds a reference
  ComPtr<IPinConnection> FpPinConnection;
};

class TStreamSwitcherFilter : public TBCBaseFilter, public IAMStreamSelect {
 public:
  TStreamSwitcherFilter(const char* objectName, REFCLSID clsid);
  // The filter the factory makes.
  static TStreamSwitcherFilter* Create2();
  ~TStreamSwitcherFilter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  // IAMStreamSelect
  HRESULT Count(DWORD* pcStreams) override;
  HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName,
               IUnknown** ppObject, IUnknown** ppUnk) override;
  HRESULT Enable(LONG lIndex, DWORD dwFlags) override;

  // Hooks of the copy.
  virtual HRESULT CompleteConnect(PIN_DIRECTION dir, IPin* pPin, IPin* pReceivePin);
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt);
  virtual HRESULT Transform(IMediaSample* msIn, IMediaSample* msOut);
  virtual TBCMediaType CreateNewOutputMediaType(const TBCMediaType& mt, REFERENCE_TIME rtLen) { return mt; }
  virtual void OnNewOutputMediaType(const AM_MEDIA_TYPE&, const AM_MEDIA_TYPE&) {}

  TStreamSwitcherInputPin* GetInputPin();
  TStreamSwitcherOutputPin* GetOutputPin() { return FpOutput.get(); }
  TStreamSwitcherInputPin* GetConnectedInputPin(int n);
  int GetConnectedInputPinCount();
  void SwitchInput(TStreamSwitcherInputPin* pin);
  std::vector<TStreamSwitcherInputPin*> Inputs();

  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverEndOfStream();
  HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  TBCCritSec* StateLock() { return &FcsState; }
  REFERENCE_TIME FrtNextStart = 0;
  REFERENCE_TIME FrtNextStop = 1;

 private:
  TStreamSwitcherInputPin* connectedInputLocked(int n);

  TBCCritSec FcsState;
  TBCCritSec FcsPins;
  std::vector<std::unique_ptr<TStreamSwitcherInputPin>> FpInputs;
  std::atomic<TStreamSwitcherInputPin*> FpInput{nullptr};
  std::unique_ptr<TStreamSwitcherOutputPin> FpOutput;
};

// Installs both switchers in the filter factory.
void RegisterStreamSwitchers();
