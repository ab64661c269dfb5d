#pragma once
// Enumerators over a filter's pins and a pin's preferred media types. Both notice when the
// list changed under them (pin or type version) and answer VFW_E_ENUM_OUT_OF_SYNC until Reset.
#include "platform/dshow/BCBasePin.h"

class TBCEnumPins final : public IEnumPins {
 public:
  explicit TBCEnumPins(TBCBaseFilter* filter, const TBCEnumPins* from = nullptr);
  ~TBCEnumPins();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
  HRESULT Skip(ULONG cPins) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumPins** ppEnum) override;

 private:
  bool OutOfSync() const { return FVersion != FFilter->GetPinVersion(); }
  std::atomic<LONG> FRef{1};
  TBCBaseFilter* FFilter;  // holds a reference through its owner
  int FPosition = 0;
  LONG FVersion;
};

class TBCEnumMediaTypes final : public IEnumMediaTypes {
 public:
  explicit TBCEnumMediaTypes(TBCBasePin* pin, const TBCEnumMediaTypes* from = nullptr);
  ~TBCEnumMediaTypes();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
  HRESULT Skip(ULONG cMediaTypes) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMediaTypes** ppEnum) override;

 private:
  bool OutOfSync() const { return FVersion != FPin->GetMediaTypeVersion(); }
  std::atomic<LONG> FRef{1};
  TBCBasePin* FPin;  // holds a reference (through the filter)
  int FPosition = 0;
  LONG FVersion;
};
