/*
 * Answers seeking and position requests by handing them to the IMediaSeeking of the pin connected
 * to FPin. That interface is fetched and released for each request, so no upstream reference is
 * kept between calls. The IMediaPosition methods convert between seconds and 100 ns units and then
 * use the IMediaSeeking methods of the same object. The renderer variant stores the times of the
 * sample being rendered, and GetCurrentPosition prefers them to the upstream answer.
 */
#include "platform/dshow/BCPosPassThru.h"

#include <cmath>
#include "platform/dshow/MediaGuids.h"

HRESULT TBCBaseDispatch::GetTypeInfoCount(UINT* pctinfo) {
  // Without a member table the count is 0, and GetTypeInfo and GetIDsOfNames then answer
  // E_NOTIMPL.
  if (!pctinfo) return E_POINTER;
  *pctinfo = FMembers ? 1 : 0;
  return S_OK;
}

HRESULT TBCBaseDispatch::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  if (!FMembers) return E_NOTIMPL;
  // There is one type description, so index 0 is the only valid one.
  if (iTInfo != 0) return DISP_E_BADINDEX;
  return CreateTableTypeInfo(FMembers, FCount, ppTInfo);
}

HRESULT TBCBaseDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) {
  // IDispatch reserves this parameter, and it has to be GUID_NULL.
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetTypeInfo(0, lcid, &info);
  if (FAILED(hr)) return hr;
  const HRESULT result = info->GetIDsOfNames(rgszNames, cNames, rgDispId);
  info->Release();
  return result;
}

TBCMediaPosition::TBCMediaPosition(const char* objectName, IUnknown* outer)
    : TBCUnknown(QString::fromLatin1(objectName), outer) {}

HRESULT TBCMediaPosition::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // IMediaPosition derives from IDispatch, so one pointer serves both requests.
  if (riid == IMediaPosition::iid || riid == IDispatch::iid)
    return GetInterface(static_cast<IMediaPosition*>(this), ppv);
  return TBCUnknown::NonDelegatingQueryInterface(riid, ppv);
}

TBCPosPassThru::TBCPosPassThru(const char* objectName, IUnknown* outer, HRESULT* phr, IPin* pin)
    : TBCMediaPosition(objectName, outer), FPin(pin) {
  // A null pin is reported only through phr, and phr is left alone on success. The creator must
  // set it to S_OK beforehand and check it, because GetPeerSeeking uses FPin without a test.
  if (!pin && phr) *phr = E_POINTER;
}

HRESULT TBCPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCMediaPosition::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCPosPassThru::GetPeerSeeking(IMediaSeeking** ppMS) {
  *ppMS = nullptr;
  IPin* peer = nullptr;
  HRESULT hr = FPin->ConnectedTo(&peer);
  // An unconnected pin and a peer without seeking give the same E_NOTIMPL, so callers need to
  // handle one code only.
  if (FAILED(hr) || !peer) return E_NOTIMPL;
  hr = peer->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(ppMS));
  // ConnectedTo returned a reference. The seeking interface holds its own, so the pin can be let
  // go here.
  peer->Release();
  return FAILED(hr) || !*ppMS ? E_NOTIMPL : S_OK;
}

namespace {
// Runs f on the upstream IMediaSeeking, or gives its failure.
template <class F>
HRESULT withPeer(TBCPosPassThru* self, F&& f) {
  IMediaSeeking* ms = nullptr;
  HRESULT hr = self->GetPeerSeeking(&ms);
  if (FAILED(hr)) return hr;
  hr = f(ms);
  // Balances the reference from GetPeerSeeking whether or not f succeeded; f must not keep the
  // pointer.
  ms->Release();
  return hr;
}
constexpr double kUnitsPerSecond = 10000000.0;
// Rounds to the nearest unit instead of cutting off: 2.5 seconds become 25000000, and a product
// that lands just below a whole number is not one unit short.
LONGLONG toMediaTime(REFTIME t) { return LONGLONG(std::llround(t * kUnitsPerSecond)); }
// Reads a media time through get and hands it out in seconds.
template <class F>
HRESULT getSeconds(REFTIME* out, F&& get) {
  if (!out) return E_POINTER;
  LONGLONG v = 0;
  HRESULT hr = get(&v);
  // 15000000 units give 1.5 seconds. On failure the caller's value is left untouched. The scale
  // fits only values in TIME_FORMAT_MEDIA_TIME.
  if (SUCCEEDED(hr)) *out = double(v) / kUnitsPerSecond;
  return hr;
}
}  // namespace

