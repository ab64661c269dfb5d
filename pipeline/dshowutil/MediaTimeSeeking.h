#pragma once
// The parts of IMediaSeeking a source pin answers alike when it seeks in media time only and
// can seek absolutely, forwards and backwards and tell its stop and duration (0x37); the pin
// answers the positions, the rate and SetPositions itself.
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaGuids.h"

// The positions a SetPositions call asks for: current and stop hold the present ones on entry.
// Stop flags beyond the positioning bits and current flags other than absolute or relative
// positioning are E_INVALIDARG.
inline HRESULT RequestedPositions(const LONGLONG* pCurrent, DWORD currentFlags, const LONGLONG* pStop, DWORD stopFlags,
                                  LONGLONG& current, LONGLONG& stop) {
  const DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
  if ((stopFlags & ~AM_SEEKING_PositioningBitsMask) != 0) return E_INVALIDARG;
  if (currentFlags != 0 && how != AM_SEEKING_AbsolutePositioning && how != AM_SEEKING_RelativePositioning)
    return E_INVALIDARG;
  if (how && !pCurrent) return E_POINTER;
  const LONGLONG oldCurrent = current;
  if (how == AM_SEEKING_AbsolutePositioning) current = *pCurrent;
  else if (how == AM_SEEKING_RelativePositioning) current = oldCurrent + *pCurrent;
  const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
  if (pStop) {
    if (stopHow == AM_SEEKING_AbsolutePositioning) stop = *pStop;
    else if (stopHow == AM_SEEKING_RelativePositioning) stop = stop + *pStop;
    else if (stopHow == AM_SEEKING_IncrementalPositioning) stop = current + *pStop;
  }
  return S_OK;
}

class TMediaTimeSeeking : public IMediaSeeking {
 public:
  static constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                         AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetStopPos |
                                         AM_SEEKING_CanGetDuration;

  HRESULT GetCapabilities(DWORD* pCapabilities) override {
    if (!pCapabilities) return E_POINTER;
    *pCapabilities = kCapabilities;
    return S_OK;
  }
  HRESULT CheckCapabilities(DWORD* pCapabilities) override {
    if (!pCapabilities) return E_POINTER;
    if (*pCapabilities == 0) return S_OK;
    if ((*pCapabilities & kCapabilities) == 0) return E_FAIL;
    return *pCapabilities == kCapabilities ? S_OK : S_FALSE;
  }
  HRESULT IsFormatSupported(const GUID* pFormat) override { return isMediaTime(pFormat) ? S_OK : S_FALSE; }
  HRESULT QueryPreferredFormat(GUID* pFormat) override {
    if (!pFormat) return E_POINTER;
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  HRESULT GetTimeFormat(GUID* pFormat) override { return QueryPreferredFormat(pFormat); }
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override { return isMediaTime(pFormat) ? S_OK : S_FALSE; }
  HRESULT SetTimeFormat(const GUID* pFormat) override { return isMediaTime(pFormat) ? S_OK : E_INVALIDARG; }
  HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT GetPreroll(LONGLONG* pllPreroll) override {
    if (!pllPreroll) return E_POINTER;
    *pllPreroll = 0;
    return S_OK;
  }

 private:
  static bool isMediaTime(const GUID* format) { return format && *format == TIME_FORMAT_MEDIA_TIME; }
};

// A source pin that answers with its filter's times: FDurationPos, FrtStop, FrtCurrent and FRate.
template <class Filter>
class TFilterTimeSeeking : public TMediaTimeSeeking {
 public:
  explicit TFilterTimeSeeking(Filter* filter) : FSeekFilter(filter) {}

  HRESULT GetDuration(LONGLONG* pDuration) override {
    if (!pDuration) return E_POINTER;
    *pDuration = FSeekFilter->FDurationPos;
    return S_OK;
  }
  HRESULT GetStopPosition(LONGLONG* pStop) override {
    if (!pStop) return E_POINTER;
    *pStop = FSeekFilter->FrtStop;
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override {
    if (pCurrent) *pCurrent = FSeekFilter->FrtCurrent;
    if (pStop) *pStop = FSeekFilter->FrtStop;
    return S_OK;
  }
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override {
    if (pEarliest) *pEarliest = 0;
    if (pLatest) *pLatest = FSeekFilter->FDurationPos;
    return S_OK;
  }
  HRESULT SetRate(double dRate) override {
    if (dRate <= 0) return E_INVALIDARG;
    FSeekFilter->FRate = dRate;
    return S_OK;
  }
  HRESULT GetRate(double* pdRate) override {
    if (!pdRate) return E_POINTER;
    *pdRate = FSeekFilter->FRate;
    return S_OK;
  }

 private:
  Filter* FSeekFilter;
};
