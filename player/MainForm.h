#pragma once
// The main window. Its playback side (player/ui/playback/), user-interface side and integration side
// are built in their own files; graph building, the audio and video chains and the playlist
// reach it through the host interfaces it implements.
#include "audio/dspplugins/DSPPlugIns.h"
#include "pipeline/builder/CustomGraphBuilderRef.h"
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include "audio/capture/AudioCodecForm.h"
#include "audio/transform/AudioChainHost.h"
#include "controls/dialogs/FolderExplorer.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionWindows.h"
#include "foundation/strings/MyWideStrings.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/factory/GraphWindow.h"
#include "platform/dshow/BCSync.h"
#include "platform/speech/SpeechVoices.h"
#include "controls/WebBrowser.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "player/session/PlaybackSession.h"
#include "player/ui/MainFormUi.h"
#include "platform/vcl/ModalDialog.h"
#include "playlist/PlayListHost.h"
#include "playlist/window/ControlBoxHost.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/windows/SubtitleWindowHost.h"
#include "video/tools/ShaderHost.h"
#include "video/transform/VideoTransform.h"

class TFFVideoCodec;
class TFFAudioCodec;
class TPlayListParser;
class TSmiAnalysis;
class TVideoPanel;
class TMenuItem;
class TPopupMenu;
class TWinControl;
struct IZuvVideoEx;
struct IZuvAudioEx;
class TDCWAVisualWrapper;
class TDCWAVisualPluginList;

class TMainForm;
class TPopupList;
// Made with the window: it hands the pop-ups' reports to the window.
std::unique_ptr<TPopupList> CreateMainPopupList(TMainForm* form);

