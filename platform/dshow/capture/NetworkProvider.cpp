/*
 * Acts as the head of a broadcast receiving graph: it turns a tune request into settings on the
 * tuner devices connected behind its antenna pin. A client first puts a tuning space whose network
 * type matches this provider, then a tune request with a locator. The request is applied at once:
 * tune() reads the locator and the space, walks the filters downstream and writes the values to
 * their control nodes. FTuneLock covers the space and the request and stays held during the whole
 * walk.
 */
#include "platform/dshow/capture/NetworkProvider.h"

#include <memory>
#include <mutex>
#include <set>
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BdaInterfaces.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/PinUtil.h"

namespace {

// The antenna link carries no samples; it only ties the provider to its device.
class TAntennaPin final : public TBCBaseOutputPin {
 public:
  TAntennaPin(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr) : TBCBaseOutputPin("Antenna Out", f, lock, phr, QStringLiteral("Antenna Out")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    // Only the major type is looked at; the other fields of the proposed type are free.
    return pmt && pmt->majortype == KSDATAFORMAT_TYPE_BDA_ANTENNA ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int i, TBCMediaType* mt) override {
    if (i != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = TBCMediaType(KSDATAFORMAT_TYPE_BDA_ANTENNA);
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override {
    p->cBuffers = 1, p->cbBuffer = 188, p->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return a->SetProperties(p, &actual);
  }
};

// A control node's interface of the filter's topology (node between pins 0 and 1).
template <class I>
std::vector<ComPtr<I>> nodesOf(IBaseFilter* filter) {
  // Any failure on the way gives an empty list, so the loops in tune() simply pass over a filter
  // that has no BDA topology.
  std::vector<ComPtr<I>> out;
  ComPtr<IBDA_Topology> topology;
  if (FAILED(filter->QueryInterface(IID_PPV_ARGS(topology.ReleaseAndGetAddressOf())))) return out;
  ULONG types[32] = {}, count = 0;
  if (FAILED(topology->GetNodeTypes(&count, 32, types))) return out;
  // The array holds 32 types, so a larger count reported by the filter must not drive the loop
  // past its end.
  for (ULONG t = 0; t < std::min<ULONG>(count, 32); ++t) {
    ComPtr<IUnknown> node;
    ComPtr<I> wanted;
    // A node that exists but lacks the wanted interface is left out; one node may turn up in the
    // lists for several interfaces.
    if (SUCCEEDED(topology->GetControlNode(0, 1, types[t], node.ReleaseAndGetAddressOf())) && node &&
        SUCCEEDED(node.As(wanted)))
      out.push_back(wanted);
  }
  return out;
}

class TNetworkProvider final : public TBCBaseFilter, public ITuner {
 public:
  explicit TNetworkProvider(REFCLSID clsid) : TBCBaseFilter("Network Provider", nullptr, &FLock, clsid) {
    HRESULT hr = S_OK;
    FPin = std::make_unique<TAntennaPin>(this, &FLock, &hr);
  }
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == ITuner::iid) return GetInterface(static_cast<ITuner*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? FPin.get() : nullptr; }

  HRESULT get_TuningSpace(ITuningSpace** space) override {
    if (!space) return E_POINTER;
    std::lock_guard lock(FTuneLock);
    *space = FSpace.Get();
    if (*space) (*space)->AddRef();
    // With no space set the caller gets null and S_FALSE, which still passes SUCCEEDED, so the
    // pointer itself has to be tested.
    return *space ? S_OK : S_FALSE;
  }
  // Only a space of this provider's network type.
  HRESULT put_TuningSpace(ITuningSpace* space) override {
    if (!space) return E_POINTER;
    BSTR type = nullptr;
    if (FAILED(space->get_NetworkType(&type))) return E_INVALIDARG;
    GUID network{};
    // The network type is a GUID written as text, and it must equal the class id this provider was
    // created with. A DVB-T provider thus refuses a space carrying the DVB-S id, and text that
    // does not parse is refused as well.
    const bool ours = GuidFromString(BstrToQString(type), network) && network == FCLSID;
    // Freed before the check below, so that the refusing path does not leak the string.
    SysFreeString(type);
    if (!ours) return E_INVALIDARG;
    std::lock_guard lock(FTuneLock);
    FSpace = space;
    return S_OK;
  }
  HRESULT get_TuneRequest(ITuneRequest** request) override {
    if (!request) return E_POINTER;
    std::lock_guard lock(FTuneLock);
    *request = FRequest.Get();
    if (*request) (*request)->AddRef();
    return *request ? S_OK : S_FALSE;
  }
  HRESULT put_TuneRequest(ITuneRequest* request) override {
    if (!request) return E_POINTER;
    std::lock_guard lock(FTuneLock);
    // The space has to come first, because tune() takes the oscillator values from it.
    if (!FSpace) return E_UNEXPECTED;
    ComPtr<ILocator> locator;
    if (FAILED(request->get_Locator(locator.ReleaseAndGetAddressOf())) || !locator) return E_INVALIDARG;
    // Stored only once a locator has been found, so a refused request leaves the previous one in
    // place.
    FRequest = request;
    tune(locator.Get());
    return S_OK;
  }

 private:

  // Every device downstream of the antenna pin gets the locator's values.
  void tune(ILocator* locator) {
    long frequency = -1, symbolRate = -1;
    ModulationType modulation = BDA_MOD_NOT_SET;
    locator->get_CarrierFrequency(&frequency);
    locator->get_SymbolRate(&symbolRate);
    locator->get_Modulation(&modulation);
    long bandwidth = -1;
    // Bandwidth exists only on terrestrial locators. For other kinds the query fails, the value
    // stays at -1 and the filter nodes below are not given one.
    if (ComPtr<IDVBTLocator> t; SUCCEEDED(locator->QueryInterface(IID_PPV_ARGS(t.GetAddressOf())))) t->get_Bandwidth(&bandwidth);
    Polarisation polarity = BDA_POLARISATION_NOT_SET;
    if (ComPtr<IDVBSLocator> s; SUCCEEDED(locator->QueryInterface(IID_PPV_ARGS(s.GetAddressOf())))) s->get_SignalPolarisation(&polarity);
    long low = -1, high = -1, lnbSwitch = -1;
    ComPtr<IDVBSTuningSpace> satellite;
    // Succeeds only for a satellite space. Below, a null pointer here means that oscillator values
    // and polarity are left alone.
    if (SUCCEEDED(FSpace.As(satellite))) {
      satellite->get_LowOscillator(&low);
      satellite->get_HighOscillator(&high);
      satellite->get_LNBSwitch(&lnbSwitch);
    }
    for (const ComPtr<IBaseFilter>& device : downstream()) {
      ComPtr<IBDA_DeviceControl> control;
      device.As(control);
      // Brackets the writes so the device takes them as one change at CommitChanges. A filter
      // without IBDA_DeviceControl still gets its values, just without the bracket.
      if (control) control->StartChanges();
      for (const auto& lnb : nodesOf<IBDA_LNBInfo>(device.Get()))
        if (satellite) {
          lnb->put_LocalOscilatorFrequencyLowBand(ULONG(low));
          lnb->put_LocalOscilatorFrequencyHighBand(ULONG(high));
          lnb->put_HighLowSwitchFrequency(ULONG(lnbSwitch));
        }
      for (const auto& f : nodesOf<IBDA_FrequencyFilter>(device.Get())) {
        // The multiplier gives the unit of the frequency in hertz, so a carrier of 474000 is
        // understood as 474000 x 1000 = 474000000 Hz.
        f->put_FrequencyMultiplier(1000);
        f->put_Frequency(ULONG(frequency));
        if (satellite) f->put_Polarity(polarity);
        if (bandwidth > 0) f->put_Bandwidth(ULONG(bandwidth));
      }
      for (const auto& d : nodesOf<IBDA_DigitalDemodulator>(device.Get())) {
        d->put_ModulationType(&modulation);
        // Skips both -1, when the locator could not answer, and 0, which the stored locators
        // return for a rate never set.
        if (symbolRate > 0) {
          // The interface takes a pointer to ULONG, hence the local variable.
          ULONG rate = ULONG(symbolRate);
          d->put_SymbolRate(&rate);
        }
      }
      if (control) control->CommitChanges();
    }
  }

  std::vector<ComPtr<IBaseFilter>> downstream() {
    std::vector<ComPtr<IBaseFilter>> out;
    std::set<IBaseFilter*> seen;
    // The walk starts from the provider itself, which has no input pin and therefore cannot turn
    // up in its own result. Filters come nearest first, so a tuner is set before a demodulator
    // connected behind it.
    std::vector<ComPtr<IBaseFilter>> level{ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(this))};
    while (!level.empty()) {
      std::vector<ComPtr<IBaseFilter>> next;
      for (const ComPtr<IBaseFilter>& f : level)
        for (const ComPtr<IPin>& pin : FilterPins(f.Get(), PINDIR_OUTPUT))
          if (ComPtr<IBaseFilter> d = PinFilter(ConnectedPeer(pin.Get()).Get()); d && seen.insert(d.Get()).second) {
            out.push_back(d);
            next.push_back(d);
          }
      level = std::move(next);
    }
    return out;
  }

  TBCCritSec FLock;
  // Separate from FLock, which the filter base and the pin share, so tuning does not take that
  // lock here.
  std::mutex FTuneLock;
  std::unique_ptr<TAntennaPin> FPin;
  ComPtr<ITuningSpace> FSpace;
  ComPtr<ITuneRequest> FRequest;
};

// The class id is a template argument because the factory signature cannot carry it. It reaches
// FCLSID through the constructor and is what put_TuningSpace compares with, so each registration
// below must name the same id twice.
template <const GUID& Clsid>
HRESULT createProvider(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TNetworkProvider>(riid, ppv, Clsid);
}

}  // namespace

void RegisterNetworkProviders() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClassFactory(CLSID_DVBCNetworkProvider, &createProvider<CLSID_DVBCNetworkProvider>);
    RegisterClassFactory(CLSID_DVBSNetworkProvider, &createProvider<CLSID_DVBSNetworkProvider>);
    RegisterClassFactory(CLSID_DVBTNetworkProvider, &createProvider<CLSID_DVBTNetworkProvider>);
    RegisterClassFactory(CLSID_ATSCNetworkProvider, &createProvider<CLSID_ATSCNetworkProvider>);
  });
}
