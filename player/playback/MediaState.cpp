#include "player/playback/MediaState.h"

std::atomic<bool> MediaOpening{false};
std::atomic<TOpenFileThread*> ActiveOpenFileThread{nullptr};
ComPtr<IBasicAudio> MainBasicAudio;
ComPtr<IUnknown> CurrentLine21Decoder;
int Stereo3DViewMode = 0;
TInt64List KeyFrameList;
std::mutex KeyFrameLock;
std::atomic<bool> KeyFramesLoaded{false};
std::uint64_t KeyFrameGeneration = 0;
bool KeyFrameSeekVeto = false, ExactSeekOnce = false, SliderSeeking = false;
std::int64_t LastSeekTarget = -1;
QString KeyFrameIndexText;
std::atomic<bool> CaptionRedrawPending{false}, CaptionRedrawReset{false};
bool MenuStateDirty = false, CloseRequested = false,
     ExternalAudioReloading = false;
double VideoFrameRate = 25.0, MediaFrameRate = 0;
bool VariableFrameRateFlag = false;
QString PendingOptionSetRestore;
bool OnlineVideoResolved = false;
QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;
