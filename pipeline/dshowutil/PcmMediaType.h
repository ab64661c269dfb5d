#pragma once
// The PCM media type of the program's own audio sources: WAVEFORMATEX for up to two channels of
// up to 16 bits, WAVEFORMATEXTENSIBLE (with the usual speaker mask) beyond.
#include "platform/dshow/MediaType.h"

// The speaker mask of 1 to 6 channels; 0 for other counts.
DWORD PcmChannelMask(int channels);
// Audio, PCM, WaveFormatEx, fixed-size samples of one frame, no temporal compression.
void SetPcmMediaType(TBCMediaType* pmt, int channels, int rate, int bits);
