#pragma once
// The audio chain as the main window builds it: an audio transform in front of every audio
// renderer (copy or in-place by "AudioTransType"), the system's own renderer in place of the
// platform's, and the renderer's volume and balance.
#include "platform/dshow/GraphInterfaces.h"

struct TAudioChainOptions {
  bool transform = false;
  bool crossfading = false;
  bool volumeSet = false, balanceSet = false;
  LONG volume = 0, balance = 0;
};

HRESULT SetUpAudioChain(IGraphBuilder* g, const TAudioChainOptions& o);
