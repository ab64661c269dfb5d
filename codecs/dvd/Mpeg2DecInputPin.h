/*
 * Declares a transform input pin that is also a property set object; the last rate change set on
 * it can be read back through RateChange.
 */
#pragma once
// A decoder's video input pin that answers the DVD navigator's time-stamp rate-change set.
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/KsPropertySet.h"

class TBCMpeg2DecInputPin : public TBCTransformInputPin, public IKsPropertySet {
 public:
  TBCMpeg2DecInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr, const QString& name);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IKsPropertySet
  HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD cbInstance, void* data, DWORD cbData) override;
  HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD cbInstance, void* data, DWORD cbData,
              DWORD* pcbReturned) override;
  HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* pTypeSupport) override;

  AM_SimpleRateChange RateChange();

 protected:
  // Nonzero once corrected times are asked for; while it is 0, Set refuses a rate change.
  std::int32_t FCorrectTS = 0;
  TBCCritSec FcsRateLock;
  // Guarded by FcsRateLock; it starts at the latest possible time.
  AM_SimpleRateChange Fratechange{0x7FFFFFFFFFFFFFFF, 10000};
};
