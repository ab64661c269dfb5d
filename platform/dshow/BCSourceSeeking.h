/*
 * A derived pin gains seeking by implementing three pure virtual hooks; the rest of IMediaSeeking
 * is declared here over one set of protected fields. The outer unknown passed to the constructor
 * lets the object be aggregated, so its identity can be that of the pin.
 */
#pragma once
// IMediaSeeking for a source pin in media time: keeps start, stop, duration and rate, and
// leaves repositioning to ChangeStart/ChangeStop/ChangeRate of the derived class.
#include "platform/dshow/BCSync.h"
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/ControlInterfaces.h"

class TBCSourceSeeking : public TBCUnknown, public IMediaSeeking {
 public:
  // lock guards the positions (usually the filter or pin lock).
  TBCSourceSeeking(const char* objectName, IUnknown* outer, HRESULT* phr, TBCCritSec* lock);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetCapabilities(DWORD* pCapabilities) override;
  HRESULT CheckCapabilities(DWORD* pCapabilities) override;
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID* pFormat) override;
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
  HRESULT SetTimeFormat(const GUID* pFormat) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG* pStop) override;
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                            const GUID* pSourceFormat) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  HRESULT SetRate(double dRate) override;
  HRESULT GetRate(double* pdRate) override;
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

 protected:
  virtual HRESULT ChangeStart() = 0;
  virtual HRESULT ChangeStop() = 0;
  virtual HRESULT ChangeRate() = 0;

  // REFERENCE_TIME counts 100 ns units, so one second is 10,000,000. Start and rate begin at 0 and
  // 1.0, while duration, stop and capabilities have no initialiser here and must be assigned
  // before anything reads them.
  REFERENCE_TIME FrtDuration;
  REFERENCE_TIME FrtStart = 0;
  REFERENCE_TIME FrtStop;
  double FdRateSeeking = 1.0;
  DWORD FdwSeekingCaps;
  // Borrowed: the class declares no destructor that would delete it, so the lock's owner must keep
  // it alive for as long as this object.
  TBCCritSec* FpLock;
};
