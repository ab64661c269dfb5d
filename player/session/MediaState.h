#pragma once
// What the playback session holds of the medium it plays: the graph's control interfaces, the
// filters it put in, what is known of the decoders and the clip.
#include "pipeline/bluray/HdmvClipInfo.h"
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include "foundation/streams/Int64List.h"
#include "pipeline/dshowutil/DShowExtras.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/ProcAmpInterfaces.h"
#include "platform/dshow/BdaInterfaces.h"
#include "platform/dshow/TunerInterfaces.h"
#include "platform/dshow/VideoPinInterfaces.h"
#include "codecs/link/VideoOptions.h"
#include "player/session/MediaGate.h"

class TAudioTransform;
class TBaseAllocator;
class TEVRControl;
class TVideoTransform;
class TVMRBitmap;
class TCaptionRenderFilter;

enum TMediaCtrlType { mcRun = 0, mcPause = 1, mcStop = 2 };

// The graph's event notice to the window.
constexpr UINT MsgGraphNotify = 0x84C;
// The ends of the streams the events report: an early one and the real end; the DVD picture's aspect.
constexpr UINT MsgEarlyStreamEnd = 0x856;
constexpr UINT MsgMediaEnd = 0x860;
constexpr UINT MsgDvdAspect = 0x978;

// The fields of one medium, from StartMedia to the next ClearInterface (those that graph
// building shares live in TGraphWindow).
struct TMainFormMedia {
  ComPtr<IMediaControl> FMediaControl;
  ComPtr<IMediaSeeking> FMediaSeeking;
  ComPtr<IVideoWindow> FMediaVideoWindow, FIdleVideoWindow;
  ComPtr<IVideoFrameStep> FVideoFrameStep;
  ComPtr<IAMStreamSelect> FAudioStreamSelect;
  ComPtr<IBaseFilter> FOverlayMixer;
  ComPtr<IDDrawExclModeVideo> FDDrawExclModeVideo;
  ComPtr<IUnknown> FChapterInfo, FDSMChapterBag, FIAMExtendedSeeking;
  ComPtr<IPin> FVideoCodecInPin, FVideoCodecOutPin, FAudioCodecInPin, FAudioCodecOutPin, FSoundPin;
  ComPtr<IGraphBuilder> FIdleGraphBuilder;
  std::unique_ptr<TBaseAllocator> FMediaAllocator, FIdleAllocator;
  // The stock enhanced renderer's window and video faces, per graph.
  std::unique_ptr<TEVRControl> FMediaEVRControl, FIdleEVRControl;
  std::unique_ptr<TVMRBitmap> FVMRBitmap;
  // The renderer's processing amplifier: the VMR-9's mixer control or the enhanced renderer's
  // video processor, whichever the renderer has.
  ComPtr<IVMRMixerControl9> FVMRMixerControl9;
  ComPtr<IMFVideoProcessor> FMFVideoProcessor;
  // Filters the graph owns; these only point at them.
  TVideoTransform* FMediaVideoTrans = nullptr;
  TVideoTransform* FIdleVideoTrans = nullptr;
  TAudioTransform* FMediaAudioTrans = nullptr;
  // The idle graph's source (the graph owns it) and the visualisation effects of an audio medium.
  class TVideoSource* FVideoSource = nullptr;
  std::unique_ptr<class TVisualizerManager> FVisMag;
  std::vector<TAudioTransform*> FAudioTransList;
  std::vector<ComPtr<IBasicAudio>> FAudioStreamList;
  std::vector<TCaptionRenderFilter*> FCaptionFilterList;
  TCaptionRenderFilter* FSelectedCaptionFilter = nullptr;
  int FOldAudioSelect = -1;

  QString FCurrentMediaFile, FCurrentMediaTitle, FMainTitle, FSkinTitle, FRendererName;
  // The clip prefix the medium was opened with ("<30,90>"), empty for a whole file.
  QString FClipRange;
  // What the medium's tags gave: the lyrics (FAudioGasa, the copy the start uses) and the cover.
  QString FAudioGasa, FLyrics;
  std::shared_ptr<class TFastDIB> FAudioThumbnailDIB;
  bool FWasMediaOpen = false;
  QRect FPreZoomedPos;
  std::int64_t FStartRelPos = 0, FEndRelPos = 0;
  // Where a clip starts, relative to its range (a resume position or the skip-start): sought
  // once the range is known.
  std::int64_t FClipStartPos = 0;
  std::int64_t FPassedMediaTime = 0;
  std::uint32_t FOldTickCount = 0;
  std::int64_t FRepeatStart = 0, FRepeatEnd = 0;
  bool FUseRepeat = false;
  int FRepeatIndex = 0, FRepeatCount = 0;
  QSize FChangedSize{0, 0};
  std::uint32_t FContentLength = 0;
  bool FIsOggStream = false;

