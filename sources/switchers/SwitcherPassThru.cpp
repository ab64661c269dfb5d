/*
 * Routes seeking from a switcher's output pin to the upstream pins of its inputs. Queries reach
 * the active input's upstream through GetPeerSeeking, while positions and rates go to the upstream
 * of all connected inputs that support seeking. The input list comes from a callback, so it is
 * current at each call.
 */
#include "sources/switchers/SwitcherPassThru.h"

namespace {
ComPtr<IMediaSeeking> upstreamSeeking(TBCBasePin* pin) {
  if (!pin || !pin->GetConnected()) return {};
  return QueryAs<IMediaSeeking>(pin->GetConnected());
}
}  // namespace

TSwitcherPassThru::TSwitcherPassThru(IUnknown* outer, HRESULT* phr, IPin* output, TSwitcherInputList inputs)
    : TBCPosPassThru("SwitcherPassThru", outer, phr, output), FInputs(std::move(inputs)) {}

// Detach passes the reference on to the caller, who must release it.
HRESULT TSwitcherPassThru::GetPeerSeeking(IMediaSeeking** ppMS) {
  *ppMS = upstreamSeeking(FInputs().active).Detach();
  return *ppMS ? S_OK : E_NOTIMPL;
}

template <class F>
HRESULT TSwitcherPassThru::toEveryInput(F&& f) {
  // One snapshot serves the whole loop, so the list and the active input belong together.
  const TSwitcherInputs inputs = FInputs();
  HRESULT answer = E_NOTIMPL;
  for (TBCBasePin* pin : inputs.all)
    if (ComPtr<IMediaSeeking> s = upstreamSeeking(pin)) {
      const HRESULT hr = f(s.Get());
      // Only the active input's result is reported. A failure elsewhere does not spoil the seek,
      // and E_NOTIMPL remains if the active input cannot seek.
      if (pin == inputs.active) answer = hr;
    }
  return answer;
}

HRESULT TSwitcherPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) {
  // Each upstream gets the positions asked, not those another one wrote back.
  const LONGLONG current = pCurrent ? *pCurrent : 0, stop = pStop ? *pStop : 0;
  return toEveryInput([&](IMediaSeeking* s) {
    LONGLONG c = current, e = stop;
    return s->SetPositions(pCurrent ? &c : nullptr, dwCurrentFlags, pStop ? &e : nullptr, dwStopFlags);
  });
}

HRESULT TSwitcherPassThru::SetRate(double dRate) {
  if (dRate == 0) return E_INVALIDARG;
  return toEveryInput([&](IMediaSeeking* s) { return s->SetRate(dRate); });
}

HRESULT QuerySwitcherSeeking(TSwitcherPassThru*& holder, IUnknown* owner, IPin* output, const TSwitcherInputList& inputs,
                             REFIID riid, void** ppv) {
  if (!holder) {
    HRESULT hr = S_OK;
    holder = new TSwitcherPassThru(owner, &hr, output, inputs);
    // Takes a count on the helper itself; a delegating AddRef would count on its outer object
    // instead.
    holder->NonDelegatingAddRef();
    if (FAILED(hr)) {
      holder->NonDelegatingRelease();
      holder = nullptr;
      return E_OUTOFMEMORY;
    }
  }
  return holder->NonDelegatingQueryInterface(riid, ppv);
}