// This and the forwarders below return the upstream result unchanged, or E_NOTIMPL when there is
// no upstream seeking. Pointers are passed on without a check here.
HRESULT TBCPosPassThru::GetCapabilities(DWORD* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetCapabilities(p); }); }
HRESULT TBCPosPassThru::CheckCapabilities(DWORD* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->CheckCapabilities(p); }); }
HRESULT TBCPosPassThru::IsFormatSupported(const GUID* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->IsFormatSupported(p); }); }
HRESULT TBCPosPassThru::QueryPreferredFormat(GUID* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->QueryPreferredFormat(p); }); }
HRESULT TBCPosPassThru::GetTimeFormat(GUID* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetTimeFormat(p); }); }
HRESULT TBCPosPassThru::IsUsingTimeFormat(const GUID* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->IsUsingTimeFormat(p); }); }
HRESULT TBCPosPassThru::SetTimeFormat(const GUID* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->SetTimeFormat(p); }); }
HRESULT TBCPosPassThru::GetDuration(LONGLONG* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetDuration(p); }); }
HRESULT TBCPosPassThru::GetStopPosition(LONGLONG* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetStopPosition(p); }); }
HRESULT TBCPosPassThru::ConvertTimeFormat(LONGLONG* t, const GUID* tf, LONGLONG s, const GUID* sf) {
  return withPeer(this, [&](IMediaSeeking* m) { return m->ConvertTimeFormat(t, tf, s, sf); });
}
HRESULT TBCPosPassThru::SetPositions(LONGLONG* c, DWORD cf, LONGLONG* s, DWORD sf) {
  return withPeer(this, [&](IMediaSeeking* m) { return m->SetPositions(c, cf, s, sf); });
}
HRESULT TBCPosPassThru::GetPositions(LONGLONG* c, LONGLONG* s) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetPositions(c, s); }); }
HRESULT TBCPosPassThru::GetAvailable(LONGLONG* e, LONGLONG* l) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetAvailable(e, l); }); }
HRESULT TBCPosPassThru::SetRate(double r) { return withPeer(this, [&](IMediaSeeking* m) { return m->SetRate(r); }); }
HRESULT TBCPosPassThru::GetRate(double* r) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetRate(r); }); }
HRESULT TBCPosPassThru::GetPreroll(LONGLONG* p) { return withPeer(this, [&](IMediaSeeking* m) { return m->GetPreroll(p); }); }

HRESULT TBCPosPassThru::GetCurrentPosition(LONGLONG* pCurrent) {
  if (!pCurrent) return E_POINTER;
  // The media time being presented wins when it is known and in media time.
  LONGLONG start = 0, end = 0;
  if (GetMediaTime(&start, &end) == S_OK) {
    GUID fmt{};
    // The stored time is in 100 ns units, while the caller expects the current format. If that is
    // frames, for example, the request goes upstream instead.
    if (SUCCEEDED(GetTimeFormat(&fmt)) && fmt == TIME_FORMAT_MEDIA_TIME) {
      *pCurrent = start;
      return S_OK;
    }
  }
  return withPeer(this, [&](IMediaSeeking* m) { return m->GetCurrentPosition(pCurrent); });
}

// The base class knows no presented time, so S_FALSE sends GetCurrentPosition upstream.
HRESULT TBCPosPassThru::GetMediaTime(LONGLONG*, LONGLONG*) { return S_FALSE; }

