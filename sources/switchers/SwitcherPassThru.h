#pragma once
// The switchers' seeking: questions go to the upstream of the input that plays, positions and
// rates to the upstream of every input, so inputs fed by separate sources restart together.
#include <functional>
#include <vector>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCPosPassThru.h"

struct TSwitcherInputs {
  std::vector<TBCBasePin*> all;
  TBCBasePin* active = nullptr;
};
using TSwitcherInputList = std::function<TSwitcherInputs()>;

class TSwitcherPassThru : public TBCPosPassThru {
 public:
  TSwitcherPassThru(IUnknown* outer, HRESULT* phr, IPin* output, TSwitcherInputList inputs);
  HRESULT GetPeerSeeking(IMediaSeeking** ppMS) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT SetRate(double dRate) override;

 private:
  template <class F>
  HRESULT toEveryInput(F&& f);
  TSwitcherInputList FInputs;
};

// IMediaSeeking and IMediaPosition of a switcher's output pin, made on first use and kept in
// holder (which the pin releases).
HRESULT QuerySwitcherSeeking(TSwitcherPassThru*& holder, IUnknown* owner, IPin* output, const TSwitcherInputList& inputs,
                             REFIID riid, void** ppv);
