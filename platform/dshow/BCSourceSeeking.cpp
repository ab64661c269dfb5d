/*
 * Answers IMediaSeeking for a source whose positions are counted in media time, the one format
 * accepted. Start, stop, duration and rate are plain members guarded by the lock handed to the
 * constructor, and the getters copy them out under it. The setters store new values under that
 * lock, release it, and then call ChangeStart, ChangeStop or ChangeRate, so those hooks find the
 * new values already in place.
 */
#include "platform/dshow/BCSourceSeeking.h"

#include "platform/dshow/MediaGuids.h"

namespace {
// The largest signed 64-bit value: as the initial stop it lies at or beyond every position that
// can be expressed.
constexpr REFERENCE_TIME kUnknownLength = 0x7FFFFFFFFFFFFFFFLL;
// Null stands for the current format, which is always media time here. The methods that query or
// set a format return E_POINTER for null instead.
bool isMediaTime(const GUID* f) { return !f || *f == TIME_FORMAT_MEDIA_TIME; }
}  // namespace

// The lock is kept by pointer, so it must stay valid as long as these methods can be called.
TBCSourceSeeking::TBCSourceSeeking(const char* objectName, IUnknown* outer, HRESULT*, TBCCritSec* lock)
    : TBCUnknown(QString::fromLatin1(objectName), outer),
      FrtDuration(kUnknownLength),
      FrtStop(kUnknownLength),
      FdwSeekingCaps(AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanSeekAbsolute |
                     AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration),
      FpLock(lock) {}

HRESULT TBCSourceSeeking::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCSourceSeeking::GetCapabilities(DWORD* p) {
  if (!p) return E_POINTER;
  *p = FdwSeekingCaps;
  return S_OK;
}

HRESULT TBCSourceSeeking::CheckCapabilities(DWORD* p) {
  if (!p) return E_POINTER;
  // What remains is asked for but not offered: CanSeekForwards | CanGetCurrentPos against the
  // initial caps leaves CanGetCurrentPos, hence S_FALSE.
  return (~FdwSeekingCaps & *p) ? S_FALSE : S_OK;
}

HRESULT TBCSourceSeeking::IsFormatSupported(const GUID* f) {
  if (!f) return E_POINTER;
  return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT TBCSourceSeeking::QueryPreferredFormat(GUID* f) {
  if (!f) return E_POINTER;
  *f = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT TBCSourceSeeking::GetTimeFormat(GUID* f) { return QueryPreferredFormat(f); }

HRESULT TBCSourceSeeking::IsUsingTimeFormat(const GUID* f) {
  if (!f) return E_POINTER;
  return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT TBCSourceSeeking::SetTimeFormat(const GUID* f) {
  if (!f) return E_POINTER;
  return *f == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT TBCSourceSeeking::GetDuration(LONGLONG* p) {
  if (!p) return E_POINTER;
  TBCAutoLock l(FpLock);
  *p = FrtDuration;
  return S_OK;
}

HRESULT TBCSourceSeeking::GetStopPosition(LONGLONG* p) {
  if (!p) return E_POINTER;
  TBCAutoLock l(FpLock);
  *p = FrtStop;
  return S_OK;
}

// Only a renderer knows what is being presented now.
HRESULT TBCSourceSeeking::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

HRESULT TBCSourceSeeking::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                            const GUID* pSourceFormat) {
  if (!pTarget) return E_POINTER;
  if (!isMediaTime(pTargetFormat) || !isMediaTime(pSourceFormat)) return E_INVALIDARG;
  *pTarget = Source;
  return S_OK;
}

// Both flag sets are checked before anything is stored, so a rejected call changes nothing. Zero
// flags leave that position alone, and its pointer may be null.
HRESULT TBCSourceSeeking::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  const DWORD stopBits = dwStopFlags & AM_SEEKING_PositioningBitsMask;
  const DWORD startBits = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  if (dwStopFlags) {
    if (!pStop) return E_POINTER;
    if (stopBits != dwStopFlags) return E_INVALIDARG;
  }
  if (dwCurrentFlags) {
    if (!pCurrent) return E_POINTER;
    if (startBits != AM_SEEKING_AbsolutePositioning && startBits != AM_SEEKING_RelativePositioning)
      return E_INVALIDARG;
  }
  {
    // Start is updated first because an incremental stop counts from the new start: with start 50,
    // a relative 10 and an incremental 30 give start 60 and stop 90.
    TBCAutoLock l(FpLock);
    if (startBits == AM_SEEKING_AbsolutePositioning)
      FrtStart = *pCurrent;
    else if (startBits == AM_SEEKING_RelativePositioning)
      FrtStart += *pCurrent;
    if (stopBits == AM_SEEKING_AbsolutePositioning)
      FrtStop = *pStop;
    else if (stopBits == AM_SEEKING_IncrementalPositioning)
      FrtStop = FrtStart + *pStop;
    else if (stopBits == AM_SEEKING_RelativePositioning)
      FrtStop += *pStop;
  }
  HRESULT hr = S_OK;
  // Called with the lock released, so a hook can wait for a thread that needs it.
  if (stopBits) hr = ChangeStop();
  if (startBits) hr = ChangeStart();
  return hr;
}

HRESULT TBCSourceSeeking::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  TBCAutoLock l(FpLock);
  if (pCurrent) *pCurrent = FrtStart;
  if (pStop) *pStop = FrtStop;
  return S_OK;
}

HRESULT TBCSourceSeeking::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  // Either pointer may be null.
  if (pEarliest) *pEarliest = 0;
  if (pLatest) {
    TBCAutoLock l(FpLock);
    *pLatest = FrtDuration;
  }
  return S_OK;
}

HRESULT TBCSourceSeeking::SetRate(double dRate) {
  {
    TBCAutoLock l(FpLock);
    FdRateSeeking = dRate;
  }
  return ChangeRate();
}

HRESULT TBCSourceSeeking::GetRate(double* pdRate) {
  if (!pdRate) return E_POINTER;
  TBCAutoLock l(FpLock);
  *pdRate = FdRateSeeking;
  return S_OK;
}

HRESULT TBCSourceSeeking::GetPreroll(LONGLONG* p) {
  if (!p) return E_POINTER;
  *p = 0;
  return S_OK;
}
