#pragma once
// The window as the playback session sees it: what the session and the graph building it hosts
// ask of the user interface. The main window implements it; a session without one plays headless.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include "foundation/misc/ZuvMisc.h"
#include "foundation/strings/MyWideStrings.h"
#include "pipeline/builder/CustomGraphBuilderRef.h"
#include "platform/win32/WinTypes.h"
#include "player/session/OpenTask.h"

struct IGraphBuilder;
class TFFVideoCodec;

// What the window holds that a medium's start reads: its skin mode (3: the sound skin), whether
// resume positions are kept (for sound too), and whether stereo 3-D is looked for at a start.
struct TStartFacts {
  int SkinMode = 0;
  bool KeepResume = false, KeepResumeWithSound = false;
  bool DetectStereo = false;
};

// What the window holds that a medium's teardown stores with it: the playlist's playing entry
// (Listed: there is one), the balance, the level a mute goes back to, and whether the user keeps
// resume positions.
struct TTeardownFacts {
  bool Listed = false;
  std::int32_t RunTime = 0;
  std::int64_t FileSize = 0;
  QString Api, ImageUrl;
  int Balance = 50, OldVolume = 100;
  bool KeepResume = false;
};

class TPlaybackView {
 public:
  virtual ~TPlaybackView() = default;

  // A message for the window's procedure, run on its thread.
  virtual LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  // Called on the caption put thread. The caption panel's slot gets its caption (the panel is the
  // window's); a caption that changed is spoken when the window speaks subtitles; the target
  // captions go to (the window shows it in the playback information).
  virtual void DrawPanelCaption(int Slot, const QString& Caption, class TSmiAnalysis* Model,
                                const TCaptionStyleList& Styles, std::int64_t Time) = 0;
  virtual void SpeakCaption(int Slot, const QString& Caption) = 0;
  virtual std::atomic<std::int32_t>& CaptionDrawType() = 0;

  // What plays changed (a DVD's domain, title or chapter, the end of the streams): the menus
  // that show it are made anew. The graph played its streams to their end: a recording of its
  // sound ends.
  virtual void PlaybackStateChanged() = 0;
  virtual void StreamsCompleted() = 0;
  // The still-frame pause ("AdvancedPause") put its second graph's picture in the panel, or took
  // it away: the window lays its video windows out anew. What it shows of a pause and a resume.
  virtual void StillFramePictureShown() = 0;
  virtual void StillFramePictureGone() = 0;
  virtual void PlaybackPaused() = 0;
  virtual void PlaybackResumed() = 0;
  // The idle picture's graph was rendered: the window takes its video windows, the picture's
  // size and their place in the panel.
  virtual void IdlePictureLayout() = 0;
  // A video transform was connected again in its running graph: the window takes the picture's
  // size again (its overlay went with the old connection).
  virtual void PictureRebuilt(class TVideoTransform* trans) = 0;
  // The volume went to its targets: the window shows it.
  virtual void VolumeChanged() = 0;
  // The window's size, and the picture's turn changed: the window goes back to the size it had
  // (realigning the picture first when asked) and lays itself out anew; then its video panel.
  virtual void WindowSize(int& width, int& height) const = 0;
  virtual void PictureTurnChanged(int width, int height, bool realign) = 0;
  virtual void PanelResize() = 0;
  // A short notice of the start's checks, on screen and as the title; a question the user answers
  // yes (true) or no.
  virtual void ShowNotice(const QString& text) = 0;
  virtual bool Confirm(const QString& question) = 0;

  // The window's consumers of the sound the audio chain plays (the skin's sound displays, the
  // DSP and visualisation plug-ins, the capture window) and the language of its windows, called
  // on the streaming threads; none when nil.
  virtual class TAudioChainHost* AudioConsumers() { return nullptr; }
  // The window's part of what the video transform asks on its streaming thread: the paused
  // picture, the video panel's size, the information switches and panel, the video plug-ins and
  // the sound renderer's pin; none when nil.
  virtual class TVideoTransformHost* VideoTransformPart() { return nullptr; }

  // The subtitle models changed: subtitles were found for a medium, or its streams' samples came
  // in (the subtitle windows show them anew, once for a burst); the menus
  // that show the medium's state are to be made anew before they open.
  virtual void SubtitlesLoaded() = 0;
  virtual void MenuStateChanged() = 0;
  // A subtitle of a later part of a multi-part medium, starting at that part's start.
  virtual bool OpenPartSubtitle(const QString& file, int startMs) = 0;

  // The video panel the renderers draw in (none without a window), and its repaint; the title
  // prefix of the playing entry's place in the playlist ("[2/5] ").
  virtual HWND VideoPanelHandle() const = 0;
  virtual class QWidget* VideoPanel() const = 0;
  virtual void RepaintVideoPanel() = 0;
  virtual QString PrefixTitle() const = 0;

