/*
 * Turns a channel number into a frequency and its parameters and passes them to a digital tuner.
 * Every change of channel or input ends in Tune, which looks the channel up in the plan and sends
 * a tune request, or sets the device's control nodes when direct tuning is chosen or no request
 * can be built. Channels are clamped to the range of the network and input first, because the plan
 * lookup relies on it. Frequencies are in kHz throughout.
 */
#include "sources/tv/BDATVTuner.h"

#include <algorithm>

namespace {

// One switch frequency on both roads: the satellite's high band starts at 11.7 GHz.
constexpr long kLowOscillator = 9750000, kHighOscillator = 10600000, kLNBSwitch = 11700000;

// Calls back for each object that offers the interface and skips null entries and the rest. The
// pointer is released after the call, so the callback must not keep it.
template <class I, class F>
void each(const TInterfaceList& list, F&& call) {
  for (const ComPtr<IUnknown>& item : list) {
    ComPtr<I> p;
    if (item && SUCCEEDED(item.As(p))) call(p.Get());
  }
}

}  // namespace

TBDATVTuner::TBDATVTuner(int deviceType, bool directTuning, ITuningSpace* tuningSpace, ITuner* tuner, TInterfaceList deviceControl,
                         TInterfaceList frequencyFilter, TInterfaceList digitalDemodulator, TInterfaceList lnb)
    : FNetwork(NetworkOfDeviceType(deviceType)),
      FTuningSpace(tuningSpace),
      FDBVTuner(tuner),
      FDeviceControl(std::move(deviceControl)),
      FFrequencyFilter(std::move(frequencyFilter)),
      FDigitalDemodulator(std::move(digitalDemodulator)),
      FLNB(std::move(lnb)),
      FDirectTunning(directTuning) {
  // Runs once the members are set: it needs the tuning space and the input type, which starts as
  // cable.
  setAtscRange();
}

// On a space of another network the query fails and nothing is changed.
void TBDATVTuner::setAtscRange() {
  ComPtr<IATSCTuningSpace> atsc;
  if (!FTuningSpace || FAILED(FTuningSpace.As(atsc))) return;
  long first = 0, last = 0;
  ChannelRange(TDigitalNetwork::Atsc, antenna(), first, last);
  atsc->put_MinPhysicalChannel(first);
  atsc->put_MaxPhysicalChannel(last);
}

HRESULT TBDATVTuner::put_Channel(long channel, long, long) {
  long first = 0, last = 0;
  ChannelMinMax(&first, &last);
  // With ATSC on cable, channel 200 becomes 158. The clamped number is also what get_Channel
  // reports.
  FCurrentChannel = std::clamp(channel, first, last);
  Tune(FCurrentChannel);
  return S_OK;
}

HRESULT TBDATVTuner::get_Channel(long* channel, long* videoSubChannel, long* audioSubChannel) {
  if (channel) *channel = FCurrentChannel;
  if (videoSubChannel) *videoSubChannel = 0;
  if (audioSubChannel) *audioSubChannel = 0;
  return S_OK;
}

HRESULT TBDATVTuner::ChannelMinMax(long* channelMin, long* channelMax) {
  long first = 0, last = 0;
  ChannelRange(FNetwork, antenna(), first, last);
  if (channelMin) *channelMin = first;
  if (channelMax) *channelMax = last;
  return S_OK;
}

HRESULT TBDATVTuner::SignalPresent(long* signalStrength) {
  if (signalStrength) *signalStrength = 0;
  return S_OK;
}

HRESULT TBDATVTuner::GetAvailableModes(long* modes) {
  if (modes) *modes = 0;
  return S_OK;
}

HRESULT TBDATVTuner::get_Mode(long* mode) {
  if (mode) *mode = AMTUNER_MODE_DTV;
  return S_OK;
}

// A new input can mean a new range and other frequencies, so the space is updated and the current
// channel tuned again. ATSC channel 100 on cable becomes 69 on the antenna.
HRESULT TBDATVTuner::put_InputType(long, TunerInputType type) {
  FCurrentType = type;
  setAtscRange();
  return put_Channel(FCurrentChannel, 0, 0);
}

HRESULT TBDATVTuner::get_InputType(long, TunerInputType* type) {
  if (type) *type = FCurrentType;
  return S_OK;
}

HRESULT TBDATVTuner::get_NumInputConnections(long* inputs) {
  if (inputs) *inputs = 1;
  return S_OK;
}

