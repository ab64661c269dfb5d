/*
 * Answers the time-stamp rate-change property set on a decoder's input pin. Set takes a new speed
 * and the switches around it, Get returns fixed rate limits, and RateChange hands out the last
 * stored speed change. Order matters: a nonzero AM_RATE_CorrectTS must arrive before
 * AM_RATE_SimpleRateChange is accepted. Requests for a different property set are refused before
 * the id is looked at.
 */
#include "codecs/dvd/Mpeg2DecInputPin.h"

#include <cstring>

TBCMpeg2DecInputPin::TBCMpeg2DecInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr,
                                         const QString& name)
    : TBCTransformInputPin(objectName, filter, phr, name) {}

HRESULT TBCMpeg2DecInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IKsPropertySet::iid) return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
  return TBCTransformInputPin::NonDelegatingQueryInterface(riid, ppv);
}

AM_SimpleRateChange TBCMpeg2DecInputPin::RateChange() {
  // Copying start time and rate under the lock keeps a concurrent Set from leaving the caller with
  // half of an old pair and half of a new one.
  TBCAutoLock l(&FcsRateLock);
  return Fratechange;
}

HRESULT TBCMpeg2DecInputPin::Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD cbData) {
  if (set != AM_KSPROPSETID_TSRateChange) return E_PROP_SET_UNSUPPORTED;
  switch (id) {
    case AM_RATE_SimpleRateChange: {
      if (!FCorrectTS) return E_PROP_ID_UNSUPPORTED;
      if (!data || cbData < sizeof(AM_SimpleRateChange)) return E_INVALIDARG;
      TBCAutoLock l(&FcsRateLock);
      std::memcpy(&Fratechange, data, sizeof Fratechange);
      return S_OK;
    }
    case AM_RATE_UseRateVersion: {
      if (!data || cbData < sizeof(std::uint16_t)) return E_INVALIDARG;
      // The buffer is untyped, so the value is copied out and need not be aligned.
      std::uint16_t version;
      std::memcpy(&version, data, sizeof version);
      // 0x0101 is accepted, 0x0102 and above are refused.
      return version < 0x0102 ? S_OK : E_PROP_ID_UNSUPPORTED;
    }
    case AM_RATE_CorrectTS:
      if (!data || cbData < sizeof(std::int32_t)) return E_INVALIDARG;
      std::memcpy(&FCorrectTS, data, sizeof FCorrectTS);
      return S_OK;
    default: return E_PROP_ID_UNSUPPORTED;
  }
}

HRESULT TBCMpeg2DecInputPin::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD cbData, DWORD* pcbReturned) {
  if (set != AM_KSPROPSETID_TSRateChange) return E_PROP_SET_UNSUPPORTED;
  const std::int32_t full[2] = {80000, 80000};
  DWORD bytes = 0;
  switch (id) {
    case AM_RATE_MaxFullDataRate: bytes = 4; break;
    case AM_RATE_QueryFullFrameRate: bytes = 8; break;
    default: return E_PROP_ID_UNSUPPORTED;
  }
  if (!data || cbData < bytes) return E_INVALIDARG;
  // One value goes out for 4 bytes, both for 8; pcbReturned may be null.
  std::memcpy(data, full, bytes);
  if (pcbReturned) *pcbReturned = bytes;
  return S_OK;
}

HRESULT TBCMpeg2DecInputPin::QuerySupported(REFGUID set, DWORD id, DWORD* pTypeSupport) {
  if (set != AM_KSPROPSETID_TSRateChange) return E_PROP_SET_UNSUPPORTED;
  DWORD support = 0;
  switch (id) {
    case AM_RATE_SimpleRateChange: support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET; break;
    case AM_RATE_MaxFullDataRate:
    case AM_RATE_QueryFullFrameRate:
    case AM_RATE_QueryLastRateSegPTS: support = KSPROPERTY_SUPPORT_GET; break;
    case AM_RATE_UseRateVersion:
    case AM_RATE_CorrectTS: support = KSPROPERTY_SUPPORT_SET; break;
    default: return E_PROP_ID_UNSUPPORTED;
  }
  if (pTypeSupport) *pTypeSupport = support;
  return S_OK;
}
