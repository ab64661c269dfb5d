#pragma once
// The capture device selection window: an analogue page (video and audio capture devices, the
// video input, tuner mode and input, country, TV system, the sound-card line of the TV sound) and
// a digital page (a network of a BDA tuner, the demultiplexer, an analogue tuner device), with the
// decoders and switches both use. The choices are kept in the option area; OK stores them and
// InitWDMInfo takes them back, finding the chosen devices and their pins.
#include <QString>
#include <vector>
#include <array>
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

// A network entry of the digital page: the network type (1 DVB-C, 2 DVB-S, 3 DVB-T, 4 ATSC) and
// the tuner's index in the BDA network tuner category, as the choice network + 1000 x tuner.
struct TWDMNetworkEntry {
  int Choice = 0;
  QString Name;
};

class TWDMSetForm : public TModalDialog<TWDMSetForm> {
 public:
  // page: 0 analogue, 1 digital, -1 as stored.
  explicit TWDMSetForm(QWidget* owner, int page = -1);
  // The stored choices into the window, and their devices and pins.
  void InitWDMInfo();
  // The window's choices into the option area; the devices and pins follow them.
  void SaveWDMInfo();

  // Devices and pins of the choices (nil when none is chosen or it cannot be made).
  ComPtr<IBaseFilter> VFilter, AFilter, AnalogTuner;
  ComPtr<IPin> VPin, APin;
  std::array<ComPtr<IPin>, 4> AltPin;  // the video device's other outputs (VBI and the like)
  QString FVideoFilterName, FAudioFilterName;
  int FContryCode = 1;
  int FBaseTVSystem = -1;

  // The choices.
  int VideoInputIndex() const;
  int TunerModeIndex() const;
  int TunerInputIndex() const;
  int DemuxChoice() const;
  int VideoDecoderChoice() const;
  int AudioDecoderChoice() const;
  int AudioLineIndex() const;  // 1-based; 0 none
  bool NoVideoTransform() const;
  bool AudioProcess() const;
  bool DigitalPage() const;
  bool SystemTuning() const;
  bool KeyPadChannels() const;
  bool WaveOutAudio() const;
  bool AnalogTunerUsed() const;
  // The chosen network entry; nil without one.
  const TWDMNetworkEntry* NetworkEntry() const;

  QTabWidget* Pages;
  QComboBox *VideoDeviceCombo, *AudioDeviceCombo, *VideoInputCombo, *TunerModeCombo, *TunerInputCombo, *TVSystemCombo;
  QComboBox *NetworkCombo, *DemuxCombo, *AnalogTunerCombo, *VideoDecoderCombo, *AudioDecoderCombo;
  QSpinBox *CountryEdit, *AudioLineEdit;
  QCheckBox *NoVideoTransCheck, *AudioProcessCheck, *SystemTuningCheck, *KeyPadCheck, *WaveOutCheck, *AnalogTunerCheck;

 private:
  void fillDevices();
  void findDevices();
  std::vector<TWDMNetworkEntry> FNetworks;
  int FPage;
};