HRESULT TBDATVTuner::get_ConnectInput(long* index) {
  if (index) *index = 0;
  return S_OK;
}

void TBDATVTuner::Tune(long channel) {
  const TChannelEntry e = ChannelEntry(FNetwork, antenna(), channel);
  if (!FDirectTunning && tuneByRequest(e)) return;
  tuneDirectly(e);
}

// Returns false only before anything has reached the tuner, so the caller can still take the
// direct way. Once the request is handed over the answer is true, whatever the tuner returned.
bool TBDATVTuner::tuneByRequest(const TChannelEntry& e) {
  if (!FTuningSpace || !FDBVTuner) return false;
  ComPtr<ILocator> locator, defaults;
  ComPtr<ITuneRequest> request;
  // The request gets a copy: the space's default stays as it was registered.
  FTuningSpace->get_DefaultLocator(defaults.ReleaseAndGetAddressOf());
  if (defaults && FAILED(defaults->Clone(locator.ReleaseAndGetAddressOf()))) locator = defaults;
  FTuningSpace->CreateTuneRequest(request.ReleaseAndGetAddressOf());
  if (!locator || !request) return false;
  locator->put_CarrierFrequency(e.Frequency);
  switch (FNetwork) {
    case TDigitalNetwork::Cable: locator->put_SymbolRate(e.SymbolRate); break;
    case TDigitalNetwork::Satellite: {
      locator->put_SymbolRate(e.SymbolRate);
      if (ComPtr<IDVBSLocator> s; SUCCEEDED(locator.As(s))) s->put_SignalPolarisation(Polarisation(e.Polarisation));
      locator->put_Modulation(BDA_MOD_NOT_SET);
      if (ComPtr<IDVBSTuningSpace> space; SUCCEEDED(FTuningSpace.As(space))) {
        // The oscillator values belong to the space and not to the locator, so they are set there
        // before the request goes out.
        space->put_LowOscillator(kLowOscillator);
        space->put_HighOscillator(kHighOscillator);
        space->put_LNBSwitch(kLNBSwitch);
      }
      break;
    }
    case TDigitalNetwork::Terrestrial:
      if (ComPtr<IDVBTLocator> t; SUCCEEDED(locator.As(t))) t->put_Bandwidth(e.Bandwidth);
      break;
    case TDigitalNetwork::Atsc: break;
  }
  request->put_Locator(locator.Get());
  FDBVTuner->put_TuneRequest(request.Get());
  return true;
}

void TBDATVTuner::tuneDirectly(const TChannelEntry& e) {
  // The settings up to CommitChanges form one group, which the device takes over together.
  each<IBDA_DeviceControl>(FDeviceControl, [](IBDA_DeviceControl* c) { c->StartChanges(); });
  each<IBDA_FrequencyFilter>(FFrequencyFilter, [&](IBDA_FrequencyFilter* f) {
    // The plan counts in kHz and the multiplier scales that to Hz: 474000 times 1000 is 474 MHz.
    f->put_FrequencyMultiplier(1000);
    f->put_Frequency(ULONG(e.Frequency));
    if (FNetwork == TDigitalNetwork::Satellite) f->put_Polarity(Polarisation(e.Polarisation));
    if (FNetwork == TDigitalNetwork::Terrestrial) f->put_Bandwidth(ULONG(e.Bandwidth));
  });
  // Only the cable and satellite entries of the plan carry a symbol rate.
  if (FNetwork == TDigitalNetwork::Cable || FNetwork == TDigitalNetwork::Satellite) {
    each<IBDA_DigitalDemodulator>(FDigitalDemodulator, [&](IBDA_DigitalDemodulator* d) {
      // The setter takes a pointer, so the rate needs a variable of its own.
      ULONG rate = ULONG(e.SymbolRate);
      d->put_SymbolRate(&rate);
      if (FNetwork == TDigitalNetwork::Satellite) {
        ModulationType modulation = BDA_MOD_NOT_SET;
        d->put_ModulationType(&modulation);
      }
    });
  }
  if (FNetwork == TDigitalNetwork::Satellite) {
    each<IBDA_LNBInfo>(FLNB, [](IBDA_LNBInfo* l) {
      l->put_LocalOscilatorFrequencyLowBand(kLowOscillator);
      l->put_LocalOscilatorFrequencyHighBand(kHighOscillator);
      l->put_HighLowSwitchFrequency(kLNBSwitch);
    });
  }
  each<IBDA_DeviceControl>(FDeviceControl, [](IBDA_DeviceControl* c) { c->CommitChanges(); });
}
