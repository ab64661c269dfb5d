#pragma once
// The Infinite Pin Tee (CLSID_InfTee): whatever reaches its input leaves every connected output;
// one output is always left free, so the tee grows as outputs are connected.
#include <memory>
#include <mutex>
#include <vector>
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"

class TInfTee;

class TInfTeeInputPin : public TBCBaseInputPin {
 public:
  TInfTeeInputPin(TInfTee* tee, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

 private:
  TInfTee* FTee;
};

class TInfTeeOutputPin : public TBCBaseOutputPin {
 public:
  TInfTeeOutputPin(TInfTee* tee, TBCCritSec* lock, HRESULT* phr, int index);
  // The input's type only, once the input is connected.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  // A copy of the sample, with its times and flags.
  HRESULT DeliverCopy(IMediaSample* sample);

 private:
  TInfTee* FTee;
};

class TInfTee : public TBCBaseFilter {
 public:
  TInfTee();
  ~TInfTee() override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  TInfTeeInputPin* Input() const { return FInput.get(); }
  // Every output; delivery may block, so the pin list is not held meanwhile (outputs only grow).
  template <class F>
  void ForEachOutput(F f) {
    std::vector<TInfTeeOutputPin*> outputs;
    {
      std::lock_guard lock(FPinsLock);
      for (const auto& out : FOutputs) outputs.push_back(out.get());
    }
    for (TInfTeeOutputPin* out : outputs) f(*out);
  }
  // Another output once none is left free.
  void OutputConnected();

 private:
  TBCCritSec FLock;
  std::recursive_mutex FPinsLock;
  std::unique_ptr<TInfTeeInputPin> FInput;
  std::vector<std::unique_ptr<TInfTeeOutputPin>> FOutputs;
};

void RegisterInfTee();