HRESULT TBCPosPassThru::get_Duration(REFTIME* t) {
  return getSeconds(t, [this](LONGLONG* v) { return GetDuration(v); });
}
HRESULT TBCPosPassThru::put_CurrentPosition(REFTIME t) {
  LONGLONG v = toMediaTime(t);
  // The null stop pointer goes with AM_SEEKING_NoPositioning, so the stop time stays as it is;
  // put_StopTime does the reverse.
  return SetPositions(&v, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}
HRESULT TBCPosPassThru::get_CurrentPosition(REFTIME* t) {
  return getSeconds(t, [this](LONGLONG* v) { return GetCurrentPosition(v); });
}
HRESULT TBCPosPassThru::get_StopTime(REFTIME* t) {
  return getSeconds(t, [this](LONGLONG* v) { return GetStopPosition(v); });
}
HRESULT TBCPosPassThru::put_StopTime(REFTIME t) {
  LONGLONG v = toMediaTime(t);
  return SetPositions(nullptr, AM_SEEKING_NoPositioning, &v, AM_SEEKING_AbsolutePositioning);
}
HRESULT TBCPosPassThru::get_PrerollTime(REFTIME* t) {
  return getSeconds(t, [this](LONGLONG* v) { return GetPreroll(v); });
}
// The preroll can be read but not set, as IMediaSeeking has no method for it.
HRESULT TBCPosPassThru::put_PrerollTime(REFTIME) { return E_NOTIMPL; }
HRESULT TBCPosPassThru::put_Rate(double r) { return SetRate(r); }
HRESULT TBCPosPassThru::get_Rate(double* r) { return GetRate(r); }
HRESULT TBCPosPassThru::CanSeekForward(LONG* p) {
  if (!p) return E_POINTER;
  DWORD caps = AM_SEEKING_CanSeekForwards;
  // CheckCapabilities gives S_OK when the requested bit is present and S_FALSE when it is not.
  // S_FALSE is still a success, so the caller gets S_OK with 0; true is the automation value -1.
  HRESULT hr = CheckCapabilities(&caps);
  *p = hr == S_OK ? -1 : 0;
  return SUCCEEDED(hr) ? S_OK : hr;
}
HRESULT TBCPosPassThru::CanSeekBackward(LONG* p) {
  if (!p) return E_POINTER;
  DWORD caps = AM_SEEKING_CanSeekBackwards;
  HRESULT hr = CheckCapabilities(&caps);
  *p = hr == S_OK ? -1 : 0;
  return SUCCEEDED(hr) ? S_OK : hr;
}

TBCRendererPosPassThru::TBCRendererPosPassThru(const char* objectName, IUnknown* outer, HRESULT* phr, IPin* pin)
    : TBCPosPassThru(objectName, outer, phr, pin) {}

HRESULT TBCRendererPosPassThru::RegisterMediaTime(IMediaSample* pMediaSample) {
  if (!pMediaSample) return E_POINTER;
  LONGLONG start = 0, end = 0;
  if (pMediaSample->GetMediaTime(&start, &end) != S_OK) {
    // Without media times the stream times stand in.
    REFERENCE_TIME s = 0, e = 0;
    // A sample with neither kind of time leaves the previously registered position in force.
    if (FAILED(pMediaSample->GetTime(&s, &e))) return S_FALSE;
    start = s;
    end = e;
  }
  return RegisterMediaTime(start, end);
}

HRESULT TBCRendererPosPassThru::RegisterMediaTime(LONGLONG StartTime, LONGLONG EndTime) {
  // Samples register on the streaming thread while an application may ask for the position on
  // another; the lock keeps start, end and FReset consistent with each other.
  std::lock_guard<std::mutex> g(FPositionLock);
  FStartMedia = StartTime;
  FEndMedia = EndTime;
  FReset = false;
  return S_OK;
}

HRESULT TBCRendererPosPassThru::GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime) {
  std::lock_guard<std::mutex> g(FPositionLock);
  if (FReset) return S_FALSE;
  // Either pointer may be null when the caller wants only one of the times.
  if (pStartTime) *pStartTime = FStartMedia;
  if (pEndTime) *pEndTime = FEndMedia;
  return S_OK;
}

HRESULT TBCRendererPosPassThru::ResetMediaTime() {
  std::lock_guard<std::mutex> g(FPositionLock);
  FStartMedia = 0;
  FEndMedia = 0;
  // From here on GetMediaTime answers S_FALSE and the position comes from upstream until the next
  // registration.
  FReset = true;
  return S_OK;
}

HRESULT TBCRendererPosPassThru::EOS() {
  LONGLONG stop = 0;
  HRESULT hr = GetStopPosition(&stop);
  // Without a stop time the last sample's position would be stale, so it is forgotten.
  if (FAILED(hr)) return ResetMediaTime();
  // Start and end are both the stop time: with a stop of 50000000 in media time,
  // get_CurrentPosition then reports 5.0 seconds.
  return RegisterMediaTime(stop, stop);
}