// Its option fields (TMainFormState) are lent to the option table while it exists.
class TSkinTabControl;
class TMainForm : public QWidget,
                  public TMainFormState,
                  public TPlaybackSessionOwner,
                  public TMainFormUi,
                  public TPlaybackView,
                  public TPlayListHost,
                  public TControlBoxHost,
                  public TAudioChainHost,
                  public TCaptureHost,
                  public TVideoTransformHost,
                  public TToolDialogHost,
                  public TSubtitleWindowHost,
                  public TFolderSearchHost,
                  public TDiagnosticsHost,
                  public TShaderHost {
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Opening and starting a medium.
  void PlayFileList(TMyWideStrings& list, const QString& fileToPlay) override;
  // The command line's switches and files, at the first activation and from a second start.
  void RunArguments(const QStringList& args, bool queue);
  // The file as the only entry of the default album, played.
  void OpenSimpleFile(const QString& FileName);
  bool OpenMovie(const QString& source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                 std::function<void(bool)> then = {}) override;
  void OpenMediaOfSubtitle(const QString& FileName);
  // The window's steps of the session's open sequence.
  void OpenBegins() override { ReTryTimer.stop(); }
  void OpenFileMissing(const QString& source, bool moveOn) override;
  void OpenEnds() override;
  void ShowNetworkLoading(bool on) override { ShowLoading2(on); }
  bool OpenDeviceName(const QString& source) override;
  void ProbedAhead(QString& source, const QString& listed) override;
  void OtherRangeOfMedium(const QString& name) override;
  void MediumOpened() override;
  QString CountryCodes() const override { return GetCountryCodes(); }
  void MediumRunning(bool played) override;
  void FirstPictureShown() override;
  // The side web page hears that what the window holds now plays (a disc, a device, the idle
  // picture, a Flash movie).
  void NotifyPagePlaying();
  void OpenClosing() override;
  // The probe the open's parse of an address would make, run ahead on its thread while the open
  // waits for it from the window's loop; the parse then reads what it found. False when nothing
  // was probed.
  TOpenTask ProbeAhead(QString Source, QString OldFileName, QString ext) override;
  // The window's steps of a medium's start (the session's StartMedia).
  TStartFacts StartFacts() const override;
  void StartChosen(const QString& source) override { FOpenDialogFileName = source; }
  void LoadSkinList(const QString& source) override { CopyLoadSkinList(source); }
  void OpenDvdDrive() override { FSession.OpenDVDDevice(QString()); }
  void StartTornDown(const QString& source, bool history) override;
  TOpenTask OpenHttpPlaylist(QString source, bool isloadsami, bool forceSeamless, PCustomGraphBuilder& builder) override {
    return OpenHTTPPlaylist(std::move(source), isloadsami, forceSeamless, builder);
  }
  void StartFailedMoveOn() override;
  void IdleAfterFailedStart() override { FSession.OwnStartIdleVideo(true, RestoreNormal, false); }
  void TakeVideoResolution(TFFVideoCodec* codec) override { GetVideoResolution(codec, nullptr, nullptr); }
  void SpokenCaptionsCleared() override {
    for (QString& text : FVoiceSubList) text.clear();
  }
  void MediumStarted(const QString& title) override;
  // The playing medium's title with its list position, in the title bar and the title label.
  void ShowStartedTitle();
  QString FStartedTitle;  // that title without the position
  void MediumShown() override;
  void StartShown() override;
  void StartClosing() override;
  void StartEnds() override { ShowLoading2(false); }
  static bool IsCaptionFile(const QString& path);
  static bool IsCaptionLocalFile(const QString& ss);
  // The open dialog (true when files were chosen: FOpenFileList) and the open-file command.
  // Tag 0 opens (its folder buttons replace the playlist), 1 adds to the playlist.
  bool SelectMovieFile(bool ClearName, int Tag = 0);
  void FileOpenMenuClick(TMenuItem* Sender);
  // A double click on the video panel (panel coordinates) and a click on it.
  void FormDblClick(QPoint panelPoint);
  void MainPanelClick();

  // The gate over opens and teardowns: while one runs, a command that would open, close or tear
  // down waits until it is over, then runs in its turn; waiting opens merge into the last one.
  bool MediaBusy() const { return FSession.FGate.IsBusy(); }
  void DeferCommand(std::function<void()> run) { FSession.FGate.Defer(std::move(run)); }
  // What follows an open: at once when none is under way, else once it is over (an open goes on
  // after its caller has returned while its build runs).
  void WhenOpenIsOver(std::function<void()> run) { FSession.WhenOpenIsOver(std::move(run)); }
  QString PendingOpenFile() const override { return FSession.FGate.PendingOpen(); }
  void RunDeferredCommands();

  // Teardown (the session's; the window's steps of it are view calls).
  void ClearInterface() { FSession.ClearInterface(); }
  bool AskAbortOpen() override;
  void MediumLeaving() override;
  TTeardownFacts TeardownFacts() const override;
  void SaveLayout() override { SaveAudioInfo(false); }
  void MediumReleased() override;
  void SubtitleModelsCleared() override { RefreshCaptionExplorer(-1); }
  void SaveAudioInfo(bool posonly);
  void StopIdleVideo();
  // The panel's first child window (the renderer's) takes the panel's cursor; the hook goes with
  // the medium.
  void HookVideoWindow();
  void UnhookVideoWindow();
  QPointer<QObject> FOldWndProc;
  QPointer<QWidget> FOldWndHan;
  // The popup list the window's menus report to while this window lives.
  std::unique_ptr<TPopupList> FTntPopupList;

  // Completing the graph.
  void SetVideoDestination(int ALeft, int ATop, int AWidth, int AHeight);

  // Media information.
  void GetVideoResolution(TFFVideoCodec* cod, IBasicVideo* bv, TVideoTransform* Trans);
  QString GetPrefixTitle() const;

  // Playback primitives.
  void SetMediaControl(int state) override { FSession.SetMediaControl(TMediaCtrlType(state)); }
  void PauseMedia() override { FSession.PauseMedia(); }
  void ResumeMedia() override { FSession.ResumeMedia(); }
  void SeekPos(std::int64_t xPos, bool IsAbs, int Direction) override;

  // Volume and play state.
  void SetBalance(double aPos);
  bool IsPlayPauseMedia() const override { return FSession.IsPlayPauseMedia(); }
  QString GetAllExt() const override;
  void CloseMenuClick();
  // The exit item: the window closes through the close message.
  void N23Click();

  // Window geometry and the idle picture.
  void AttachVideoWindows();
  void FitVideoWindowsToPanel();
  void FitWindowToVideo(bool& LayoutChanged, IVideoWindow* VideoWindow, TVideoTransform* Transform);
  void RestoreAreaBeforeShrink();
  QSize AreaToSave() const;
  void SetWindowSize(int WW, int HH, bool force);
  void GetWindowMarginSize(int& WW, int& HH, bool iszoom);
  // A new size for the window where it stands (a bare resize lets the window manager place it anew).
  void ResizeInPlace(int w, int h) { setGeometry(geometry().x(), geometry().y(), w, h); }
  // A size the user drags, fitted to the aspect the window keeps (edge as the drag loop gives it).
  void FitSizingRect(QRect& proposed, int edge);
  bool GetCaptionBottomMargin(int& Percent);
  void CalcPersistWindowSize(int& W, int& H);
  // The main window's skin panels that counts takes: heights of the top and bottom ones into
  // HH, widths of the left and right ones into WW (and into sides).
  void AddSkinPanelMargins(const std::function<bool(const class TSkinPanel*)>& counts, int& WW, int& HH, int* sides = nullptr) const;
  void GetBackScreenSize(bool openreg, int& ww, int& hh);
  // The idle state is the session's; the window's steps of it.
  void StartIdleVideo(bool IsClear, bool IsRestore, bool SetSize) { FSession.StartIdleVideo(IsClear, IsRestore, SetSize); }
  void IdleBegins() override;
  void IdleTitles(const QString& closed) override;
  bool IdleWindow(bool restore) override;
  void IdleGraphStarting() override;
  void IdleGraphRunning(bool restoreWindow) override;
  void IdleFinished(bool rendererFailed) override;
  void ShowErrorBox(const QString& text) override;
  QPointer<QWidget> FIdleForeground;  // the window active when the idle graph started
  // The idle-video source's view of the window.
  std::unique_ptr<class TIdleVideoHost> MakeIdleVideoHost();
  std::unique_ptr<class TIdleVideoHost> FIdleVideoHost;
  void MainPanelResize();

  // Events.
  // The put thread places the redrawn captions on the screen as it is now, not as the last
  // heartbeat saw it.
  void RefreshCaption(bool IsReset) {
    PublishCaptionLayout();
    FSession.RefreshCaption(IsReset);
  }
  void N215Click(TMenuItem* Sender);
  void OnPlaylistSort(TMenuItem* Sender);
  void N399Click(TMenuItem* Sender);
  void N554Click(TMenuItem* Sender);
  void N555Click(TMenuItem* Sender);
  void StepSecondSubtitleSync(int step, TMenuItem* Sender);
  // The caption panel over the video: slot pictures painted on the key colour, inside the
  // overlay window when captions float above the renderer (on the caption put thread).
  void DrawPanelCaption(int Slot, const QString& Caption, TSmiAnalysis* Model, const TCaptionStyleList& Styles,
                        std::int64_t Time) override;
  // The voice is this thread's: the put thread's request waits for it.
  void SpeakCaption(int Slot, const QString& Caption) override;
  void VolumeChanged() override { UpdateSkinControlStates(); }
  void WindowSize(int& width, int& height) const override {
    width = this->width();
    height = this->height();
  }
  void PictureTurnChanged(int width, int height, bool realign) override;
  void PanelResize() override { MainPanelResize(); }
  void ShowNotice(const QString& text) override {
    LocalTextEffect(text, false, false);
    SetTitleLabel(text);
  }
  bool Confirm(const QString& question) override;
  void PlaybackStateChanged() override { RequestMenuRefresh(); }
  void MenuStateChanged() override { RequestMenuRefresh(); }
  void SubtitlesLoaded() override { RequestExplorerRefresh(); }
  int PlayingIndex() const override;
  QString PrefixTitle() const override { return GetPrefixTitle(); }
  HWND VideoPanelHandle() const override;
  QWidget* VideoPanel() const override;
  void ReportDeadEnds(TCustomGraphBuilder* builder, HRESULT result, const QString& name) override;
  bool OpenPartSubtitle(const QString& file, int startMs) override { return ReOpenSubtitle(file, nullptr, 81, startMs, false, true); }
  void StreamsCompleted() override { StopAudioCapture(); }
  std::atomic<std::int32_t>& CaptionDrawType() override { return FCaptionDrawType; }
  // What the caption put thread takes from the window, published from the heartbeat and with
  // every redraw request: the screen and the preferred subtitle classes.
  void PublishCaptionLayout();
  void OverlayPanelPaint(TFastDIB& WorkDIB);
  QWidget* CaptionPanelWidget();  // OverlayPanel, made in the video panel at first use
  void RedrawCaptionPanel();
  void TSForm_Show();
  void TSForm_Close();
  void TSTopMost();
  void UpdateSkinCaptionLabels();

  // User-interface side.
  void SingleInstance();
  bool ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload, bool update_his);
  // A file list moved on to entry index: that part's subtitles and its name on the video.
  void SeamlessIndexMessage(int index);

  // The embedded browser's document mode under the machine's emulation key (status 1: no key,
  // 2: no usable version, 3: the machine part is read-only).
  static int SetZuvIeEmulationValue();
  static int GetZuvIeEmulationValue();
  static void DeleteZuvIeEmulationValue();
  // The application-wide message hook; true when it handled the message.
  bool AppMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void SetTitleLabel(const QString& aTitle) override;
  int GetPlayNextMode() const override;
  void SetPlayNextMode(int mode);
  int GetCompOperation() const override;
  void SetCompOperation(int mode);
  void ErrorMessage(const QString& text, int code) override;
  void LocalTextEffect(const QString& text, bool small, bool notusevmr);
  // Speaks a text with the chosen voice; a channel does not repeat its last text, except
  // channel 3 (messages and titles), which always restarts the voice.
  void PlayTTSSound(int Channel, const QString& Text);
  std::unique_ptr<ISpeechVoice> FSpeechVoice;
  QString FSpeechLastText[4];
  // Languages: the open language file applied to the windows, the language menu, the skin
  // controls' tooltips from its "ToolTip" section and the installer's web addresses.
  void LoadLanguage(QObject* FForm) override;
  void LoadAutoLanguageFile();
  void LanguageMenuClick(TMenuItem* Sender);
  void ProcessLanguageTooltip();
  void ApplyLanguageTooltip();
  QString GetCountryCodes() const;
  // The language's tooltip of an element id, else the skin's own.
  QString LanguageTooltip(int id, const QString& skinHint) const;
  void LoadAutorunUrls();
  // Creation: the language files as menu items, then the language the settings choose.
  void InitLanguage();
  // Picture colour: the hardware record (overlay mixer and renderer) and the video filter's values.
  void HardwareColorControl(TMenuItem* Sender);
  void SoftwareColorControl(TMenuItem* Sender);
  void SetVMRVideoColor(const struct DDCOLORCONTROL& ColCtl);
  void ApplyHardwareColor(struct DDCOLORCONTROL controls);
  // HDR correction of BT.2020 media (0 detect at load, 1 on, 2 off) and hardware decoding.
  void ChkHdr2SdrDetect(int ASetStatus);
  void LoadHdr2SdrShader(bool remove);
  void mi_hdr2sdrClick(TMenuItem* Sender);
  void SetDXVACodec();
  // The playback information picture the window draws itself, and the video format it reads.
  void DrawPlaybackInfo();
  std::int64_t GetBitmapInfoHeader(struct BITMAPINFOHEADER* bih);
  // The advanced playback information: the report, its window and the filter window.
  void FillAdvInfo(QStringList& Lines, QString& VideoDecoder, QString& AudioDecoder, QStringList& VideoFormat,
                   QStringList& AudioFormat);
  void AdvPlayInfoMenuClick(TMenuItem* Sender);
  void ShowMediaInfoForm();
  QPointer<class TMediaInfoForm> FMediaInfoForm;
  void N321Click(TMenuItem* Sender);
  // The system filter manager, modal.
  void N432Click(TMenuItem* Sender);
  void FillFilterInfoTree();
  QPointer<class TAdvFilterInfoForm> FFilterInfoForm;
  // The idle screen's background and its menu.
  void LoadCustomBkgnd(const QString& ff);
  void ResetBkgndImg();
  void UserBkgndLogoMenuClick(TMenuItem* Sender);
  void ShowIdleBackground();
  const TFastDIB& IdleBackgroundPicture() const;
  void ClearFlashBackground();
  // The Flash background's control goes (stopped); its movie's name stays for the idle screen.
  void FreeFlashBackground();
  void ClearWebBackground();
  void LoadBkgndSWFFile(const QString& file);
  // The skin's Flash background by its name in the skin: the file it plays from.
  QString SkinFlashBackground(const QString& skin, const QString& name);
  void LoadBkgndHTMFile(const QString& file);
  void ShowWebBackground();
  // The idle page's links: a local media file opens, "zuv:" plays, pages are followed.
  void BkgndBeforeNavigate(class TMyWebBrowser* sender, const QString& URL, bool& Cancel);
  // Window services: pan and scan by its menu's Tag, the web-address history.
  void PanScanProcess(int Tag);
  void ProcessAutoPanScan();
  void AddURLHistroy(const QString& URL);
  // The recent-file and recent-subtitle lists.
  void HistroyOpenMenuClick(TMenuItem* Sender);
  void HistoryCaptionMenuClick(TMenuItem* Sender);
  void LastCaptionMenuClick(TMenuItem* Sender);
  // The command road: the dispatcher, the command message and the menu operations.
  void ProcessSkinButtionMsg(int Param, std::intptr_t Param2, TControl* Ctrl);
  void SkinButtonClick(TControl* Sender);
  void ControlBox_PanelChangeCmd(TSkinPanel* panel);
  void PopupMenuProc(TMenuItem* Item, TControl* Ctrl);
  void PopupMenuFunc(TMenuItem* Item, int Tag);
  void QuickMenuProc(TControl* Ctrl);
  // The quick menu refilled from the main menu, the window menu's states and commands.
  void QuickMenuPopup();
  void SystemMenuPopup();
  void WindowMenuClick(TMenuItem* Sender);
  void OnAlphaSelect(TMenuItem* Sender);
  // Posts a dispatcher command as a button without a control would.
  void PostSkinCommand(int id) override;
  // WM_COMMAND of outside remote-control tools; other ids do nothing.
  void WinampCommand(WPARAM wParam);
  // The video transform asks for a pause and the windows' stay-on-top state again.
  void PauseAndRaiseRequest();
  // A skin web page's link: "zuv:" and a media name plays it, from the skin's own or local pages.
  void SkinBrowserBeforeNavigate(class TMyWebBrowser* sender, const QString& URL, bool& Cancel);
  // The side web panel: set up at the width its page asks, toggled (Sender nil: by the program).
  void WingsInit(int W);
  void WingsInit2(int W);
  void WingsBtnClick(void* Sender);
  // The skin's side-panel buttons show while the panel is set up and closed.
  void UpdateWingsButtons();
  TWinControl* WingsPanelControl();
  TMyWebBrowser* FWingsHTM = nullptr;
  int FWingsWidth = 0, FWingsMainFormCWidth = 0;
  bool FWingsInitialize = false, FWingsExpanded = false, FWingsFirstShow = false, WingsAutoHide = false;
  bool FWingsMainFormisClose = false;
  // Small commands and the line-21 captions of the caption renderer (message 0x1850).
  void MsgShowMenuClick(TMenuItem* Sender);
  // The web-search window (menu) and bar (command), placed over this window.
  void WebSearchMenuClick(TMenuItem* Sender);
  // The pan & scan preset editor; the file information window (closed when it shows).
  void N31Click(TMenuItem* Sender);
  void ESSFileMagMenuClick(TMenuItem* Sender);
  void PPS1Click(TMenuItem* Sender);
  void ConfigMenuClick(TMenuItem* Sender);
  void CloseConfigForm();
  void StopStreamRecording();
  void FileInfoMenuClick(TMenuItem* Sender);
  void ShowFileInfo(int Tag);
  void ToggleWebSearchBar();
  void WebSearchPanelTopLeft();
  void ReskinWebSearchWindows();
  void ReskinOtherWindows(bool nudge);
  // The seek bar's preview: sized for the new medium, then filled for the position under the
  // pointer when its delay ends.
  void PrepareSliderThumbnail();
  void ShowSliderThumbnail();
  void RoleSwitchClick(TMenuItem* Sender);
  void WidiMenuClick(TMenuItem* Sender);
  LRESULT ClosedCaptionMessage(WPARAM wParam, LPARAM lParam);
  // File, help and visualisation items.
  static QString VerifyLastFile(const QString& fileName);
  void RelayPlayClick(TMenuItem* Sender);
  // The playlist becomes this one file (with its folder's files by "OpenWithFileMode") and it opens.
  void OpenAsNewPlaylist(const QString& name, std::int64_t start);
  void ReOpenMenuClick(TMenuItem* Sender);
  void HelpMenuClick(TMenuItem* Sender);
  void AboutMenuClick(TMenuItem* Sender);
  void VisualizationMenuClick(TMenuItem* Sender);
  void BuildVisualisationMenu(TMenuItem* vis);
  void VisualPluginSelectClick(TMenuItem* Sender);
  void AutoVisSelectClick(TMenuItem* Sender);
  void VisualTextToggleClick(TMenuItem* Sender);
  void StartAudioVisualization();
  int ScrollTextEffect(const QString& Text, int YY);
  // Saving the current subtitle (the subtitle menu's Tags 700 to 704).
  void SubtitleSaveCommand(int tag);
  void SaveSubtitleSynced(const QString& FileName);
  void SaveSubtitleAs();
  void WriteSamiFile(const QString& FileName);
  void SaveRebuiltSubtitleAs();
  void ShowSavedSubtitleMessage(const QString& FileName);
  void ShowSaveFailure(const QString& FileName);
  // Opening folders, video CDs and shortcuts.
  void FolderOpenMenuClick(TMenuItem* Sender);
  void ExternalAudioMenuClick(TMenuItem* Sender);
  void WinampMenuClick(TMenuItem* Sender);
  // The short playback information as an on-screen message, or read aloud.
  QString SimplePlayInfoText();
  void SimplePlayInfoMenuClick(TMenuItem* Sender);
  void SimplePlayInfoTTSMenuClick(TMenuItem* Sender);
  // Sound files joined to the playing medium (opened again with them), the first one chosen.
  void AttachExternalAudio(const QStringList& sounds);
  void ChooseAttachedAudio(const QString& wanted);
  void VCDOpenMenuClick(TMenuItem* Sender);
  void DVDDeviceMenuClick(TMenuItem* Sender);
  void DVDFileMenuClick(TMenuItem* Sender);
  // The window's steps of the session's disc opens.
  void DvdNotFound() override;
  void DvdStarted(bool running) override;
  void ListMainMovie(const QString& clip) override;
  // The navigator's events: its domain, title, chapter and title time.
  void DvdAspectChanged(int aspectX, int aspectY);
  void DirectGoMenuClick(TMenuItem* Sender);
  void DirectGoFolderMenuClick(TMenuItem* Sender);
  void DirectGoFolderOpenClick(TMenuItem* Sender);
  void PlayListMenuProc(TMenuItem* Sender);
  // The playlist becomes the folder's media (with its subfolders), or only the file only names.
  void ReplacePlaylistByFolder(const QString& folder, bool subfolders, const QString& only);
  // DVD and TV commands.
  void DVDMenuClick(TMenuItem* Sender);
  void ToggleLine21Captions(TMenuItem* Sender);
  void WDMClosedCaptionMenuClick(TMenuItem* Sender);
  void DVDScanStep(bool Faster);
  void DVDPlayAtLevel(int level);
  void DVDSubPictureMenuClick(TMenuItem* Sender);
  // Tries every channel of the tuner behind the scan window, then hands the ones with a signal to
  // done (none when cancelled before the first).
  void ScanAutoTune(IAMTuner* tuner, std::function<void(std::vector<int>)> done);
  void ShowTunerChannel();
  // Capture devices and TV.
  void WDMOpenMenuClick(TMenuItem* Sender);
  // The window's steps of a capture medium's run (the session's).
  QStringList ChannelList(int kind) const override;
  void CaptureRunning() override;
  void CaptureMenus(bool tuner) override;
  void CaptureShown() override { UpdateSkinControlStates(); }
  // The play-control menu's file steps lend their keys to the medium's own steps and are disabled.
  void BorrowFileStepKeys(const char* Previous, const char* Next);
  void WDMChannelClick(TMenuItem* Sender);
  void WDMChannelDirectMenuClick(TMenuItem* Sender);
  void WDMInputMenuClick(bool Cable);
  void WDMInfoClick(TMenuItem* Sender);
  void WDMChannelDigit(int digit);
  void WDMChannelEnter();
  void N153Click(TMenuItem* Sender);
  void WDMTunerMagMenuClick(TMenuItem* Sender);
  void FillWDMChannelList();
  void MainMenuPopup(TPopupMenu* Sender);
  void UpdateSkinControlStates();
  void TopMenuProcess(int index);
  void BtmMenuProcess(int index, TVideoTransform* Trans);
  LRESULT CommandMessage(WPARAM wParam, LPARAM lParam, bool fromOtherProcess);
  TMenuItem* MenuItem(const QString& name) const;
  // Runs a menu item's handler by name; those of later windows are recorded.
  void OnMenuCommand(const QString& handler, TMenuItem* item);
  // Playback, seek and repeat commands.
  void PlayMenuClick(TMenuItem* Sender);
  void PlayInfoMenuClick(TMenuItem* Sender);
  // Records that subfile was used with the current medium ("LastCaptionKey", at most 30).
  void UpdateSubFileInfo(const QString& subfile);
  // The heartbeat's information step: the transform's information picture or the window's own.
  void InformationDisplayStep();
  void TimedVisualisationStep();
  void AlblumSelectClick(TMenuItem* Sender);
  void SetPlaySpeed(int Delta);
  void SaveSkipSettings();
  void SetRepeatMode(int mode, std::int64_t pp);
  // On-screen messages.
  void PausedVideoInvalidate();
  void PausedVideoInvalidate2();
  int MessageFontSizeFor(int panelWidth, int widest100) const;
  // Pixel shaders and the resizer.
  QString ApplyShader(int index, const QString& src, const QString& dst) override { return FSession.ApplyShader(index, src, dst); }
  QString& CurrentPixelShader() override { return FCurrentPixelShader; }
  QString& CombinePixelShader() override { return FCombinePixelShader; }
  // The chosen shader file or the combination from the "Shader" folder; with the flag the stereo
  // output settings go to the presenter afterwards.
  void LoadPixelShader(const QString& Name, bool AIsApplyS3DShader) override;
  // "픽셀 세이더 조합 편집...": the combination dialog.
  void N15Click(TMenuItem* Sender);
  void PixelShaderItemClick(TMenuItem* Sender);
  void Screen3DViewMenuClick(TMenuItem* Sender);
  void VMR92D3DOnly1Click(TMenuItem* Sender);
  void PS20BicubicA1001Click(TMenuItem* Sender);
  // Window commands: full screen (MaxWindow) and back, the video area, stay-on-top.
  void RestoreWindow(bool Fast);
  void MaxWindow(bool Persist);
  bool GetVideoArea(int& X, int& Y, int& Width, int& Height);
  bool IsFullScreen() const { return FIsFullScreen; }
  void CenterOnMonitor();
  void TopMostProcess();
  bool IsNeedTopMost() const;
  // The window's top-left inside its monitor's work area and its right edge left of the area's.
  bool IsMainFormInWorkArea() const;
  // Video fitting: into a maximised or full-screen window, the monitor aspect correction, the
  // edge offsets in percent, the aspect snapped to a video and the window sized to the video.
  void PersistScreenMax(bool IsPersist);
  void FitVideoToArea(bool IsPersist, int AreaWidth, int AreaHeight);
  void AdjustToMonitorAspect(int& Width, int& Height, bool Shrink);
  void ScreenSizeCtrl(int Dx, int Dy, int Dw, int Dh, bool isabs);
  void ReCalPersistRatio(int w, int h, bool change_size);
  void ReAlignVideoSize();
  // The session's reload, and the window's steps of it.
  void ReLoadMovie(bool FastMode);
  void FastReloaded() override;
  void ShowIdlePicture() override { StartIdleVideo(true, RestoreNormal, false); }
  void ReloadEnds() override;
  void StartDesktopPlay();
  void StopDesktopPlay();
  // The screen menu and the video frame size radios.
  void ScreenMenuClick(TMenuItem* Sender);
  void N2X1Click(TMenuItem* Sender);
  void PanScanMenuClick(TMenuItem* Sender);
  void VideoExtendClick(TMenuItem* Sender);
  // The subtitle menu and the loader of subtitle files.
  void CaptionMenuClick(TMenuItem* Sender);
  void ApplyCaptionMargin(int OldPercent);
  // The current extra subtitle model (1-based in GetSmiAnalysis), 0 for the base model.
  // The installed speech voices, filled once by whoever first needs them.
  TVoiceList FVoiceList;
  // The filters the filter menu's items stand for, by the items' Tags. Not held: a click finds
  // the filter among the graph's before it uses it, since the graph may have gone.
  std::vector<IBaseFilter*> FMenuFilters;
  // The filter of that index while the graph still holds it, else nil.
  IBaseFilter* MenuFilterInGraph(int index);
  // Filter settings: property pages, a filter's own window, the loading indicators.
  // Loaded filter libraries first, then the class table.
  HRESULT CreateFilterInstance(REFCLSID ClassID, REFIID InterfaceID, void** Obj);
  // The class table's filter (the graph helpers' way).
  ComPtr<IBaseFilter> CreateFilterInstance(REFCLSID clsid) { return ::CreateFilterInstance(clsid); }
  void ShowFilterDialog(QWidget* Parent, IBaseFilter* BaseFilter);
  void FilterInfoClick(TMenuItem* Sender);
  void ShowLoading(bool Enable) override;
  void ShowLoading2(bool Enable);
  void LoadingPanelResize();
  // True for the events of the loading and preroll panels (they still reach them).
  bool LoadingPanelsEvent(QObject* watched, QEvent* event);
  void LoadingWindowReported(HWND window);
  void CreateLoadingPanels();
  QString FLoading;
  bool FIsShowLoading = false;
  HWND FLoadingHWND = nullptr;
  QWidget* LoadingPanel = nullptr;
  class QLabel* LoadingImage = nullptr;
  class QLabel* LoadingLabel = nullptr;
  QWidget* PreRolltempPanel = nullptr;
  // The video, audio and advanced-video effect menus.
  void VideoControlClick(TMenuItem* Sender);
  void AudioControlClick(TMenuItem* Sender);
  void AdvVideoClick(TMenuItem* Sender);
  void BuildAudioStreamMenu(int CurrentRenderer);
  void AudioStreamListItemClick(TMenuItem* Sender);
  void AudioStreamSelectItemClick(TMenuItem* Sender);
  void FilterStreamItemClick(TMenuItem* Sender);
  void AudioRendererItemClick(TMenuItem* Sender);
  // The decoder behind a stream of the stream selector becomes the medium's audio decoder.
  // Keys: the shortcut handler, the key sets and the remote-control simulator.
  bool FormShortCut(TShortCut key, Qt::KeyboardModifiers modifiers);
  void ResetCustomKey();
  // The global hot keys: the option area's list, taken from the desktop while they are on; a
  // press clicks the item.
  void LoadAndApplyHotKey();
  void GlobalHotkeyPressed(int id);
  // Free when no other program holds the key: taken and given back at once under a spare id.
  static bool GlobalHotkeyFree(TShortCut key);
  QList<QPair<QString, TShortCut>> FGlobalHotkeyList;
  void KeySetSelectClick(TMenuItem* Sender);
  void MouseSimulProcess(TMenuItem* Sender);
  void RemonKeyPress(TMenuItem* Sender);
  void DoubleClickAction();
  bool FocusInWebPage() const;
  // Mouse, wheel and touch.
  void RunMouseAction(int Action);
  void RunWheelAction(int Action, bool Down);
  void ZoomWindowStep(bool Grow, bool KeepWindow);
  bool MouseWheel(int delta, Qt::KeyboardModifiers modifiers);
  int BorderHitTest(QPoint p) const;
  void UpdateBorderCursor(QWidget* sender, QPoint windowPoint);
  void MainPanelMouseDown(Qt::MouseButton button, QPoint p);
  void MainPanelMouseMove(bool real, QPoint p, Qt::KeyboardModifiers modifiers);
  void MainPanelMouseUp(Qt::MouseButton button, QPoint p);
  void MainPanelGesture(int x, int y, int distance);
  void MainTrayIconClick();
  // Every dialog of the main window shows through here: centred on it, the pointer visible,
  // the window that was active before active again afterwards.
  template <class Form>
  int FormShowModal(TModalDialog<Form>& form) {
    BeforeModal();
    int result = 2;
    try {
      result = form.ShowModalCentred();
    } catch (...) {
      AfterModal();
      throw;
    }
    AfterModal();
    return result;
  }
  void BeforeModal();
  void AfterModal();
  QPointer<QWidget> FModalReturnTo;
  // Network opens: a typed address, the FTP window, the media of web pages.
  void URLOpenMenuClick(TMenuItem* Sender);
  void FTPOpenMenuClick(TMenuItem* Sender);
  void IEOpenMenuClick(TMenuItem* Sender);
  QPointer<class TFTPOpenForm> FFTPOpenForm;
  QPointer<class TURLDragDrop> FURLDragDrop;
  // Remote controls: the threads the settings ask for, and a button event on this thread. While
  // the options window's keys page shows, RemoteKeyCapture takes the button's name instead.
  void StartRemoteControls();
  void HandleRemoteKey(const QString& button, int count);
  std::function<bool(const QString& button)> RemoteKeyCapture;
  std::unique_ptr<class TRemoteControlThread> FWinLIRC, FuICE;
  // Bookmarks: the store, the menu and its items.
  void OpenBookmarkStore();
  void SaveBookmarkStore();
  std::unique_ptr<TZuvMemIniFile> FBMIni;
  QHash<TMenuItem*, QString> FBookmarkKeys;
  bool FBMIniDirty = false;
  void OnAddBookmark(TMenuItem* Sender);
  void OpenBookmarkFile(const QString& FileName, int pp) override;
  // The playback tool windows' side.
  void PlayMenuCommand(int tag) override;
  TRepeatState RepeatState() const override;
  TPlaybackClock PlaybackClock() override;
  void PlayPause() override;
  void SeekExact(std::int64_t position) override;
  void StepFrame() override;
  TCustomIniFile* BookmarkIni() override;
  void BookmarkChanged() override;
  void AddBookmark() override { OnAddBookmark(nullptr); }
  void ShowDirectGoSettings() override;
  void ScanFolderIntoPlaylist(const QString& folder, bool subfolders, bool replace) override;
  void OpenSeamless(const QString& file) override;
  // The tool windows the playback menu opens.
  void ShowRepeatWindow();
  void ShowPlayPositionWindow();
  void ShowAutoSkipDialog();
  void ShowAVResyncDialog();
  void ShowEqualizerPresetDialog(int Tag);
  // The media closes, a countdown shows and, unless cancelled, the computer goes off.
  void ShutDownWithPrompt();
  // Asks before similar files open as one: 0 goes on, 1 opens the file alone.
  LRESULT SeamlessPrompt();
  void BookmarkEditMenuClick(TMenuItem* Sender);
  void UpdateRepeatWindow();
  void BuildBookmarkMenu();
  void AddBookmarkItems(TMenuItem* menu, const QString& file, bool navigation);
  void BookmarkItemClick(TMenuItem* Sender);
  void ChapterItemClick(TMenuItem* Sender);
  void DeleteFileBookmarksClick(TMenuItem* Sender);
  void BookmarkToolsClick(TMenuItem* Sender);
  void StepBookmarkClick(TMenuItem* Sender);
  void BuildAlbumMenu(bool ForSwitching);
  void AlbumItemClick(TMenuItem* Sender);
  // Display names: a subtitle class code ("KRCC(한국어)"), a locale id's language.
  static QString GetLanguageName(const QString& Code);
  static QString LCIDToLanguageName(int LCID);
  // The bare arrow keys leave their menu items (true) and come back (false).
  void SuspendArrowKeyShortCuts(bool Suspend);
  TMenuItem *FOldMenuLeft = nullptr, *FOldMenuRight = nullptr, *FOldMenuUp = nullptr, *FOldMenuDown = nullptr;
  void CommandItemClick(TMenuItem* Sender);
  void OptionSetItemClick(TMenuItem* Sender);
  void EqualizerPresetClick(TMenuItem* Sender);
  void SkinFolderItemClick(TMenuItem* Sender);
  void SubtitleFileItemClick(TMenuItem* Sender);
  void SelectSubtitleClass(int Index);
  void CaptionLanguageItemClick(TMenuItem* Sender);
  void SyncPanelSplitter(TSkinPanel* panel);
  void ResetPopupPanel();
  // The playlist window's side of the host: the skin, the docking, the dialogs and the menus
  // it shares with this window.
  QWidget* MainWindowWidget() override { return this; }
  // The theatre-mode browser's.
  QString PlayingFileName() override { return FSession.FCurrentMediaFile; }
  QString MediaFilterText() override { return GetAllExt(); }
  TMenuItem* MainMenu() override;
  void RebuildMenus() override;
  TMenuItem* ModeMenu(int mode) override;
  void PostMenuClick(TMenuItem* item) override;
  void ShutDown() override;
  void SetOpenDialogFileName(const QString& name) override { FOpenDialogFileName = name; }
  void PostOpenDialogFile() override;
  void ReloadSubtitle(const QString& file) override;
  void ClearDefaultAlbum() override;
  void AppendToPlayList(const QString& file) override;
  QStringList AlbumNames() override;
  void ShowAlbum(const QString& name) override;
  QVector<QPair<QString, QString>> AlbumItems() override;
  void PlayPlayListRow(int row) override;
  bool HasVideoTransform() override { return FSession.FMediaVideoTrans != nullptr; }
  void SetVideoOverlay(const TFastDIB* dib, int alpha, std::int64_t transparent) override;
  // Ctrl+J and the theatre-mode items open the browser of their Tag; a second call closes it.
  void TVOutOpenMenuClick(TMenuItem* Sender);
  void ShowFolderSearch(int MenuType, const QString& Folder, const QString& CaptionFolder);
  // A browser's menu item, run from the queue when it is still in the menu.
  void RunPostedMenuItem(TMenuItem* item);
  class TStickyWindow* MainStickyWindow() override { return StickyWindow1; }
  QString CurrentSkinName() const override { return FPublicSkinName; }
  bool LoadWindowSkinBitmap(const QString& skin, const QString& name, TFastDIB& dib) override;
  // Which window the skin loader builds for: nil the main window.
  struct TSkinTarget {
    QWidget* window = nullptr;
    TWinControl* root = nullptr;
    QString name;
  } FSkinTarget;
  // The other windows holding skinned controls, with their names, and the roots they were made below.
  QHash<QWidget*, QString> FSkinWindows;
  QHash<TWinControl*, QWidget*> FSkinRoots;
  QByteArray SkinFile(const QString& skin, const QString& name) override;
  void LocalTextEffect(const QString& text) override { LocalTextEffect(text, false, false); }
  QStringList SelectMovieFiles(const QString& initialFile) override;
  bool ClickPlayListMenuShortcut(int key, Qt::KeyboardModifiers modifiers) override;
  void RequestMenuRefresh() override;
  void PlayListCountChanged() override;
  void ToggleMainWindow() override;
  void ShowMainWindowOnListClose() override;
  void PopupSortMenu(QPoint screenPoint) override;
  void ToggleFileInfo(int row) override;
  bool WinampInfoBox(const QString& file) override;
  // Shows the playlist window (skinned at its first show), or hides it when it is shown.
  void PlayListMenuClick(TMenuItem* Sender);
  // The control box's side of the host.
  void RunMenuHandler(const QString& handler, int tag) override;
  void ClickFirstItemOf(const QString& menu) override;
  void ClickMenuItem(const QString& name) override;
  void ToggleDvdSubpicture() override { DVDSubPictureMenuClick(nullptr); }
  void ApplyColorControls(int brightness, int contrast, int saturation) override;
  QString ControlBoxLayout() const override { return FOldControlBoxSkin; }
  QString FolderDialogFolder() const override { return FBrowseFolderName; }
  void SetFolderDialogFolder(const QString& folder) override { FBrowseFolderName = folder; }
  void ControlBoxClosed() override { FOldControlBoxSkin.clear(); }
  // Creates and shows the control box, or closes it when it exists.
  void ControlBoxMenuClick(TMenuItem* Sender);
  void ShowControlBox();
  void OrderLockedPanels(int mode);
  bool LoadStaticSkin(TMainForm* owner, bool SetSize, bool coltheme, const QString& skinName, const QString& ininame, bool isclean);
  void DisableSkinAlign();
  void EnableSkinAlign();
  // Skins: where their files come from, loading a definition, its elements.
  QString SkinsFolderPath() const;
  void LoadFrameDIBs(const QString& skin);
  TMemoryStream* GetSkinStream(QString SkinName, const QString& FileName, bool NoError, bool Force);
  TMemoryStream* GetDefaultSkinStream(const QString& FileName, bool AllowIni);
  void FillSkinList();
  // The skin of that name when the skin list has it, else the built-in one.
  void LoadListedSkin(const QString& skin);
  QString GetTouchSkinName();
  bool LoadSkinBitmap(const QString& SkinName, const QString& FileName, TFastDIB& Dib);
  void LoadGeneralSkinImages(const QString& SkinName);
  // Which skin panels show for the control-bar layout and the pointer, and the window's shape.
  void CheckupSkinPanel();
  void UpdateWindowRegion();
  bool VideoShown();
  void SetFormBorderWidth(int width);
  void FormResize();
  void SelectSkinCtrlIndex(int index);
  void AdvVideoOffsetMenuClick(TMenuItem* Sender);
  // A move or size of the window by the mouse begins and ends (code: the system command).
  void EnterSizeMove(int code);
  void ExitSizeMove(int code);
  void ActivateSkinControls(bool active);
  // Every sound display of the skin on while a medium plays, off otherwise.
  void ActivateAudioVisuals(bool playing);
  // Colour themes: the parameters of a theme (Num -1 none, -2 random, -3 user-defined, 0 the
  // list entry Theme), recolouring one window's bitmaps (nil: every window) or one image.
  void LoadColorTheme(int Num, const QString& Theme);
  void ApplyColorTheme(QObject* aa);
  void ApplyColorThemeToDIB(TFastDIB& Dib);
  // Reads a picture and recolours it with the theme; a broken one leaves Dib empty (false).
  bool LoadThemedDIB(class TStream& stream, TFastDIB& Dib);
  // Notes a skin file refused as too large for the skin switch under way; nil.
  TMemoryStream* refuseSkinFile(const QString& FileName);
  // The skin switch's steps once the skin's archive is open.
  void wearSkin(const QString& skin);
  void NextColorTheme();
  void ColorThemeMenuClick(TMenuItem* Sender);
  void N330Click();
  void N331Click();
  void YUV1Click(TMenuItem* Sender);
  // A main-window skin load: its theme list, and the theme "ColorThemeName" names when asked.
  void LoadSkinColorThemes(class TCustomIniFile& skinIni, const QString& skinName, bool reselect);
  void RebuildColorThemeList();
  void MarkColorThemeMenu();
  void LoadMenuBitmapList(const QString& skin);
  void SkinSelectMenuClick(TMenuItem* Sender);
  int CurrentSkinMode() const;
  // Frees the skinned controls of one window (nil: the main window's).
  void SkinObjSync(QWidget* owner = nullptr);
  QWidget* SkinOwnerOf(TControl* control);
  // The typed sections of another window's layout, built into that window below root; and
  // their removal (a new layout, the window going).
  void LoadSkinElements(QWidget* window, TWinControl* root, const QString& windowName, TMemIniFile& ini,
                        const QString& skin) override;
  void ReleaseSkinElements(QWidget* window) override;
  void CenterSkinPanels();
  void FinishSkinWindowSize();
  // Parts of a main-window load: the skin's arrow and sizing cursors, the side-panel buttons,
  // and a docked playlist window set floating before its panel goes.
  void LoadSkinCursors(const QString& skinName);
  void AddWingsButtons(const QString& skinName);
  void UndockPlayListWindow();
  TWinControl* SkinParentOf(const QString& parentName) const;
  void LoadSkinSection(class TMemIniFile& ini, const QString& name, const QString& skin);
  void SkinControlMouseDown(TControl* control, TMouseButton button);
  void SkinSliderChange(class TSkinSlider* slider);
  // The main window's sliders under the mouse, and seeking to a bar position (tenths of a second).
  void SkinSliderMouseDown(TSkinSlider* slider, TMouseButton button);
  void SkinSliderMouseMove(TSkinSlider* slider, int x);
  void SkinSliderMouseUp(TSkinSlider* slider, TMouseButton button, int x);
  void SkinSliderMouseEnter(TSkinSlider* slider);
  void SkinSliderMouseLeave(TSkinSlider* slider);
  void SeekFromSlider(bool ShowOnly, std::int64_t Pos);
  void ShowSliderTip(TSkinSlider* slider, const QString& text, QPoint at);
  void SliderVolumeOrBalance(TSkinSlider* slider);
  void SeekAtSliderX(TSkinSlider* slider, int x);

  // The heartbeat and the labels it fills.
  void IdleTimerTimer();
  void StartHeartbeat();
  std::uint32_t Tick() const;
  QPoint CursorPos() const;
  void UpdateStatusLabels(bool Slow, bool Preview, std::int64_t Current, std::int64_t Shown, std::int64_t Total);
  // The command line and the first show.
  void FormShow();
  static void TntFormDoShow(QWidget* form);
  // Hands the windows' owner hook the common show step, for every window of ours as it first shows.
  static void InstallFormShowHook();
  bool ToastRegGet();
  // The album tabs: the playlist window's albums, the shown one selected.
  void RefreshAlbumTabs();
  // Lets the playlist window's album changes reach the tabs.
  void WireAlbumTabs();
  void AlbumTabChange(TSkinTabControl* Sender);
  void AlbumTabMouseMove(TSkinTabControl* Sender, int tab);
  QString FToastCountryCode;
  bool FToastAutoupdateShow = false, FToastAdShow = false;
  int FToastAdWidth = 0, FToastAdHeight = 0, FToastAdShowTime = 0;
  void WindowScreenOutCheck();
  void CopyLoadSkinList(const QString& skin);

  // Integration side.
  void MinToTrayProc();
  void CloseBannerWebForm() {}
  // The seek bar's preview and the timecode generator come with their own windows; these arm
  // the preview's delay and restart the generator.
  void DelaySliderThumbnail(int Left, int X, int Pos);
  // Time code from the playing position to the end, in 10-s segments; and its stop.
  void StartSmpteTimecode();
  // Without KeepMenu the output is switched off as well (FIsTimecodeGen).
  void StopSmpteTimecode(bool KeepMenu = false);
  std::unique_ptr<class TLTCPlayer> FTimecodeGen;
  std::unique_ptr<TDCWAVisualWrapper> FWAVisual;
  // The DSP plug-ins of sound and of pictures.
  TDSPPlugInList AudioPlugInList{TDSPKind::Audio}, VideoPlugInList{TDSPKind::Video};
  TVisualPluginOptionFields FVisualPluginOptions;
  bool BkgndWebScriptCall(const QString& script) override;
  void MenuClickLog(const QString& aNameTag);

  QString MakeAudioTitle(const QString& Tag, const QString& FileName, const QString& Title, const QString& Artist,
                         const QString& Album, const QString& TrNum, const QString& Track, const QString& Year,
                         const QString& Comment, const QString& Genre, int BitRate, int Channel) override;
  void ShowAudioPicture();
  // The album-art scan of a folder and its subfolders (messages 10124, 10126, 10129, 10131).
  void AlbumArt_StartThumbnailJob(const QString& folder);
  std::unique_ptr<class TAlbumArtJob> FAlbumArtJob;

  // The playlist's view of the main window.
  QString CurrentMediaFile() const override { return FSession.FCurrentMediaFile; }
  // The diagnostics windows' host.
  QStringList PlayListEntries() override;
  int SelectedPlayListEntry() override;
  QString UrlCacheFile() override { return TPlaybackSession::GetCurrentMediaInfoFileName(QString()); }
  QStringList PlaybackInfoLines() override;
  void OpenEssentialFilesManager() override { ESSFileMagMenuClick(nullptr); }
  void DiagnosticsMessage(const QString& text) override;
  bool DiagnosticsQuestion(const QString& text) override;
  HRESULT ShowPropertyPagesOf(QWidget* owner, IUnknown* filter) override;
  QStringList MediaPartFiles() const override { return FSession.MediaPartFiles(); }
  void ShowMediaTitle(const QString& title) override;
  void RepaintVideoPanel() override;
  bool ParserPlayList(int& index, QString& s, QString& OldFileName, const QString& ext) override;
  // Graph building's.
  int GetFileIndex(const QString& fileName) const override;
  QString GetListFileName(int index) const override;
  int PlayListCount() const override;
  int AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime) override;
  void SetMediaTitle(const QString& path, const QString& title) override;
  QString MediaTitle(const QString& path) const override;
  LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The consumers of the sound the audio chain plays (the session is the chain's host and hands
  // them on).
  TAudioChainHost* AudioConsumers() override { return this; }
  void VisualPluginsInit(const TDSStream& stream) override;
  bool IsAudioDSPUsing() override { return AudioPlugInList.AnyEnabled(); }
  int ModifyAudio(void* buffer, int frames, int bps, int nch, int srate) override {
    return AudioPlugInList.ModifyAudio(buffer, frames, bps, nch, srate);
  }
  void BeforeModifyVideo(PYV12Image image, int width) override {
    if (image) VideoPlugInList.ModifyPicture(image, width, image->Height);
  }
  // The skin's sound displays: how many there are, and each played block for them.
  int VisualCount() override;
  void VisualAudio(const void* p, int len, int bps, int nch, int srate, bool isFloat) override;
  bool CaptureOpen(bool* afterEffects) override;
  void CompressAudio(const void* buffer, int len, int bps, int nch, int srate, bool isFloat) override;
  // The sound capture window's: file names, the plug-ins' configuration file.
  QString CaptureFileName(const QString& ext, int kind) override;
  QString WinampIniFile() override;
  // "음성 캡처..." (200) opens the capture window, "음성 바로 캡처" (201) opens it recording.
  void CaptureProcessClick(TMenuItem* Sender);
  void ShowAudioCapture(bool record);
  // Frame capture by the menu's tag: 2 to a named file, 3 to the capture folder at once, 4 to
  // the clipboard; 22, 33, 44 the same at the size shown. False when no picture can be taken.
  bool CaptureFrame(int tag);
  void FinishFrameCapture(QImage picture);
  void ChooseCaptureFolder();
  void OpenCaptureFolder();
  int FFrameCaptureTag = 0;  // the capture waiting for its picture
  class TFFVideoCodec* FFrameCaptureCodec = nullptr;
  // A recording ends with its medium, and follows a new one when the window asks.
  void StopAudioCapture();
  void AudioCaptureHandOver();
  void VisualPluginsProcess(const void* buffer, int size) override;
  // The Winamp visualisation plug-ins.
  TDCWAVisualPluginList& VisualPlugins();
  // The window's stages of a medium's completion (the session runs it).
  void CompletionBegins() override;
  bool SoundOnlyLayout() override;
  bool MediumSkin() override;
  void FollowPicture() override;
  void FinishMediumLayout(bool shrink, bool skinRelaid) override;
  void RestoreBalance() override;
  void MediumWindowStages(IGraphBuilder* graph) override;
  void CompletionEnds(IGraphBuilder* graph) override;
  // "AdvancedPause": the session's second graph shows the paused picture in the panel.
  void StillFramePictureShown() override;
  void StillFramePictureGone() override;
  void IdlePictureLayout() override;
  void PictureRebuilt(TVideoTransform* trans) override;
  void PlaybackPaused() override;
  void PlaybackResumed() override;
  // The window's part of what the video transform asks (the session is its host and hands it on).
  TVideoTransformHost* VideoTransformPart() override { return this; }
  void VideoSize(int& width, int& height) override { width = FVideoWidth, height = FVideoHeight; }
  // Caption timing runs only with a graph. The put thread reads this flag, never the graph's
  // pointer, which this thread replaces: the teardown clears it under the subtitle lock first.
  void StartCaptionReading() { FSession.FCaptionReading = bool(FSession.FMediaGraphBuilder); }
  bool InfoSwitchesOn() override { return FPlayInfoOn || FTimeDisplayOn; }
  bool MediaInfoOSDSource(TMediaInfoOSDSource& source) override;
  IPin* SoundRendererPin() override;

  // The window's message procedure: the playback messages by number.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  HWND Handle() const { return FSession.FHandle; }
  TVideoPanel* MainPanel = nullptr;
  QTimer ReTryTimer;
  int ReTryTimerTag = 0;
  TSmiAnalysis* GetSmiAnalysis(int index, bool force) override { return FSession.GetSmiAnalysis(index, force); }
  // The subtitle windows' side of the host.
  int ExtraModelCount() override;
  void MoveSubtitleModel(int from, int to) override { FSession.MoveSubtitleModel(from, to); }
  TBCCritSec* SubLock() override;
  int SmiIndex(int output) override;
  TSmiArrayOfInt ForceCaptionIndex(int output) override { return FSession.ForceCaptionIndex(output); }
  std::atomic<int>& SamiSyncPos() override { return FSession.FSamiSyncPos; }
  int SeamlessSyncPos() override { return FSession.FSeamlessSyncPos; }
  double CurrentVideoFrameRate() override;
  std::int64_t GetMediaCurrentTime() override { return FSession.GetMediaCurrentTime(); }
  bool IsPausedMedia() const override { return FSession.IsPausedMedia(); }
  bool RepeatRunning() override { return FSession.FUseRepeat; }
  void SetRepeatCount(int count) override { FSession.FRepeatCount = count; }
  void PostTextCaption(const QString& text, std::int64_t start) override;
  void PopupMainMenu(const QString& name, QPoint at) override;
  void CaptionMenuCommand(int tag) override;
  QString LanguageName(const QString& className) override { return GetLanguageName(className); }
  bool MainWindowShortCut(QKeyEvent& event) override;
  bool ReOpenSubtitleFile(const QString& file) override { return ReOpenSubtitle(file, nullptr, 80, -1, true, true); }
  // The online search window on its board page, or on its translation page.
  void N154Click(TMenuItem* Sender);
  void CaptionSFTClick(TMenuItem* Sender);
  void ShowCaptionSearch(int page);
  // Playback start: the background search for a medium without subtitles, and what it found.
  void StartOnlineSubtitleSearch(const QString& source, bool isloadsami) override;
  void OnlineSubtitleFound(const struct TFoundSubtitle& found);
  // Commands 2, 400, 2222 and 2500: the sync, explorer, frame-rate and manual-subtitle windows.
  void SubtitleToolCommand(int tag);
  // The open explorer follows a change of the models (index: the model tab that changed, -1
  // any) or of the offsets.
  void RefreshCaptionExplorer(int index);
  // The same, posted: once for a burst of model changes.
  void RequestExplorerRefresh();
  bool FExplorerRefreshPending = false;
  void PrintExplorerSync();
  // A copy of a menu item's sub-menu popped up at a screen point.
  void PopupMenuCopy(TMenuItem* Item, QPoint at);

  // What the operations that are not built yet were asked to do, one line per call.
  QStringList ReceivedCalls;
  void RecordCall(const QString& call) { record(call); }

  // The language file named by the interface options at creation ("*0": none).
  QString FLanguageIniName;
  // What the open and folder dialogs start from.
  QString FOpenDialogFileName, FBrowseFolderName;
  QStringList FOpenFileList;
  bool FWebSearchChecked = false;
  QString FPublicSkinName;
  // The application's title (the tray and the task bar show it).
  QString FApplicationTitle = QStringLiteral("Rerudoza");

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  LRESULT DropMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void DroppedNames(const QStringList& names);
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void record(const QString& call);
  void FormActivate();
  void ReTryTimerTimer();
  void OpenFileListMessage(WPARAM wParam, LPARAM lParam);
  // The end of a medium is the session's; the window's steps of it.
  void MediaEnd() { FSession.MediaEnd(); }
  void MediumEnded() override;
  int PlayNextMode() const override { return GetPlayNextMode(); }
  int CompletionOperation() const override { return GetCompOperation(); }
  bool PlayNextEntry() override;
  void ListEnded() override;
  bool InsertNextMedium() override;
  void NextAlbum() override;
  void CloseAfterEnd(bool shutdown) override;
  // The outside engines of an open; each answers true when it took the source.
  bool OpenFlashMovie(const QString& Source) override;
  // Builder: the start's failed build, freed before the list's entry starts an open of its own.
  TOpenTask OpenHTTPPlaylist(QString Source, bool isloadsami, bool ForceSeamless, PCustomGraphBuilder& Builder);
  void FreeFlashMovie();
  void ReportStartFailure(TCustomGraphBuilder* Builder, HRESULT RenderResult, const QString& ReportName, int FileType) override;
  void EndAfterFailedOpen() override;
  void ApplyAfterOptionSet() override;
  void StartAudioIdlePicture();
  // The option set whose file-name words match the source, before it opens.
  void ApplyBeforeOptionSet(const QString& Source) override;
  // The start's option set and the program folder's Autorun.inf values.
  void SelectStartOptionSet();
  void ApplyAutorunOptions();
  // The close: what calls back stops, the medium ends, the layout and choices are stored.
  void FormClose();
  void SaveWingsState();
  void SaveCloseIdentity();
  void SaveCloseLayout(bool F, bool Z);
  void SaveCloseLists();
  // The window's end: threads stopped and waited for, the bookmarks written, plug-ins freed.
  void FormDestroy();
  // The fast reload: the transform reconnected and its output device made again.
  void ApplyOverlayColorControl();
  static LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void RunCommand(int id, std::intptr_t Param2, TControl* Ctrl);
  void RunDirectCommand(int id, std::intptr_t Param2, TControl* Ctrl);
  void PlayModeCommand(int id);
  void RebuildGeneratedLists();
  void RebuildSettingLists();
  void RebuildFilterList();
  void RebuildPlaylistEntries();
  void RebuildSubtitleLanguages();
  void ApplyMenuStates(bool full);
  void ApplyDeviceMenuStates();
  void RebuildDeviceLists();
  void RebuildCaptureLists();
  void RebuildDvdLists();
  // The generated items' handlers.
  void CrossbarRouteClick(TMenuItem* Sender);
  void TunerModeClick(TMenuItem* Sender);
  void TVInputClick(TMenuItem* Sender);
  void TVFormatClick(TMenuItem* Sender);
  void RegChannelClick(TMenuItem* Sender);
  void DVDSubPictureSelectClick(TMenuItem* Sender);
  void DVDAudioSelectClick(TMenuItem* Sender);
  void DVDAngleSelectClick(TMenuItem* Sender);
  void DVDChapterSelectClick(TMenuItem* Sender);
  void OpenCDDriveClick(TMenuItem* Sender);
  void PanScanPresetClick(TMenuItem* Sender);
  void N467Click(TMenuItem* Sender);
  void CaptionSubLangSelect(TMenuItem* Sender);
  void PlayListAlphaSelect(TMenuItem* Sender);
  void ControlBoxAlphaSelect(TMenuItem* Sender);
  void CaptionFilterSelectClick(TMenuItem* Sender);
  // The key map's shortcut for a generated item (byDefault when the map has none).
  TShortCut KeyMapShortCut(const QString& name, const QString& byDefault = QString()) const;
  void RemoveGeneratedItems(TMenuItem* menu, int keep);
  void RemoveGeneratedItem(TMenuItem* menu, int index);
  void AddShortcutFolderItems(TMenuItem* item, const QString& folder);
  TMenuItem* AddGeneratedItem(TMenuItem* menu, int index, const QString& name, const QString& caption, int tag,
                              const QString& handler);
  void VR360Cycle();
  void WingsSetUp(int W, bool external);
  void WingsLayoutPass();
  bool IsScreenWide();
  QSize WingsTargetSize();
  void WingsResizeTo(QSize target);
  TWinControl* FWingsPanel = nullptr;
  bool SwitchOption(class TOptionAreaKey& key, const char16_t* option, const std::array<QString, 2>& message);
  int RestoreOrClearMode(class TOptionAreaKey& key, const char16_t* mode, const char16_t* old, int fallback);
  void NextAudioStream();
  void WriteSpeedPreset(class TOptionAreaKey& key, int preset);
  void SetTopMostValue(int tag);
  void SetPersistMode(int mode);
  void SetMonitorCorrection(int mode);
  void RefitAfterAspectChange();
  void MiniSize();
  void MoveToPlace(int place);
  void PlaceUserPosition(int n);
  void StartSystemMoveOrSize(int code);
  void DesktopKeyMessage(WPARAM key, LPARAM data);
  // Messages that hand the window a stream's title, the program folder's media or a page's
  // play request, and the open of one file as the only item of the playlist.
  void StreamTitleMessage(WPARAM wParam);
  void PlayProgramFolder();
  void WebPlayMessage(WPARAM wParam, LPARAM lParam);
  void WebSearchAddressMessage(WPARAM wParam, LPARAM lParam);
  void OpenSubtitleDialog(int kind);
  void SetBottomMargin(class TOptionAreaKey& key, int tag);
  void NextSubtitleLanguage();
  void ConvertSubtitleFrameRate(int tag, const QString& hint, const QString& caption);
  void SkinChangeCommand();
  void PopupUserMenu(TControl* Ctrl);
  TPopupMenu* FindUserMenu(const QString& name) const;
  QPoint PopupPointBelow(TControl* Ctrl) const;
  void FrameStep(bool forward);
  void SeekStepCommand(int tag);
  void CaptionStepCommand(int tag);
  void RepeatCommand(int tag);
  QString SeekProgressText();
  int AccumulateSeekStep(int step);
  LRESULT CopyDataMessage(WPARAM wParam, LPARAM lParam);
  void HeartbeatSlowSteps(std::int64_t current, std::int64_t total);
  void UpdateTrackBars(std::int64_t current, std::int64_t total);
  void ShowOnSeekBar(TSkinSlider* slider, std::int64_t current, std::int64_t total);
  void ShowOnSeekTrackBar(TSkinSlider* bar, std::int64_t current, std::int64_t total);
  std::optional<std::int64_t> GrowingAviIndexTime() const;
  void ShowTimeLabels(bool slow, std::int64_t current, std::int64_t total);
  void ShowSoughtPosition();
  void StoreSoundLevels();
  void BufferingTitleStep();
  QString CrossbarInputText(bool video, bool asName) const;
  void RefreshAudioCodecInfo();
  // The audio decoder's input: the one found at graph completion, else our own decoder's.
  ComPtr<IPin> AudioDecoderInputPin();
  void FindSoundPin();
  void KeepDialogsOnTop();
  int FTopLevelCount = -1;
  void SeamlessSkipStep(std::int64_t current, std::int64_t total);
  void HideStillMouse();
  void UpdateStatusLabel(TControl* label, bool Slow, bool Preview, std::int64_t Current, std::int64_t Shown,
                         std::int64_t Total,
                         const std::function<QString(int, bool, bool, std::int64_t, std::int64_t)>& progress);
  int FIsFirst = 0;

  std::unique_ptr<TPlayListParser> FPlayListParser;
  // The parser of the playlist window, made when first needed (nil without the window).
  TPlayListParser* ListParser();
  // The open's own parses: the address's probe ran ahead, none starts in them.
  bool ParseProbedAhead(int& index, QString& s, QString& OldFileName, const QString& ext) override;
  bool FShownOnce = false;
  bool FActivatedOnce = false;
  bool FStateSaved = false;
  bool FIsFullScreen = false;
  int FScreenMinWidth = 0;
};