  // The decoders, as the graph completion finds them.
  QString FVideoCodec = QStringLiteral("No codec"), FAudioCodec = QStringLiteral("No codec");
  QString FVideoCodecFCC, FVideoCodecAccel, FVideoCodecNameEX;
  QString FAudioCodecStrType, FAudioCodecTagStr;
  int FAudioCodecNumType = 0;
  int FVideoCodecWidth = 0, FVideoCodecHeight = 0;
  double FVideoCodecFPS = 0;
  // Shared with the video decoder, which engages hardware decoding only when it is 1.
  std::atomic<int>& FDXVA2Mode = VideoDXVA2Mode;
  bool FIsSetDXVA2 = false, FIsFailDXVA = false;

  // The renderer's window, colour key and destination.
  std::uint32_t FColorKey = 0x1FFFFFFF;
  std::uint32_t FBoderColor = 0;
  bool FDirectDrawOverlay = false;
  QRect FDestVideoRect;
  bool FOpenDVDDevice = false, FDVDNotuseVidTrans = false, FDVDNotuseAudTrans = false;

  // The DVD navigator (the new interfaces, else the old ones) and its domain (2, 3: a menu).
  ComPtr<IDvdControl2> FDvdControl2;
  ComPtr<IDvdInfo2> FDvdInfo2;
  ComPtr<IDvdControl> FDvdControl;
  ComPtr<IDvdInfo> FDvdInfo;
  int FDVDDomain = 0;
  bool FDVDFailed = false;      // the navigator stopped the disc as one it cannot play on
  QString FLastOpenBDPath;      // the Blu-ray path being opened
  TPlayItemList FMPLSPlayList;  // the disc's playlists, as the main-movie search found them
  // Where the DVD plays, as its time events report it: title, chapter, the title's time and
  // length in seconds and the milliseconds past the current second.
  int FDVDCurrentTitle = 0, FDVDCurrentChapter = 0, FDVDCurrentTime = 0, FDVDTotalTime = 0, FDVDMSTime = 0;
  // The TV tuner, its video decoder and the digital graph's channel notification; the channel
  // lists hold "number=name\x01format" lines (format 0 none, n: bit n - 1 of the standards).
  ComPtr<IAMTuner> FTuner;
  ComPtr<IAMTVTuner> FTVTuner;
  ComPtr<IAMAnalogVideoDecoder> FAnalogVideoDecoder;
  ComPtr<IAMTunerNotification> FHDTVReset;
  ComPtr<IAMCrossbar> FCrossbar;
  // The main window's reference on the RealMedia source while it plays.
  ComPtr<IBaseFilter> FRealMediaFilter;
  // Digital TV: the provider's tuning space and the device's control nodes by kind.
  ComPtr<ITuningSpace> FTuningSpace;
  std::vector<ComPtr<IUnknown>> FSignalStatistics, FDeviceControl, FFrequencyFilter, FDigitalDemodulator, FLNB;
  // The sound card's input line of the TV sound (1-based, 0 none), and whether the graph plays it.
  int FWDMAudioIndex = 0;
  bool FWDMEnableAudioProcess = false;
  QStringList FWDMChList;
  int FWdmChannel = 0, FLastWDMChannel = 0, FWdmTVFormat = 0, FTVSystem = -1;
  bool FIsInputCable = false;

  // Open guards and one-shots.
  bool FIsGraphBuilding = false, FIsPreventDrawScreen = false, FIsFirstFocus = true;
  bool FOverlayColorSet = false, FBookmarkChanged = false, FSliderThumbnailForceFFMpeg = false;
  bool FHiddenURL = false, FNextVisOn = false, FIsMinSize = false;
  // The video area before sound alone shrank the window to its margins: a video gets it back.
  QSize FAreaBeforeShrink;
  std::atomic<bool> FCaptionReading{false};  // read by the caption put thread
  // The subtitles of caption slots 1 and 2 (1000 and above: a class of the main subtitle).
  int FSecSmiIndex = -1, FThrSmiIndex = -1;
  bool FSecAllCaption = false, FThrAllCaption = false;
  QString FYoutubeError;

  // Volume as the graph had it, and the balance.
  LONG FOldVolumeValume = 0;

  TMediaGate FGate;
  // The build of the last open was aborted by the user: nothing is reported of it.
  bool FOpenAborted = false;
  // The open-file thread's build failed and its graph was replaced: the dead ends its builder
  // still lists are for the failure report only.
  bool FFailedBuildReplaced = false;
  // The start reloads the medium that played (a stream the user chose then holds).
  bool FReloadingMedium = false;
};

// What an online-video page resolved to (no resolver exists here: never set).
extern bool OnlineVideoResolved;
extern QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;
