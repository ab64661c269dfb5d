#pragma once
// The playback side's own object: the medium the window plays, the graph and what graph building
// reads and leaves of it, the gate of its opens and teardowns, and what the open road, the
// heartbeat and the caption put thread share of it. The window owns exactly one and is its view.
#include <QString>
#include <QStringList>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include "foundation/streams/Int64List.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/ControlInterfaces.h"
#include "pipeline/builder/CustomGraphBuilderRef.h"
#include "audio/transform/AudioChainHost.h"
#include "pipeline/factory/GraphWindow.h"
#include "video/transform/VideoTransform.h"
#include "player/session/CaptionTiming.h"
#include "player/session/MediaState.h"
#include "player/session/OpenTask.h"
#include "player/session/PlaybackView.h"

class TBaseAllocator;
class TOpenFileThread;
class TCaptionPutThread;
class TFFAudioCodec;
class TFFVideoCodec;
class TStream;
class TVideoTransform;
struct IZuvVideoEx;
struct IZuvAudioEx;
class TWinampInSource;
class TShockWaveControl;
class TQTMediaSource;
class TRealMediaSource;
class TMPlayerSplitter;

// Key frames of the playing file, 100-ns units, ascending. The open's thread fills them, so every
// use takes Lock; a job on that thread holds the store, which may outlive the window.
struct TKeyFrames {
  TInt64List List;
  std::mutex Lock;
  std::atomic<bool> Loaded{false};
  // Changes (under Lock) with every teardown: a list collected for a medium is published only
  // while that medium is open.
  std::uint64_t Generation = 0;
};

// The playing picture's size for the window.
struct TVideoResolution {
  bool known = false;
  int width = 0, height = 0;  // as shown, the picture's aspect applied
  int pixelWidth = 0, pixelHeight = 0;
};