extern TMainForm* MainForm;

// A SAMI line with offset (ms) added to the Start and End of each SYNC tag; all else kept.
QString ShiftSamiSyncTimes(const QString& line, int offset);
// The picture and sound file names of a digital-cinema composition playlist (plain names).
struct TCompositionAssets {
  QString Picture, Sound;
};
TCompositionAssets ReadCompositionPlaylist(const QString& fileName);
// The mount points of optical discs, tried in order for a video CD (tests put their own).
extern std::function<QStringList()> OpticalDriveRoots;
// The drive letters the optical drives stand for, one per mounted disc.
extern std::function<QStringList()> OpticalDriveLetters;
// The side panel's reopening after a user closed it: on (1) and the delay in hours.
extern int WingsReopenPolicy, WingsReopenHours;
// True while a file or folder dialog of the main window runs.
extern bool FileDialogOpen;

// The renderer balance (hundredths of a decibel) of a position from 0 (left) to 1 (right).
LONG BalanceFromPosition(double aPos);
extern int IeEmulationStatus;
QString GetIeVersionString(const QString& Name);
// The media report names BT.2020 colour primaries.
bool IsBT2020Media(const QString& fileName);



// True during the seek of a bookmark or chapter item.
extern bool BookmarkSeeking;
// "hh:mm:ss" of whole seconds (hours may run past two digits).
QString BookmarkKey(std::int64_t seconds);
// The i-th bookmark's caption ("&1 - [00:01:30]  comment"); seconds gets the stored position.
QString BookmarkCaption(int i, const QString& key, const QString& value, int* seconds);
// "&1 - " .. "&9 - ", "&0 - ", "&A - " ...: the access key of the album menu's j-th entry.

// The open dialog's filter: every type the option groups take, each group, then all files.
QString OpenFileFilter();
