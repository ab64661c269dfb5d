#pragma once
// The analogue tuner interface over a digital-TV device: a channel number becomes a tune
// request on the network's tuning space (or, directly, settings of the device's control nodes)
// from the channel plan of the device's kind.
#include <vector>
#include "platform/com/ComObject.h"
#include "platform/dshow/BdaInterfaces.h"
#include "platform/dshow/TunerInterfaces.h"
#include "sources/tv/ChannelTables.h"

using TInterfaceList = std::vector<ComPtr<IUnknown>>;

constexpr long AMTUNER_MODE_DTV = 16;

class TBDATVTuner final : public TComObject<TBCUnknown, IAMTVTuner> {
 public:
  // deviceType: 1 DVB-C, 2 DVB-S, 3 DVB-T, else ATSC; directTuning: every tune goes to the nodes.
  TBDATVTuner(int deviceType, bool directTuning, ITuningSpace* tuningSpace, ITuner* tuner, TInterfaceList deviceControl,
              TInterfaceList frequencyFilter, TInterfaceList digitalDemodulator, TInterfaceList lnb);

  HRESULT put_Channel(long channel, long videoSubChannel, long audioSubChannel) override;
  HRESULT get_Channel(long* channel, long* videoSubChannel, long* audioSubChannel) override;
  HRESULT ChannelMinMax(long* channelMin, long* channelMax) override;
  HRESULT SignalPresent(long* signalStrength) override;
  HRESULT GetAvailableModes(long* modes) override;
  HRESULT put_Mode(long) override { return S_OK; }
  HRESULT get_Mode(long* mode) override;
  HRESULT put_InputType(long index, TunerInputType type) override;
  HRESULT get_InputType(long index, TunerInputType* type) override;
  HRESULT get_NumInputConnections(long* inputs) override;
  HRESULT put_ConnectInput(long) override { return S_OK; }
  HRESULT get_ConnectInput(long* index) override;

 private:
  void Tune(long channel);
  bool tuneByRequest(const TChannelEntry& e);
  void tuneDirectly(const TChannelEntry& e);
  bool antenna() const { return FCurrentType != TunerInputCable; }
  // An ATSC space's physical channels follow the tuner's range for the input.
  void setAtscRange();

  TDigitalNetwork FNetwork;
  long FCurrentChannel = 2;
  TunerInputType FCurrentType = TunerInputCable;
  ComPtr<ITuningSpace> FTuningSpace;
  ComPtr<ITuner> FDBVTuner;
  TInterfaceList FDeviceControl, FFrequencyFilter, FDigitalDemodulator, FLNB;
  bool FDirectTunning;
};