// Graph building reaches the session as its window (SetGraphWindow); what that asks of the user
// interface goes to the view, or is answered headless while there is none. The audio chain's
// and video transform's streaming threads reach it as their host (SetAudioChainHost,
// SetVideoTransformHost): the medium's part it answers (and the still-frame pause's picture), the
// rest (the sound's consumers, the panel and the plug-ins) is the view's.
class TPlaybackSession : public TMainFormMedia,
                         public TGraphWindow,
                         public TCaptionTiming,
                         public TAudioChainHost,
                         public TVideoTransformHost {
 public:
  TPlaybackSession();
  ~TPlaybackSession() override;
  TPlaybackSession(const TPlaybackSession&) = delete;
  TPlaybackSession& operator=(const TPlaybackSession&) = delete;

  void SetView(TPlaybackView* view) { FView = view; }

  // Playback primitives on the graph. Positions and lengths are within the clip range.
  HRESULT SetMediaControl(TMediaCtrlType aMediaState);
  // Direction: 0 the nearest key frame, -1 the one before, 1 the one after (when seeks snap).
  void MediaSeek(std::int64_t pp, int Direction);
  // The user's seek: xPos 0 the start, 1 the middle, 2 thirty seconds before the end, else the
  // position (IsAbs) or a step from where it plays; the captions that came as samples of the
  // medium go with the old position. False when the medium cannot seek.
  bool SeekTo(std::int64_t xPos, bool IsAbs, int Direction);
  // The seek with what follows it: the window's spoken captions forgotten, the captions drawn anew.
  void SeekPos(std::int64_t xPos, bool IsAbs, int Direction);
  std::int64_t GetMediaCurrentTime();
  std::int64_t GetMediaTotalTime();
  // A disc's position and length (100 ns) from its navigator's time events; false when no disc
  // plays. The graph's position means nothing there.
  bool DvdTimes(std::int64_t& current, std::int64_t& total) const;
  // The medium's pause (the transform's own, the still-frame pause, or the graph's)
  // and resume, with the played time counted; the view shows them.
  void PauseMedia();
  void ResumeMedia();
  // The medium played to its end stops at its start, paused (the completion operation "stop").
  void StopAtStart();
  bool IsPlayPauseMedia() const;
  bool IsPausedMedia() const;
  bool IsPausedStop() const;
  // An open's steps on the medium: what kind the last one was is forgotten before the next parse;
  // a playlist entry's range ("<start,end>" in seconds) is read (true: playback starts at its
  // start); the position a start plays from (asked, else the resume position when the user keeps
  // them, else the options' skip of the start, which a sound skin's medium may be spared); and
  // the opened medium runs with its preferred streams, the open's thread then reading its key
  // frames.
  void ForgetMediumKind();
  bool ReadClipRange(const QString& clip);
  std::int64_t StartPosition(std::int64_t asked, bool resume, bool soundSkin);
  HRESULT RunOpenedMedium(const QString& countryCodes);
  // The started medium's title: the playlist's, else its tags' when the options take tag titles
  // (the playlist then keeps it), else its file name, kept as FCurrentMediaTitle; what shows is
  // "URL" ("youtube") for an address the user hides, and an FTP file's path on its server.
  QString StartTitle(const QString& clipRange, const QString& tagTitle);
  // The open of a source (a file, an address, a playlist, a device's or disc's name, with a clip
  // range "<s,e>" before it), at pp when given: true when a medium came of it and runs.
  TOpenTask OpenMovieSteps(QString Source, std::int64_t pp, bool isloadsami, bool ForceSeamless);
  // The open as the user asks for it: while another open or a teardown runs it waits (a later one
  // takes its place); then is told the result. False when it did not play at once.
  bool OpenMovie(const QString& Source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                 std::function<void(bool)> then = {});
  // The medium opened once more (FastMode: its video transform connected again in the running
  // graph, when it has one), at the same place with its subtitles; the idle picture when nothing
  // plays.
  void ReLoadMovie(bool FastMode);
  // A medium's start: the one before torn down, the source opened by the engine that takes it
  // (a failed start answered as the options say), the graph completed, the start position, the
  // subtitles and the title; pp is the position asked for, isloadsami whether the subtitles beside
  // the medium are loaded. True when the medium plays.
  TOpenTask StartMedia(QString ClipRange, QString Source, std::int64_t pp, bool isloadsami, bool ForceSeamless);
  // The idle picture's transform while it runs, else the medium's.
  TVideoTransform* GetVideoTrans() const { return FIdleVideoTrans ? FIdleVideoTrans : FMediaVideoTrans; }
  // "AdvancedPause": the medium pauses and a second graph shows its last picture, so the picture
  // stays on screen (and takes the on-screen layers) while no sample reaches the sinks; its end.
  void StartStillFramePause();
  void EndStillFramePause();
  bool StillFramePauseShown() const { return FPauseStream.load() != nullptr; }
  // The medium goes: its still-frame source with it.
  void ForgetStillFrame();
  // The presenter that plays (the idle picture's while it shows), when it is a renderless one;
  // one shader source into its slot (none clears it), the compiler's text or "OK!"; the stereo
  // output options into it.
  TBaseAllocator* GetVMRAllocator() const;
  QString ApplyShader(int index, const QString& source, const QString& profile);
  void ApplyS3DShader();
  // Stereo-3D detection on three pictures of a started medium (not a progressive download): the
  // layout found sets the stereo view.
  void DetectStereoAtStart();
  ComPtr<IBasicVideo> GetBasicVideo();
  TFFAudioCodec* GetZuvAudioCodec();
  TFFVideoCodec* GetZuvVideoCodec();
  // The first filter of the graph with a decoder's extended interface, or nil.
  ComPtr<IZuvVideoEx> GetZuvVideoEx();
  ComPtr<IZuvAudioEx> GetZuvAudioEx();
  // The files of a medium played as one (more than one), else none.
  QStringList MediaPartFiles() const;

  // A fresh graph for the next medium, the one before torn down, with the audio renderer devices
  // listed and the post-processing library loaded; false (after the error report) when no graph
  // could be made.
  bool CreateMediaGraph();
  // Renders Source into the graph, on the open's thread ("GraphUseThread2") or here. A failed
  // build leaves a fresh graph whose builder holds the failure's dead ends. Builder and
  // RenderResult live as long as the open that awaits this.
  TOpenTask OpenWithDirectShow(QString Source, int FileType, int DetailType, bool ForceSeamless,
                               PCustomGraphBuilder& Builder, HRESULT& RenderResult);
  // What an open waits for on another thread (its build, an address's probe), without a loop of
  // its own: it goes on from the window's loop once Over holds, looked at whenever the window
  // hands the session MsgOpenWake (OpenWake), which whatever it waits for posts when it may be
  // over. Over lives in the open's frame. One open waits at a time.
  struct TOpenWait {
    TPlaybackSession* Session;
    const std::function<bool()>* Over;
    bool await_ready() const { return (*Over)(); }
    void await_suspend(std::coroutine_handle<> h) {
      Session->FOpenWaiter = h;
      Session->FWaitOver = Over;
    }
    void await_resume() const {}
  };
  void OpenWake();
  bool OpenWaits() const { return bool(FOpenWaiter); }
  // A step that waits ms from the window's loop.
  TOpenTask OpenPause(int ms);

  // The media-information check of a start: true when the file shows no stream and is no known
  // exception (report: the library's report, left for the rest of the start). One look; pType 1
  // (a file still being written) is CheckGrowingFileMediaInfo's.
  bool IsErrorCheckFileMediaInfo(const QString& FileName, int pType, QStringList* report = nullptr);
  // A file still being written: looked at again every 500 ms, up to 16 times, while the window
  // goes on; true when it is no media file after all.
  TOpenTask CheckGrowingFileMediaInfo(QString FileName);
  // The file the report of a web medium is made from (FileName when there is no such folder).
  static QString GetCurrentMediaInfoFileName(const QString& FileName);
  // The country of the system's language, two letters ("US" for the others).
  static QString GetZuvFirstCountryCode();
  // The playing picture's size, shown and in pixels, from the transform, else the decoder, else
  // the renderer, else the area (not known when empty); VideoFrameRate is set on the way.
  TVideoResolution MeasureVideoResolution(class TFFVideoCodec* cod, IBasicVideo* bv, TVideoTransform* Trans,
                                          QSize area);
  // A started medium's frame rate and whether it varies (from its report, unless the container is
  // the program's own), else the decoder's rate; the outside decoder's name and acceleration.
  void ReadFrameRateAndDecoder(const std::function<const QStringList&()>& report, bool ownContainer);

  // The other engines a start tries when the graph's own filters refuse a source: each adds its
  // source to the graph and renders it, or leaves the graph as it was (false).
  bool OpenWithWinampInput(const QString& Source);
  bool OpenWithRealMediaEngine(const QString& Source);
  bool OpenWithQuickTime(const QString& Source);
  bool OpenWithMPlayer(const QString& Source);
  // A start's engines in turn until one takes the source: the graph's own filters first when the
  // source's kind names them ("DirectShowBaseString_"), then RealMedia, Winamp, QuickTime and
  // MPlayer by their word lists, then the graph's own filters. An open the user stopped tries no
  // further. EngineResult: S_OK once one took it.
  TOpenTask OpenWithEngines(QString Source, int FileType, int DetailType, bool ForceSeamless, PCustomGraphBuilder& Builder,
                            HRESULT& RenderResult, HRESULT& EngineResult);

  // The TV medium's tuner (the given one, else the medium's) and its channel; the signal of a
  // digital tuner's receiver components (false, and no signal, without them).
  HRESULT SetTunerChannel(int channel, IAMTuner* tuner = nullptr);
  int CurrentTunerChannel() const;
  bool GetSignalStatistic(long& Strength, long& Quality, bool& SignalPresent) const;
  // "Quality: N%" or "No signal" for a digital tuner, else nothing.
  QString GetSignalQualityText() const;

  // Renderer insertion: the renderer the settings select takes the place of the one the graph
  // builder chose (IsIdle: in the idle picture's graph; RenderPin: for that pin), with the
  // video transform in front of it unless NotUse; the transform, or nil.
  TVideoTransform* InsertVideoRenderer(IGraphBuilder* Graph, bool IsIdle, IPin* RenderPin, bool NotUse);
  TVideoTransform* InsertTransformBetween(IGraphBuilder* Graph, IBaseFilter* Up, IBaseFilter* Down, bool IsIdle);
  void ConfigureRenderless(IGraphBuilder* Graph, IBaseFilter* Filter, std::unique_ptr<TBaseAllocator>& presenter, bool YUV,
                           bool MixerMode, bool ForceRGB, bool VSync, bool TextureType, int RenderType);
  // The overlay mixer's exclusive-mode callback and colour key, and the renderer's aspect,
  // mixer and bitmap controls once it is in.
  void SetupOverlayMixer();
  void ColorKeySetting();
  void SetupRendererControls(IGraphBuilder* Graph);
  // A video transform connected again in its running graph with fresh values, drawing through
  // the output device it drew through (OpenGL, or its own Direct3D presenter made again); the
  // window then takes the picture's size again.
  void RebuildVideoTransform(TVideoTransform* trans, IGraphBuilder* graph, std::unique_ptr<TBaseAllocator>& presenter);
  // The fast reload: the medium's transform (else the idle picture's) rebuilt so, the medium
  // going on where it was at the normal rate, its captions drawn anew; false when neither has one.
  bool ReloadVideoTransform();
  // A window may be translucent only over a renderer that blends with it.
  bool IsAlphaBlendAllowed() const;
  static int GetVideoRenderDevice();

  // Graph completion: a rendered graph becomes a playable medium, in stages of the session's and of
  // the view's (RenderPin: a pin that plays the picture without a renderer yet). Every stage runs
  // even when an earlier one failed; a stage whose message box lets the window run may see the
  // medium replaced, and then the rest is not run. CompletionStage runs one such stage.
  void ProcessMediaFore(IPin* RenderPin);
  // The completion of a file's start: the picture of an outside engine (MPlayer, RealMedia,
  // QuickTime) is the pin to render; a compressed one of MPlayer's gets the whole policy first.
  void CompleteStartedGraph();
  void CompletionStage(IGraphBuilder* graph, const std::function<void()>& stage);
  // The session's own stages: a presenter whose renderer nothing feeds goes; the decoders' texts
  // are forgotten and the decoders found; the renderer and the transforms go in ("VideoTransType"
  // with its exclusions, VideoTransTypeFor: 0 always, 1 unless excluded, 2 never); the video
  // window, the sound's controls (several streams: all silent but the first), the chapters and the
  // caption filters.
  void DropUnfedPresenter(IGraphBuilder* graph);
  void ForgetDecoders();
  void FindDecoders(IGraphBuilder* graph);
  int VideoTransTypeFor(bool& fastPath);
  void InsertRenderers(IGraphBuilder* graph, IPin* RenderPin);
  void TakeVideoWindow(IGraphBuilder* graph, bool hasVideo);
  void TakeAudioControls(IGraphBuilder* graph);
  void TakeChapterInterfaces(IGraphBuilder* graph);
  void TakeCaptionFilters(IGraphBuilder* graph);

  // A WDM open's device graph: the device, its tuner and crossbar, and its capture pin rendered by
  // kind (a builder's dead ends reported through the view); a further pin, a VBI pin through the
  // closed-caption decoder.
  bool BuildWDMDeviceGraph(int InputType, IBaseFilter* Device, int VideoDecoder, int AudioDecoder, const QString& DeviceName,
                           bool WaveOutAudio, bool HasVbi, IPin* CapturePin);
  void RenderCapturePin(IPin* Pin, TCustomGraphBuilder* Builder);
  // The WDM open of the devices the user chose, in the fresh graph: their graphs, the completion,
  // the tuner set to the last channel, and the sound silenced when the sound card's line plays it.
  // False with the message and its code for the window's error report; false with none when the
  // completion replaced the medium.
  bool OpenCaptureDevices(const struct TCaptureDeviceChoice& choice, QString& failure, int& failureCode);
  void SilenceCaptureSound();
  // The capture medium opened runs (tag: 1 the base device, 2 analogue TV, 3 digital TV, else the
  // WDM devices, which names it): the TV menu's channel list, the run, the tuner on its channel
  // with the signal said, and the window's menus and title.
  void RunCaptureMedium(int tag);

  // Digital TV's graph in the fresh graph: Network is the network type (1 DVB-C, 2 DVB-S, 3 DVB-T,
  // else ATSC) + 1000 x the tuner's index; the tuner tunes the last channel. False with the
  // message and its code for the window's error report when a part cannot be made.
  bool BuildDigitalTVGraph(int Network, int VideoDecoder, bool WaveOutAudio, bool DirectTuning, IBaseFilter* AnalogTuner,
                           int DemuxChoice, int AudioDecoder, QString& failure, int& failureCode);

  // Digital TV opened: a fresh graph, its graph built (the failure reported through the view) and
  // completed, the video transform left out when asked; true when a medium came of it.
  bool OpenDigitalTV(int Network, int VideoDecoder, const QString& DeviceName, bool WaveOutAudio, bool DirectTuning,
                     bool NoVideoTransform, IBaseFilter* AnalogTuner, int DemuxChoice, int AudioDecoder);
  // Another program's graph handed over with its pins (0x220100): the medium before goes, the
  // pins are rendered in that graph, which is completed as the medium; the last success, else
  // E_FAIL.
  HRESULT RenderPinList(const struct TRenderPinRecord& Record);

  // A DVD opened as the medium (FileName: its VIDEO_TS file or folder; empty: the options' path,
  // else the drive's disc), with the options' captions and its saved place; false when no disc
  // was found or its graph could not be made (reported through the view). A Blu-ray folder or
  // ".bdmv" file: its main movie's first clip goes into the playlist (true).
  bool OpenDVDDevice(const QString& FileName);
  bool OpenBDMVFolder(const QString& path);
  // A drive's disc (its root, "D:\\"): a DVD, else its video CD tracks, else its audio tracks (read
  // by the CD reader, or as the drive's "CDA://" tracks into the playlist).
  void OpenDiscDrive(const QString& Drive);
  // A DVD's graph in the fresh graph, through the navigator the options choose, with the disc's
  // control and information interfaces and the default languages. False with the message and its
  // code for the window's error report.
  bool BuildDvdGraph(const QString& name, const struct TDvdOptions& o, QString& failure, int& failureCode);

  // The idle picture's own graph, and its source joined to it with the transform and the chosen
  // renderer behind (the window is the presenter's, else the graph's).
  bool CreateIdleGraph();
  bool RenderIdleSource(class TVideoSource* source, LPCWSTR name);
  // The idle state (IsClear: the medium closes first, IsRestore: the window goes back to its idle
  // size): the skin's background, or the idle picture's graph when the window asks for it (an
  // open's own runs at once inside it: OwnStartIdleVideo).
  void StartIdleVideo(bool IsClear, bool IsRestore, bool SetSize);
  void OwnStartIdleVideo(bool IsClear, bool IsRestore, bool SetSize);
  // The idle picture's graph started: the idle-video source (sized to the panel when SetSize,
  // black unless IsClear) joined to the graph, the view's layout of it, the renderer's controls,
  // and the run. NoGraph: no graph could be made; NoPicture: the source could not join it.
  enum class TIdleStart { Running, RendererFailed, NoGraph, NoPicture };
  TIdleStart StartIdleGraph(bool IsClear, bool SetSize);
  // The idle picture ends: its source stops waiting on the sound, and its graph is taken apart.
  void StopIdleGraph();
  // The idle graph stopped and taken apart: its renderer's window hidden and let go, its
  // presenters freed.
  void ReleaseIdleGraph();
  // The audio decoder of the stream StreamIndex (the selector's input), else of the renderer.
  void RefreshAudioDecoder(int StreamIndex);
  // At the start: the audio and subtitle streams whose names best answer the preferred languages
  // (the options' and the country's codes), else the stream index the options name; a reload keeps
  // the user's audio stream.
  void ChooseStreams(const QString& countryCodes);
  // A stream the user picked from a filter's streams (the audio selector's is kept for a reload),
  // and its audio decoder found; of several audio streams each with its own renderer, the one heard.
  void EnableStream(struct IAMStreamSelect* select, int stream);
  void ChooseAudioStream(std::size_t index);

  // Subtitle discovery for a medium, under the subtitle lock: the same name beside it and in the
  // subtitle folders, language-tagged files, a similar name, a remembered subtitle, the other
  // parts' subtitles, a Windows Media file's lyrics, the subtitle at its playlist position.
  void OpenSubtitleByFileName(const QString& FileName, bool isloadsami, int FileType, int ms);
  void LoadMultiLanguageSubtitles(const QString& FileName);
  void LoadSubtitleList(const QString& Prefix, const QStringList& List, bool IsAll);
  bool LoadSubtitleBySimilarName(const QString& FileName, int ms);
  void LoadSubtitleByPlaylistIndex(const QString& FileName, int ms);
  void InitSecondSubtitleIndex();
  // The subtitles of the parts after the first of a multi-part medium, each at its part's start.
  void LoadOtherPartSubtitles();
  // A radio station plays: the address answered as SHOUTcast or Icecast does, or its source tells
  // a stream title. Nothing lies beside such an address (a station answers every path with its
  // stream).
  bool IsRadioStream() const;
  // The lyrics of the audio file's tags become the "Lyric" subtitle when the medium brought none.
  void ShowLyricsAsSubtitle();
  // A subtitle stream's header or sample, posted by a demultiplexer or a caption render filter
  // (its record as the message's payload), into the stream's model under the subtitle lock; what
  // the caption slots show is then put anew.
  void CaptionStreamMessage(UINT msg, LPARAM lParam);
  void ClearCurrentCaptionState();
  // The extra model (1-based) that holds the same stream as the base model, which shows the
  // medium's current subtitle stream: its lists name that stream once. 0 when there is none.
  int ModelMirroredByBase() const;
  // A subtitle file the user opens (kk: 0 and 80 into the shown model, 0 resetting the syncs; 81
  // appended at smi_time, after the shown class's last entry when negative; 82 added, 83 as
  // classes of their own; 84 a model of its own, 85 and 86 as the second and third subtitle); a
  // joined medium's subtitle mode ends unless keepSeamless. The shown model closed (the file no
  // longer offered with its medium), or an extra model (1-based) removed, the indexes above it
  // moving down.
  bool LoadSubtitle(const QString& fileName, int kk, int smi_time, bool keepSeamless);
  void CloseCurrentSubtitle();
  void RemoveExtraSubtitle(int index);
  // A model moved in the list (0 the base model), as the subtitle explorer reorders them; the
  // entries a caption slot's classes show now.
  void MoveSubtitleModel(int from, int to);
  TSmiArrayOfInt ForceCaptionIndex(int output);
  // One file into a model: as the model's whole text, or as a class of it.
  bool LoadSubtitleFile(TSmiAnalysis* model, const QString& file, bool asClass, const QString& capcls, bool reset,
                        int ms);
  // The extra models the medium's own files added (the stream menu numbers after them).
  int FAddInternalSub = 0;

  // Automatic rotation ("AutoVideoRotation"): at a start the options an earlier rotated medium
  // replaced are taken back, and the medium's report turns the picture upright through the
  // transform's flip and rotation options.
  void AutoRotationAtStart(const std::function<const QStringList&()>& report);
  static bool AutoRotation_RegCheck(const QString& ident, bool Default);
  void AutoRotation_ReSet();
  void AutoRotation(const QStringList& AMediaStr);
  // Takes back the renderer and transform mode a rotated medium replaced (also after a crash).
  static void AutoRotation_RollBack();
  // The outermost open: kept until it is over, its result to then (TOpenTasks::Keep).
  bool RunOpen(TOpenTask open, std::function<void(bool)> then) { return FOpens.Keep(std::move(open), std::move(then)); }
  // The opens under way end unfinished (the window goes): their guards run, their steps never
  // go on.
  void AbandonOpens();
  // The graph's control interfaces, once it is built; its events go to the window as MsgGraphNotify.
  void GetMediaInterfaces();
  // The splitters whose stream selector is the medium's (own: this program's, others: the known
  // outside ones).
  static bool IsKnownSplitter(IBaseFilter* Filter, bool own, bool others);
  // The audio side of a rendered graph: the stream switchers, the selector, the renderer the
  // output settings ask for with an audio transform in front of each; the first transform.
  TAudioTransform* InsertAudioTransforms(IGraphBuilder* Graph);
  TAudioTransform* InsertAudioTransform(IBaseFilter* Renderer, IGraphBuilder* Graph, const QString& Name);
  // The decoders upstream of a renderer: their pins, names and codec texts.
  void FindVideoDecoder(IBaseFilter* Renderer);
  void FindAudioDecoder(IBaseFilter* Renderer);

  // The medium played to its real end: the next entry, or the completion operation the user chose
  // (without a view nothing follows).
  void MediaEnd();
  // The graph's events, drained when it notifies the window; the DVD navigator's among them, and
  // the DVD picture's aspect posted to the window (0x978).
  void GraphNotify();
  void DvdEvent(LONG code, LONG_PTR p1, LONG_PTR p2);
  void CheckDvdAspect();

  // The volume: aPos 0..1 to the medium's targets; SetVolumeLevel is the one writer of
  // VolumeLevel (0..100) and applies it.
  void SetVolume(double aPos);
  void SetVolumeLevel(int level);

  // The medium's teardown (the window ready for the next open). Asked for while an open or another
  // teardown is under way, it waits for it once the user agreed to force the open down; the
  // open's own teardown runs at once inside it (OwnClearInterface). What follows an open runs at
  // once when none is under way, else once it is over; ConfirmAbortOpen asks the user whether an
  // open's build that still runs is stopped (true: it was, or there is none).
  void ClearInterface();
  void OwnClearInterface();
  void WhenOpenIsOver(std::function<void()> run);
  bool ConfirmAbortOpen();
  // The end of a medium, as the teardown calls them: where the medium was (its resume
  // position, when the user keeps them), the graph and all that holds into it (only released
  // after a forced-down open), then the presenters once the open's thread has ended, then what
  // the medium left in the subtitle models and the key-frame store.
  void SaveResumePosition();
  // What the next run offers to resume ("LastFileName" and the rest, under the identity key):
  // the medium, its position and title, and what the playlist knew of its entry (none: empty).
  struct TLastMediumEntry {
    std::int32_t RunTime = 0;
    std::int64_t FileSize = 0;
    QString Api, ImageUrl;
  };
  void SaveLastMedium(const TLastMediumEntry* entry);
  // The volume, balance and equaliser into the option area; false when it cannot be opened.
  bool SaveSoundSettings(const TTeardownFacts& facts);
  // The open's thread at a teardown: the build still running (none when it is over), stopped when
  // the user agreed (AbortOpen; ForceDownOpen waits for it, true when it did not end in time), and
  // the thread ended and forgotten (openedOnly: only once its build is over; forcedDown: not
  // waited for).
  std::shared_ptr<TOpenFileThread> BuildingOpen() const;
  void AbortOpen(const std::shared_ptr<TOpenFileThread>& thread);
  bool ForceDownOpen();
  void EndOpenThread(bool openedOnly, bool forcedDown);
  // The tuner's channel and input, for the next TV open.
  void SaveTunerChannel();
  void ReleaseGraph(bool forcedDown);
  void ReleasePresenters();
  void ForgetMedium();
  // Lets the idle source's streaming thread go on from its wait for a picture.
  void ReleaseIdleSourceWait();
  // The DVD navigator's place, into the bookmark file (per disc).
  bool SaveDVDState(const QString& FileName);
  // The disc resumes at its bookmark when the file holds one for this disc (ask: the view asks
  // the user first); the disc's captions and sub-pictures shown.
  void LoadDVDState(const QString& FileName, bool ask);
  void ShowDvdCaptions();
  // The disc plays on from that second of its title.
  void DvdPlayAtTime(std::int64_t seconds);

  // Key frames from the graph, into kfs (a stream given: an AVI index as the last resort).
  bool MyGetKeyFrames(TStream* FStream, TInt64List* kfs);
  // Fills the key-frame store from the graph.
  void LoadKeyFrames(const QString& name);
  // The same for the open-file thread: it reads through references of its own and publishes
  // only while this medium is open.
  std::function<void()> KeyFrameJob();

  // Caption timing: the put thread starts with the window's first show and ends with the window.
  void StartCaptionTiming();
  void StopCaptionTiming();
  // The caption put thread hands a slot's current caption here: it goes to the first target that
  // applies (the caption panel, a presenter's subtitle pictures, the VMR mixer bitmap or the video
  // transform), and the window's follow-up is posted to it as message 0x88D.
  void PutCaption(int Slot, const QString& Caption, std::int64_t Time, const TCaptionStyleList& Styles,
                  const TSmiArrayOfInt& NormalIndexes, const TSmiArrayOfInt& ForceIndexes, TSmiAnalysis* Model);
  // Where the video shows in the panel (area): picture subtitles (a Model) lay their frame onto it
  // with "CaptionExternalOnVid", text keeps within it with the slot's "CaptionLimitFrame"; an
  // empty rectangle otherwise.
  RECT CaptionVideoRect(int Slot, const TSmiAnalysis* Model, const QRect& area) const;

  // The audio chain's host.
  TAudioTransform* MediaAudioTrans() override { return FMediaAudioTrans; }
  int AudioCodecNumType() override { return FAudioCodecNumType; }
  int UseAudioCodecKind() override;
  int VisualCount() override;
  bool IsAudioDSPUsing() override;
  int ModifyAudio(void* buffer, int frames, int bps, int nch, int srate) override;
  void VisualAudio(const void* p, int len, int bps, int nch, int srate, bool isFloat) override;
  void VisualPluginsInit(const TDSStream& stream) override;
  void VisualPluginsProcess(const void* buffer, int size) override;
  bool CaptureOpen(bool* afterEffects) override;
  void CompressAudio(const void* buffer, int len, int bps, int nch, int srate, bool isFloat) override;
  void LoadLanguage(QObject* form) override;

  // The video transform's host.
  COLORREF MarginColor() override { return FBoderColor; }
  RECT DestinationVideoRect() override;
  bool IsClosing() override { return CloseRequested; }
  int CaptionModelMode(int slot) override { return TCaptionTiming::CaptionModelMode(slot); }
  double DecoderFrameRate() override { return FVideoCodecFPS; }
  bool IsPausePictureSource(TVideoTransform* transform) override;
  void PausePictureUpdate(TVideoTransform* transform) override;
  bool InfoSwitchesOn() override;
  void VideoSize(int& width, int& height) override;
  bool MediaInfoOSDSource(TMediaInfoOSDSource& source) override;
  void BeforeModifyVideo(PYV12Image image, int width) override;
  void AfterModifyVideo(PYV12Image image, int width) override;
  IPin* SoundRendererPin() override;

  LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Graph building's question: an audio file's title by the options' template, and its bit rate.
  QString GetAudioInfo(const QString& fileName, TStream* stream, int* bitrate) override;
  // An audio file's (or CD track's) tags: the title by the template format (none: "artist -
  // title(album)"; empty without tags), the lyrics into FLyrics, the length in ms, the bit rate and
  // the cover.
  QString ReadAudioTags(const QString& fileName, const QString& format, TStream* stream, int* ms, int* bitrate, class TFastDIB* cover);
  // What a start reads of its source before the engines: a local file's container (DetailType,
  // its tens FileType), its tags' title by the template with the bit rate, cover and lyrics, and
  // whether an Ogg file holds video; an audio CD track's CD-Text title.
  struct TMediumFacts {
    int DetailType = 0, FileType = 0;
    QString TagTitle;
  };
  TMediumFacts ReadMediumFacts(const QString& Source, const QString& titleFormat);
  int GetFileIndex(const QString& fileName) const override;
  QString GetListFileName(int index) const override;
  int PlayListCount() const override;
  int AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime) override;
  void SetMediaTitle(const QString& path, const QString& title) override;
  QString MediaTitle(const QString& path) const override;

  // An open is under way: a second open returns at once, play-state tests answer "not playing"
  // and media times read 0. Set and cleared on the user-interface thread only; the caption put
  // thread reads it.
  std::atomic<bool> MediaOpening{false};
  ComPtr<IBasicAudio> MainBasicAudio;
  // The outside engine that plays the medium, when one does (the opener that took it sets it, the
  // teardown clears it).
  TWinampInSource* CurrentWinampSource = nullptr;
  TRealMediaSource* CurrentRealMediaSource = nullptr;
  TQTMediaSource* CurrentQuickTimeSource = nullptr;
  TMPlayerSplitter* CurrentMPlayerSplitter = nullptr;
  TShockWaveControl* FlashMovieControl = nullptr;
  ComPtr<IBasicAudio> FlashBasicAudio;
  ComPtr<IUnknown> CurrentLine21Decoder;
  // The stereo-3D view of the playing video: 0 off, 1 side by side, 2 top and bottom, 3 and 4
  // their halves.
  int Stereo3DViewMode = 0;
  std::shared_ptr<TKeyFrames> KeyFrames = std::make_shared<TKeyFrames>();
  bool KeyFrameSeekVeto = false, ExactSeekOnce = false, SliderSeeking = false;
  std::int64_t LastSeekTarget = -1;
  QString KeyFrameIndexText;
  bool CloseRequested = false, ExternalAudioReloading = false;
  // Redraw requests for the caption put thread (set on the user-interface thread): the captions
  // are put again (IsReset: from the models, as after a seek) while a graph plays.
  std::atomic<bool> CaptionRedrawPending{false}, CaptionRedrawReset{false};
  void RefreshCaption(bool IsReset) {
    // A reset still waiting is not undone by a plain request after it.
    CaptionRedrawReset = IsReset || (CaptionRedrawPending && CaptionRedrawReset);
    CaptionRedrawPending = FMediaGraphBuilder || FIdleGraphBuilder;
  }
  double VideoFrameRate = 25.0, MediaFrameRate = 0;
  bool VariableFrameRateFlag = false;
  // The option set to return to after a per-medium switch (empty when none).
  QString PendingOptionSetRestore;

 private:
  void DrawVMRBitmapCaption(const QString& Caption, const TCaptionStyleList& Styles, TSmiAnalysis* Model,
                            std::int64_t Time, const TCaptionLayout& layout);
  // False when the presenter cannot take a caption yet.
  bool DrawPresenterCaption(int Slot, TBaseAllocator* P, TSmiAnalysis* Model, const TCaptionStyleList& Styles,
                            const QString& Caption, std::int64_t Time, const TCaptionLayout& layout);

  // The model a subtitle stream feeds (0 the base model, 1..4096 a stream of the medium, else the
  // caption render filter that posted), made when missing; a stream's header and a text sample.
  TSmiAnalysis* ModelOfCaptionStream(std::intptr_t id);
  void OnCaptionStreamHeader(const struct TCaptionInitPost& r);
  void OnCaptionTextSample(const struct TTextCaptionPost& r);
  // The current stream is announced to the base model, then at once to its own model: the pair
  // is noted (never read through; only compared with the models there are).
  void NoteBaseMirror(const struct TCaptionInitPost& r);
  const TSmiAnalysis* FMirrorBase = nullptr;
  const TSmiAnalysis* FMirrorOf = nullptr;
  std::int32_t FMirrorType = -1;
  QString FMirrorLang;

  // The view's consumers of the sound, or a host of none.
  TAudioChainHost& Consumers();
  // The window's part of what the video transform asks, or a host without one.
  TVideoTransformHost& PicturePart();
  // The verdict on a file with no stream, shown as a notice.
  bool UnknownFormatVerdict(const QString& FileName, int pType);

  TPlaybackView* FView = nullptr;
  std::atomic<class TVideoSourceStream*> FPauseStream{nullptr};
  TBCCritSec FPauseLock;  // the stream's end against the streaming thread's picture copy
  // The open that waits, and what it waits for.
  std::coroutine_handle<> FOpenWaiter;
  const std::function<bool()>* FWaitOver = nullptr;
  TOpenTasks FOpens;
  // Last, so that it ends first: it reads the rest.
  std::unique_ptr<TCaptionPutThread> FSubRenThread;
};

// A name without blanks, "-", "=" and "_" (the similar-name subtitle search compares these).
QString StripNameSeparators(const QString& name);

// 2 while a start's rotation analysis may have replaced options that a rollback takes back.
extern int AutoRotationState;
// The angle a MediaInfo report's "Rotation :" line gives (0 without one).
int RotationAngleOfReport(const QStringList& lines);

// The window's one session, as a base of its own: it is made and destroyed where the medium's
// state always was among the window's parts, after the options and before the user interface.
struct TPlaybackSessionOwner {
  TPlaybackSession FSession;
};
