#include "codecs/link/VideoOptions.h"

TVideoProgramOptions VideoOptions;
// The main window the video filters post to (0: none); the decoder and the transform share it.
std::atomic<HWND> VideoCodecMainWindow{0};
std::atomic<int> VideoDXVA2Mode{0};
