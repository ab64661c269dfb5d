#pragma once
// Program-wide option values of the video side, held in memory: the options pages change them
// while the streaming threads read them on every frame, so each is an atomic.
#include <atomic>
#include "foundation/options/OptionVariables.h"  // the effect options the frame path reads
#include "platform/win32/WinTypes.h"

struct TVideoProgramOptions {
  // Read by the transform's option load.
  std::atomic<bool> AfterDSImage{false};
  std::atomic<int> ResizeInterlace{0};
  std::atomic<int> VideoAlign{4};
  std::atomic<int> ResizeMode{0};
  std::atomic<int> MpBicubicParam{0}, MXParam{0}, MpGaussParam{0}, MpLanczosParam{0};
  std::atomic<int> MpLumBlurParam{0}, MpCromBlurParam{0}, MpLumSharpenParam{0}, MpCromSharpenParam{0};
  std::atomic<int> SmWarpHParam{1150}, SmWarpVParam{950};
  std::atomic<bool> MpKeepOrgRate{true};
  std::atomic<bool> MpHoriSizeOnly{false};
  // Set by the open sequence for media whose frame rate varies.
  std::atomic<bool> VariableFrameRateFlag{false};
};

extern TVideoProgramOptions VideoOptions;

// The main window the video filters post to (0: none).
extern std::atomic<HWND> VideoCodecMainWindow;
// The main window's hardware decoding state: 1 chosen for the graph, 2 engaged by the video decoder.
extern std::atomic<int> VideoDXVA2Mode;
