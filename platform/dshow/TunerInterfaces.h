#pragma once
// The TV tuner, its analogue video decoder and the tuner notification, as the player drives them.
#include "platform/dshow/DShowTypes.h"

constexpr long AMTUNER_SUBCHAN_DEFAULT = -1;
enum TunerInputType : int { TunerInputCable = 0, TunerInputAntenna = 1 };
enum AMTunerEventType : int { AMTUNER_EVENT_CHANGED = 1 };

struct IAMTunerNotification : IUnknown {
  static constexpr GUID iid = "{211A8760-03AC-11D1-8D13-00AA00BD8339}"_guid;
  virtual HRESULT OnEvent(AMTunerEventType event) = 0;
};

struct IAMTuner : IUnknown {
  static constexpr GUID iid = "{211A8761-03AC-11D1-8D13-00AA00BD8339}"_guid;
  virtual HRESULT put_Channel(long channel, long videoSubChannel, long audioSubChannel) = 0;
  virtual HRESULT get_Channel(long* channel, long* videoSubChannel, long* audioSubChannel) = 0;
  virtual HRESULT ChannelMinMax(long* channelMin, long* channelMax) = 0;
  // S_OK with a signal, S_FALSE without; strength in the tuner's units.
  virtual HRESULT SignalPresent(long* signalStrength) = 0;
  // Modes are bits: 1 TV, 2 FM radio, 4 AM radio, 8 satellite, 16 digital TV.
  virtual HRESULT GetAvailableModes(long* modes) = 0;
  virtual HRESULT put_Mode(long mode) = 0;
  virtual HRESULT get_Mode(long* mode) = 0;
  // The country whose channel plan the tuner follows; a tuner with one plan takes none.
  virtual HRESULT put_CountryCode(long) { return E_NOTIMPL; }
  virtual HRESULT get_CountryCode(long*) { return E_NOTIMPL; }
};

struct IAMTVTuner : IAMTuner {
  static constexpr GUID iid = "{211A8766-03AC-11D1-8D13-00AA00BD8339}"_guid;
  using BaseInterface = IAMTuner;
  virtual HRESULT put_InputType(long index, TunerInputType type) = 0;
  virtual HRESULT get_InputType(long index, TunerInputType* type) = 0;
  virtual HRESULT get_NumInputConnections(long* inputs) = 0;
  virtual HRESULT put_ConnectInput(long index) = 0;
  virtual HRESULT get_ConnectInput(long* index) = 0;
};

struct IAMAnalogVideoDecoder : IUnknown {
  static constexpr GUID iid = "{C6E13350-30AC-11D0-A18C-00A0C9118956}"_guid;
  virtual HRESULT get_AvailableTVFormats(long* formats) = 0;
  virtual HRESULT put_TVFormat(long format) = 0;
  virtual HRESULT get_TVFormat(long* format) = 0;
};

// A capture crossbar: which input each output is routed to, and the pins' physical kinds
// (below 0x1000 video, from 0x1000 audio).
struct IAMCrossbar : IUnknown {
  static constexpr GUID iid = "{C6E13380-30AC-11D0-A18C-00A0C9118956}"_guid;
  virtual HRESULT get_PinCounts(long* outputs, long* inputs) = 0;
  virtual HRESULT CanRoute(long output, long input) = 0;
  virtual HRESULT Route(long output, long input) = 0;
  virtual HRESULT get_IsRoutedTo(long output, long* input) = 0;
  virtual HRESULT get_CrossbarPinInfo(BOOL isInput, long index, long* related, long* physicalType) = 0;
};
