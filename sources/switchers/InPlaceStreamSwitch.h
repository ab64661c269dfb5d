#pragma once
// The in-place stream switcher: audio inputs of which one (the selected) passes its samples on
// where they lie; the others refuse theirs. IAMStreamSelect switches by seeking the graph, and
// the next sample carries the new stream's type.
#include <atomic>
#include <memory>
#include <vector>
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/switchers/SwitcherPassThru.h"

inline constexpr GUID CLSID_SwitcherInPlaceFilter = CLSID_SwitcherInPlace;

class TSwitcherInPlaceFilter;

class TSwitcherInPlaceInputPin : public TBCTransInPlaceInputPin {
 public:
  TSwitcherInPlaceInputPin(TSwitcherInPlaceFilter* filter, HRESULT* phr, const QString& name);

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT EndOfStream() override;
  HRESULT QueryId(LPWSTR* Id) override;
  void SetName(const QString& name) { FName = name; }

 private:
  TSwitcherInPlaceFilter* FSwitcher;
};

class TSwitcherInPlaceOutputPin : public TBCTransInPlaceOutputPin {
 public:
  TSwitcherInPlaceOutputPin(TSwitcherInPlaceFilter* filter, HRESULT* phr);
  ~TSwitcherInPlaceOutputPin() override;
  // Seeking reaches every input's source, not the master's alone: an input fed by a file of its
  // own would otherwise never start again after the switch's seek.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT QueryId(LPWSTR* Id) override;
  // Takes the type without announcing it on the next buffer: the switcher attaches it itself.
  void TakeType(const AM_MEDIA_TYPE* pmt) { TBCBasePin::SetMediaType(pmt); }

 private:
  TSwitcherInPlaceFilter* FSwitcher;
  TSwitcherPassThru* FSeeking = nullptr;  // holds a reference
};

class TSwitcherInPlaceFilter : public TBCTransInPlaceFilter, public IAMStreamSelect {
 public:
  TSwitcherInPlaceFilter();
  ~TSwitcherInPlaceFilter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin) override;
  HRESULT CompleteConnect(PIN_DIRECTION dir, IPin* pReceivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;
  HRESULT StartStreaming() override;
  HRESULT Transform(IMediaSample* pSample) override;

  // IAMStreamSelect
  HRESULT Count(DWORD* pcStreams) override;
  HRESULT Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName,
               IUnknown** ppObject, IUnknown** ppUnk) override;
  HRESULT Enable(LONG lIndex, DWORD dwFlags) override;

  // Grows the inputs when the connecting one was the last free; E_FAIL past 100 extra inputs.
  HRESULT AddSpareInput();
  bool IsSelected(TSwitcherInPlaceInputPin* pin) const { return FpSelectedPin == pin; }
  TSwitcherInputs SeekingInputs();
  TSwitcherInPlaceInputPin* MasterPin() { return static_cast<TSwitcherInPlaceInputPin*>(InputPin()); }
  TSwitcherInPlaceOutputPin* Output() { return static_cast<TSwitcherInPlaceOutputPin*>(OutputPin()); }

  int FNumCh = 0;
  int FBitsSample = 0;

 protected:
  void CreatePins() override;

 private:
  TSwitcherInPlaceInputPin* inputOfStream(LONG index);

  bool FbStartStreaming = false;
  int FNextInputPinNumber = 0;
  std::vector<std::unique_ptr<TSwitcherInPlaceInputPin>> FInputPinsList;
  std::atomic<TSwitcherInPlaceInputPin*> FpSelectedPin{nullptr};
  std::atomic<bool> FneedMediaTypeChange{false};
};