  // The window's stages of a medium's completion, in the order they run: its title goes back to
  // the program's; sound alone gets the visualisation picture or the window's strip (true: the
  // window is to shrink); the "after" option sets; the skin of the medium's kind (true: it was laid
  // out anew); the video windows and the window follow the picture; the shrink and the skin's
  // alignment; the balance; the renderer's window hook, the shaders, the panel and the medium's
  // menus; the playlist's entry and the information windows. The grouped ones run each step
  // through the session's CompletionStage.
  virtual void CompletionBegins() = 0;
  virtual bool SoundOnlyLayout() = 0;
  virtual void ApplyAfterOptionSet() = 0;
  virtual bool MediumSkin() = 0;
  virtual void FollowPicture() = 0;
  virtual void FinishMediumLayout(bool shrink, bool skinRelaid) = 0;
  virtual void RestoreBalance() = 0;
  virtual void MediumWindowStages(IGraphBuilder* graph) = 0;
  virtual void CompletionEnds(IGraphBuilder* graph) = 0;

  // A capture graph's builder left dead ends: the window shows them with the result (modal).
  virtual void ReportDeadEnds(class TCustomGraphBuilder* builder, HRESULT result, const QString& name) = 0;

  // A medium's teardown, in its order: an open under way is forced down only when the user says
  // so (AskAbortOpen); the window's recorders and tools of the medium stop and its hooks on the
  // video panel go (MediumLeaving); its facts are stored with the medium, and then its layout
  // (SaveLayout); the graph gone, the Flash movie, the picture's sizes and the panel's picture go
  // (MediumReleased), and with the subtitle models the subtitle windows' lists.
  virtual bool AskAbortOpen() = 0;
  virtual void MediumLeaving() = 0;
  virtual TTeardownFacts TeardownFacts() const = 0;
  virtual void SaveLayout() = 0;
  virtual void MediumReleased() = 0;
  virtual void SubtitleModelsCleared() = 0;

  // A medium's start (StartMedia), in its order: the open dialog takes the name first; a skin
  // list (".VOD") or the DVD drive ("/DVD") is opened instead of a medium; after the teardown the
  // address goes into the history and a sound skin's list marks the entry; a Flash movie plays in
  // the window's own control (true: it took the source); the title label and the loading
  // indicator follow the start; an address that no engine took may be a playlist, whose first
  // entry then starts by an open of its own (true).
  virtual TStartFacts StartFacts() const = 0;
  virtual void StartChosen(const QString& source) = 0;
  virtual void LoadSkinList(const QString& source) = 0;
  virtual void OpenDvdDrive() = 0;
  virtual void StartTornDown(const QString& source, bool history) = 0;
  virtual bool OpenFlashMovie(const QString& source) = 0;
  virtual void SetTitleLabel(const QString& text) = 0;
  virtual void ShowLoading(bool on) = 0;
  virtual void ErrorMessage(const QString& text, int code) = 0;
  virtual TOpenTask OpenHttpPlaylist(QString source, bool isloadsami, bool forceSeamless, PCustomGraphBuilder& builder) = 0;
  // A start that failed: the idle picture shows, and either the next entry is tried after a
  // moment (StartFailedMoveOn) or the failure is reported (a file's builder with its dead ends,
  // else the file's facts) and a list that was to close the program when it ends still does.
  virtual void StartFailedMoveOn() = 0;
  virtual void ReportStartFailure(class TCustomGraphBuilder* builder, HRESULT result, const QString& name, int fileType) = 0;
  virtual void EndAfterFailedOpen() = 0;
  virtual void IdleAfterFailedStart() = 0;
  // A start that played: the picture's size for the window, the online subtitle search, the
  // spoken captions forgotten with a seek to the start position; the title; what the window shows
  // with the medium (full screen, the colour theme, the cover); once the start message and the
  // stereo detection ran, the seek bar's preview and the panel. Every way out: the menus and the
  // panel's background (StartClosing), and the loading indicator (StartEnds).
  virtual void TakeVideoResolution(TFFVideoCodec* codec) = 0;
  virtual void StartOnlineSubtitleSearch(const QString& source, bool isloadsami) = 0;
  virtual void SpokenCaptionsCleared() = 0;
  virtual void MediumStarted(const QString& title) = 0;
  virtual void MediumShown() = 0;
  virtual void StartShown() = 0;
  virtual void StartClosing() = 0;
  virtual void StartEnds() = 0;

