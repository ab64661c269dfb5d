#pragma once
// Picture colour values of the hardware colour record mapped into a renderer's processing
// amplifier range. Properties: 0 brightness, 1 contrast, 2 hue, 3 saturation.
#include "pipeline/dshowutil/DShowExtras.h"

// The fraction of the range a record value stands for; false when it counts as neutral (the
// renderer's default is used).
bool ProcAmpFraction(int property, LONG value, double& fraction);
// The VMR-9 form: floats.
float VmrProcAmpValue(int property, LONG value, float min, float max, float def);
// The EVR form: 16.16 fixed-point values taken as integers.
LONG EvrProcAmpValue(int property, LONG value, LONG min, LONG max, LONG def);
// The neutral hardware record: brightness 750, contrast and saturation 10000, hue 0, gamma 1,
// sharpness 5, all flags and colour on.
DDCOLORCONTROL NeutralColorControls();
