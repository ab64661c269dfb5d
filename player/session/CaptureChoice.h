#pragma once
// What the user chose in the capture device window for a WDM open: the video and audio devices
// with their capture pins and the video device's other outputs, the decoders, the sound's way out,
// and the tuner's input, mode and country.
#include <QString>
#include <array>
#include "platform/com/ComPtr.h"
#include "platform/dshow/GraphInterfaces.h"

struct TCaptureDeviceChoice {
  ComPtr<IBaseFilter> VideoDevice, AudioDevice;
  ComPtr<IPin> VideoPin, AudioPin;
  std::array<ComPtr<IPin>, 4> OtherPins;
  QString VideoDeviceName, AudioDeviceName;
  int VideoInput = 0;  // the crossbar's input, from 1
  int VideoDecoder = 1, AudioDecoder = 0;
  bool WaveOut = false, NoVideoTransform = false;
  int TunerInput = 0, TunerMode = 0, Country = 1;
};