  // The open sequence (OpenMovieSteps), in its order: the retry of a failed entry stops; a local
  // file that is missing is answered (moveOn: the next entry is tried after a moment, else the
  // user hears of it); while the open runs the loading indicator shows (the network one too for
  // an address) and at its end both go and the panel is laid out; a device's name ("//Zuv-WDM"
  // and the like) opens through its menu item (true); the playlist or address is probed ahead
  // (ProbeAhead waits for it) and parsed, and the source is then the list's first entry when the
  // probe left none, the name the history keeps being listed; another range of the medium that
  // plays takes the list's title; the medium opened (the list learns its length), runs (played:
  // with its streams), and its first picture brings the window forward; every way out, the
  // window's closing steps.
  virtual void OpenBegins() = 0;
  virtual void OpenFileMissing(const QString& source, bool moveOn) = 0;
  virtual void OpenEnds() = 0;
  virtual void ShowNetworkLoading(bool on) = 0;
  virtual bool OpenDeviceName(const QString& source) = 0;
  virtual TOpenTask ProbeAhead(QString source, QString oldFileName, QString ext) = 0;
  virtual bool ParseProbedAhead(int& index, QString& source, QString& oldFileName, const QString& ext) = 0;
  virtual void ProbedAhead(QString& source, const QString& listed) = 0;
  virtual void OtherRangeOfMedium(const QString& name) = 0;
  virtual void MediumOpened() = 0;
  virtual QString CountryCodes() const = 0;
  virtual void MediumRunning(bool played) = 0;
  virtual void FirstPictureShown() = 0;
  virtual void OpenClosing() = 0;

  // A reload: the fast form connected the transform again (the window's spoken captions and
  // overlay colours follow), nothing played (the idle picture shows), and at its end the full
  // screen keeps its fitted picture.
  virtual void FastReloaded() = 0;
  virtual void ShowIdlePicture() = 0;
  virtual void ReloadEnds() = 0;

  // The idle state (StartIdleVideo), in its order: the page script hears of it; once the medium
  // closed, the titles go back to the program's and the list marks the entry; the window goes
  // back to its idle size (restore) and either shows its skin's background (false: no graph) or
  // readies its skin for the idle picture (true); the graph's start and run (the window's
  // opacity, focus and shaders; restoreWindow: its size follows the picture); at the end the menus
  // and the background colour, and the renderer's failure. A plain error box.
  virtual void IdleBegins() = 0;
  virtual void IdleTitles(const QString& closed) = 0;
  virtual bool IdleWindow(bool restore) = 0;
  virtual void IdleGraphStarting() = 0;
  virtual void IdleGraphRunning(bool restoreWindow) = 0;
  virtual void IdleFinished(bool rendererFailed) = 0;
  virtual void ShowErrorBox(const QString& text) = 0;

  // The real end of a medium (MediaEnd), in its order: the list marks the entry played; the
  // list's next-entry mode (4: close, 5: shut down) and the completion operation (0 the next
  // album, 1 repeat, 2 stop, 3 close, 4 shut down); the list's next entry (true: it plays), its
  // end, the installer's message for the end of the list (true: the program's folder plays
  // next), the next album; the program closes (or the machine shuts down) once the idle picture
  // shows.
  virtual void MediumEnded() = 0;
  virtual int PlayNextMode() const = 0;
  virtual int CompletionOperation() const = 0;
  virtual bool PlayNextEntry() = 0;
  virtual void ListEnded() = 0;
  virtual bool InsertNextMedium() = 0;
  virtual void NextAlbum() = 0;
  virtual void CloseAfterEnd(bool shutdown) = 0;

  // A capture medium: the TV menu's channels the window keeps (kind 0 antenna, 1 cable, 2
  // digital); the medium runs (the page script hears of it); its menus (tuner: the channel steps
  // take the file steps' keys); the skin's controls follow.
  virtual QStringList ChannelList(int kind) const = 0;
  virtual void CaptureRunning() = 0;
  virtual void CaptureMenus(bool tuner) = 0;
  virtual void CaptureShown() = 0;

  // The option set a medium's name selects, before it opens. A DVD's open: no drive holds a disc
  // (the window says so and what plays goes on); the disc plays (running: its graph runs), and
  // the window gives it its menus. A Blu-ray folder's main movie: its first clip into the list.
  virtual void ApplyBeforeOptionSet(const QString& source) = 0;
  virtual void DvdNotFound() = 0;
  virtual void DvdStarted(bool running) = 0;
  virtual void ListMainMovie(const QString& clip) = 0;
  // A disc's files become the list and play from the first (the default album emptied first when
  // the disc's own entries go in).
  virtual void PlayFileList(TMyWideStrings& list, const QString& fileToPlay) = 0;
  virtual void ClearDefaultAlbum() = 0;

  // The playlist window; PlayingIndex: its playing entry, -1 when none.
  virtual int PlayingIndex() const = 0;
  virtual int GetFileIndex(const QString& fileName) const = 0;
  virtual QString GetListFileName(int index) const = 0;
  virtual int PlayListCount() const = 0;
  virtual int AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime) = 0;
  virtual void SetMediaTitle(const QString& path, const QString& title) = 0;
  virtual QString MediaTitle(const QString& path) const = 0;
};
