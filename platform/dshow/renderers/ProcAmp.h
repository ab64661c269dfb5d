#pragma once
// The processing amplifier the renderers apply to each picture before it is shown, as DXVA
// defines it: Y' = (Y - 16) x contrast + brightness + 16, and the chroma turned by the hue and
// scaled by contrast x saturation.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/dshow/renderers/VideoFrameFormat.h"

struct TProcAmpValues {
  float Brightness = 0, Contrast = 1, Hue = 0, Saturation = 1;
  bool Neutral() const { return Brightness == 0 && Contrast == 1 && Hue == 0 && Saturation == 1; }
};

// The range each renderer reports for a ProcAmpControl9_ / DXVA2_ProcAmp_ bit: min, max,
// default, step; false for any other property.
bool ProcAmpRange(unsigned property, float& min, float& max, float& def, float& step);
// A value held within its property's range.
float ClampProcAmp(unsigned property, float value);

// The frame with the values applied, into out (sized as the frame); false (out untouched) when
// the values are neutral or the layout is not one the renderer draws.
bool ApplyProcAmp(const TProcAmpValues& values, const TVideoFrameFormat& fmt, const std::uint8_t* data,
                  std::size_t length, std::vector<std::uint8_t>& out);
