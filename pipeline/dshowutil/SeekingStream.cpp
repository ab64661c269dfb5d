/*
 * Answers a graph's seeking calls for a source pin that works in media time and refuses other
 * formats. The queries read the stored duration, start, stop, rate and capability fields.
 * SetPositions and SetRate store the new values first and then call ChangeStart, ChangeStop or
 * ChangeRate, where the concrete pin acts on them.
 */
#include "pipeline/dshowutil/SeekingStream.h"

#include "platform/dshow/MediaGuids.h"

namespace {
// A nil format counts as not media time, so SetTimeFormat refuses it; ConvertTimeFormat tests for
// nil itself because it accepts one.
bool mediaTime(const GUID* format) { return format && *format == TIME_FORMAT_MEDIA_TIME; }

template <class T>
HRESULT give(T* out, const T& value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}
}  // namespace

TBCSeekingStream::TBCSeekingStream(const char* objectName, HRESULT* phr, TBCSource* ms, const QString& name)
    : TBCSourceStream(objectName, phr, ms, name) {}

HRESULT TBCSeekingStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCSeekingStream::GetCapabilities(DWORD* pCapabilities) { return give(pCapabilities, FSeekingCaps); }

HRESULT TBCSeekingStream::CheckCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  // One requested bit outside FSeekingCaps is enough for S_FALSE; a request of 0 gives S_OK.
  return (*pCapabilities & ~FSeekingCaps) == 0 ? S_OK : S_FALSE;
}

HRESULT TBCSeekingStream::IsFormatSupported(const GUID* pFormat) { return mediaTime(pFormat) ? S_OK : S_FALSE; }
HRESULT TBCSeekingStream::QueryPreferredFormat(GUID* pFormat) { return give(pFormat, TIME_FORMAT_MEDIA_TIME); }
HRESULT TBCSeekingStream::GetTimeFormat(GUID* pFormat) { return give(pFormat, TIME_FORMAT_MEDIA_TIME); }
HRESULT TBCSeekingStream::IsUsingTimeFormat(const GUID* pFormat) { return mediaTime(pFormat) ? S_OK : S_FALSE; }
HRESULT TBCSeekingStream::SetTimeFormat(const GUID* pFormat) { return mediaTime(pFormat) ? S_OK : E_INVALIDARG; }
HRESULT TBCSeekingStream::GetDuration(LONGLONG* pDuration) { return give(pDuration, FDurationPos); }
HRESULT TBCSeekingStream::GetStopPosition(LONGLONG* pStop) { return give(pStop, FStopPos); }

HRESULT TBCSeekingStream::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                            const GUID* pSourceFormat) {
  // A nil format is the current one.
  if ((pTargetFormat && !mediaTime(pTargetFormat)) || (pSourceFormat && !mediaTime(pSourceFormat))) return E_INVALIDARG;
  // Both sides are media time by now, so the value needs no scaling.
  return give(pTarget, Source);
}

HRESULT TBCSeekingStream::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  const DWORD current = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  const DWORD stop = dwStopFlags & AM_SEEKING_PositioningBitsMask;
  // All flags and pointers are checked before a field changes, so a refused call leaves the old
  // positions in place.
  if (dwStopFlags != 0 && (dwStopFlags & ~AM_SEEKING_PositioningBitsMask) != 0) return E_INVALIDARG;
  // The start may be absolute or relative but not incremental; flags without positioning bits are
  // refused too.
  if (dwCurrentFlags != 0 && current != AM_SEEKING_AbsolutePositioning && current != AM_SEEKING_RelativePositioning)
    return E_INVALIDARG;
  if ((current && !pCurrent) || (stop && !pStop)) return E_POINTER;
  if (current == AM_SEEKING_AbsolutePositioning) FStartPos = *pCurrent;
  else if (current == AM_SEEKING_RelativePositioning) FStartPos += *pCurrent;
  // The start is settled before the stop because an incremental stop counts from the new start:
  // with start 100, an absolute start of 200 and an incremental stop of 50 give 250, not 150. A
  // relative stop moves the old stop instead.
  if (stop == AM_SEEKING_AbsolutePositioning) FStopPos = *pStop;
  else if (stop == AM_SEEKING_IncrementalPositioning) FStopPos = FStartPos + *pStop;
  else if (stop == AM_SEEKING_RelativePositioning) FStopPos += *pStop;
  HRESULT hr = S_OK;
  if (stop) hr = ChangeStop();
  if (current) hr = ChangeStart();
  return hr;
}

HRESULT TBCSeekingStream::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  // The current position reported is the stored start; either pointer may be nil when the caller
  // wants one value.
  if (pCurrent) *pCurrent = FStartPos;
  if (pStop) *pStop = FStopPos;
  return S_OK;
}

HRESULT TBCSeekingStream::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  if (pEarliest) *pEarliest = 0;
  if (pLatest) *pLatest = FDurationPos;
  return S_OK;
}

HRESULT TBCSeekingStream::SetRate(double dRate) {
  // Stored before the call so that ChangeRate finds the new rate in the field.
  FRateSeeking = dRate;
  return ChangeRate();
}

HRESULT TBCSeekingStream::GetRate(double* pdRate) { return give(pdRate, FRateSeeking); }
HRESULT TBCSeekingStream::GetPreroll(LONGLONG* pllPreroll) { return give(pllPreroll, LONGLONG(0)); }
