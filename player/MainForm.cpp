#include "player/ui/window/ZuvHintWindow.h"
#include "player/MainForm.h"
#include "subtitles/online/CaptionFindThread.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "options/pages/SpeechVoiceList.h"
#include "controls/StickyWindow.h"
#include "playlist/window/ControlBoxForm.h"
#include "playlist/window/DirectGoForm.h"
#include "playlist/window/URLInputForm.h"
#include "player/ui/playback/RemoteControlThread.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/PlayerOptions.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/ScopedRestore.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/vcl/OwnedWindows.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/vcl/WidgetWindow.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "video/presenters/BaseAllocator.h"
#include "codecs/link/VideoOptions.h"
#include "video/presenters/EVRControl.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/OpenFileThread.h"
#include "player/ui/playback/PlayListParser.h"
#include "player/ui/commands/CommandRecords.h"
#include "player/ui/menus/MainMenuTree.h"
#include <QContextMenuEvent>
#include "playlist/PlayListForm.h"
#include "playlist/albumart/AlbumArtJob.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "playlist/albumart/SnapshotThread.h"
#include "audio/timecode/LtcPlayer.h"
#include "audio/idlevideo/IdleVideoHost.h"
#include "foundation/startup/Application.h"
#include "player/ui/playback/MainWindowHelpers.h"
#include "audio/visual/VisualizerManager.h"
#include "audio/visual/WinampVisPlugins.h"
#include "sources/winamp/WinampPlugins.h"
#include "subtitles/SmiAnalysis.h"

Q_LOGGING_CATEGORY(lcMainForm, "rerudoza.mainform")

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  resize(640, 360);
  ToolDialogHost = this;
  SubtitleWindowHost = this;
  DiagnosticsHost = this;
  DetectTouchInput();
  FSession.FHandle = CreateMessageWindow(&TMainForm::MainWndProc, reinterpret_cast<LONG_PTR>(this));
  // Another program's numbers are no addresses here: queries that read or write a record are
  // refused before they are queued.
  SetForeignMessageFilter(FSession.FHandle, [](UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MsgAlbumArtFileDone || msg == MsgAlbumArtScanDone || msg == MsgAlbumArtProgress || msg == MsgAlbumArtMovieUpdated)
      return false;  // their records live in this process only
    return msg != 0x8C2 || !IsPointerCommandQuery(wParam, lParam);
  });
  // The album movie has no runtime here: its calls are only logged.
  LoadAlbumArtSettings();
  FAlbumArtJob = std::make_unique<TAlbumArtJob>(FSession.FHandle, [](const QString& call) { qCInfo(lcMainForm) << "album movie:" << call; });
  // The client is a control of its own: skin panels dock in it around the video host, which
  // holds the video panel.
  FSkinRoot = std::make_unique<TWinControl>();
  FSkinRoot->SetHostWidget(this);
  FSkinRoot->SetBounds(0, 0, width(), height());
  FVideoHost = new TWinControl(FSkinRoot.get());
  FVideoHost->SetParent(FSkinRoot.get());
  FVideoHost->SetAlign(alClient);
  MainPanel = new TVideoPanel(FVideoHost->Handle(), FSession.FHandle);
  auto* videoLayout = new QVBoxLayout(FVideoHost->Handle());
  videoLayout->setContentsMargins(0, 0, 0, 0);
  videoLayout->addWidget(MainPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSkinRoot->Handle());
  CreateLoadingPanels();
  // The seek bar's preview panel waits hidden above the bars; the pause after a seek from the
  // bar only has to end.
  SliderThumbnailPanel = new QWidget(this);
  SliderThumbnailPanel->setObjectName(QStringLiteral("SliderThumbnailPanel"));
  SliderThumbnailPanel->resize(160, 90);
  SliderThumbnailPanel->hide();
  ThumbDelayTimer.setSingleShot(true);
  QObject::connect(&ThumbDelayTimer, &QTimer::timeout, [this] { ShowSliderThumbnail(); });
  tmSlidebarMouseMoveEnable.setSingleShot(true);
  tmSlidebarMouseMoveEnable.setInterval(200);
  StickyWindow1 = new TStickyWindow(this);
  StickyWindow1->IsDocker = true;
  TURLInputForm::AddURLHistroy = [this](const QString& url) { AddURLHistroy(url); };
  TDirectGoForm::SelectFiles = [this] { return SelectMovieFiles(QString()); };
  FSession.FMainTitle = QStringLiteral("Rerudoza");
  FSession.FSkinTitle = FSession.FMainTitle;
  FSession.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&FSession.FSubLock);
  SetShownSubtitleModel([this] { return GetSmiAnalysis(-1, false); });
  FSession.FPutCaptionDefLang = CaptionDefLang2;
  FMenus = std::make_unique<TMainMenuTree>([this](const QString& handler, TMenuItem* item) { OnMenuCommand(handler, item); });
  FMenus->MainMenu.OnPopup = [this] { MainMenuPopup(&FMenus->MainMenu); };
  FMenus->QuickMenu.OnPopup = [this] { QuickMenuPopup(); };
  FMenus->SystemMenu.OnPopup = [this] { SystemMenuPopup(); };
  FTntPopupList = CreateMainPopupList(this);
  SetHintWindowClass([] { return std::make_unique<TZuvHintWindow>(); });
  ReTryTimer.setInterval(2000);
  ReTryTimer.setSingleShot(false);
  QObject::connect(&ReTryTimer, &QTimer::timeout, [this] { ReTryTimerTimer(); });
  if (!SettingsStore) CreateSettingsStore();
  SelectStartOptionSet();
  ApplyAutorunOptions();
  FIsFirstTimeSWFLogoSkip = !ProgramParams().isEmpty();
  TPlaybackSession::AutoRotation_RollBack();
  OpenBookmarkStore();
  BindMainFormOptionFields(this);
  FWAVisual = std::make_unique<TDCWAVisualWrapper>();
  BindVisualPluginOptionFields(&FVisualPluginOptions);
  FLanguageIniName = LoadInterfaceOptions();
  InitLanguage();
  ResetBkgndImg();
  if (LogoRandomSelect && !FBkgndFileList.isEmpty())
    FBkgndImgName = FBkgndFileList[int(QRandomGenerator::global()->bounded(FBkgndFileList.size()))];
  if (!FBkgndImgName.isEmpty() && QFileInfo::exists(FBkgndImgName)) LoadCustomBkgnd(FBkgndImgName);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // No system frame: the skin draws the window, the mouse moves and sizes it.
  setWindowFlag(Qt::FramelessWindowHint);
  // The program's other windows stay above this one and open beside it, with the common show step.
  SetWindowsOwner(this);
  InstallFormShowHook();
  MainPanel->setMouseTracking(true);
  // Gestures come from a digitiser that takes several points.
  if (MultiTouchDigitizer) MainPanel->setAttribute(Qt::WA_AcceptTouchEvents);
  MainPanel->installEventFilter(this);
  FTGTimer.setSingleShot(true);
  QObject::connect(&FTGTimer, &QTimer::timeout, [this] { FTGOldX = FTGOldY = FTGOldZoom = 0; });
  FSession.SetView(this);
  SetGraphWindow(&FSession);
  SetAudioChainHost(&FSession);
  SetVideoTransformHost(&FSession);
  FIdleVideoHost = MakeIdleVideoHost();
  qApp->installEventFilter(CreateHintPlacement(this));
  SetIdleVideoHost(FIdleVideoHost.get());
  // The video panel, or a widget standing for a window (the enhanced renderer's panel).
  SetVideoOwnerResolver([](OAHWND owner) {
    if (QWidget* panel = VideoPanelOf(owner)) return panel;
    return WindowWidget(HWND(owner));
  });
  // Input plug-ins answer to this window.
  WinampHostWindow = FSession.FHandle;
  AudioPlugInList.SetParentWindow(FSession.FHandle);
  VideoPlugInList.SetParentWindow(FSession.FHandle);
  // The decoder and the transform post their notices (aspect, pause picture taken) here.
  VideoCodecMainWindow = FSession.FHandle;
  LoadWinampInPlugins(WinampInPlugInPath);
}

TMainForm::~TMainForm() {
  if (ToolDialogHost == this) ToolDialogHost = nullptr;
  if (VideoCodecMainWindow.load() == FSession.FHandle) VideoCodecMainWindow = 0;
  if (SubtitleWindowHost == this) SubtitleWindowHost = nullptr;
  if (DiagnosticsHost == this) DiagnosticsHost = nullptr;
  StopCaptionFindThreads();
  FreePointerList(FSession.FMPLSPlayList);
  FTntPopupList.reset();
  SetHintWindowClass({});
  FTimecodeGen.reset();
  SaveAlbumArtSettings();
  FAlbumArtJob.reset();
  SetShownSubtitleModel(nullptr);
  // The control box answers to this window: it goes first.
  delete ControlBoxForm;
  // An open still waiting for its build goes with the window (a close waits for the open, so
  // only a window deleted outright meets one): its thread is stopped and its steps never go on.
  if (FSession.OpenWaits()) {
    qCWarning(lcMainForm) << "the window goes while an open waits for its build";
    if (auto thread = CurrentOpenFileThread()) thread->Abort();
  }
  FSession.AbandonOpens();
  // A window that was never closed still ends its medium.
  ClearInterface();
  // The Flash background lies in the panel that goes.
  FreeFlashBackground();
  FormDestroy();
  SetVideoOwnerResolver(nullptr);
  SetIdleVideoHost(nullptr);
  SetVideoTransformHost(nullptr);
  SetAudioChainHost(nullptr);
  SetGraphWindow(nullptr);
  FSession.SetView(nullptr);
  BindMainFormOptionFields(nullptr);
  BindVisualPluginOptionFields(nullptr);
  FWAVisual.reset();  // after the audio chain lost its host
  if (PlayListForm && PlayListForm->Host() == this) PlayListForm->SetHost(nullptr);
  SkinObjSync();
  delete MainPanel;
  MainPanel = nullptr;
  FSkinRoot.reset();
  if (FSession.FHandle) {
    SetForeignMessageFilter(FSession.FHandle, nullptr);
    DestroyWindow(FSession.FHandle);
  }
  if (MainForm == this) MainForm = nullptr;
}

TDCWAVisualPluginList& TMainForm::VisualPlugins() { return FWAVisual->Plugins(); }
void TMainForm::VisualPluginsInit(const TDSStream& stream) { FWAVisual->Plugins().Init(stream); }
void TMainForm::VisualPluginsProcess(const void* buffer, int size) { FWAVisual->Plugins().Process(buffer, size); }

LRESULT TMainForm::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TMainForm*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, msg, wParam, lParam);
  return self->WindowProc(msg, wParam, lParam);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WindowScreenOutCheck();
  if (FShownOnce) return;
  FShownOnce = true;
  LoadPlayerOptions(false);
  FStoredSoundLevels = {VolumeLevel, FOldVolume, FAudioBalance};
  LoadSubtitleOptions();
  FormShow();
  StartRemoteControls();
  FSession.StartCaptionTiming();
  // The first activation reads the command line; it waits for the show to finish.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TMainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) FormActivate();
    ActivateSkinControls(isActiveWindow());
    AppMessage(isActiveWindow() ? 0xB000 : 0xB001, 0, 0);
  }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
  MainPanelResize();
  if (OverlayCaptionWindowShown) RedrawCaptionPanel();
}

// Only the border around the client shows the window itself.
void TMainForm::paintEvent(QPaintEvent* event) {
  QPainter dc(this);
  dc.fillRect(event->rect(), QColor(0, 0, 0));
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The caption overlay follows the video panel.
  if (OverlayCaptionWindowShown) RedrawCaptionPanel();
  // Until the window has come to lie in a work area, every move lays its controls out again
  // (a maximised or full-screen window is left its size).
  if (!FIsPosInDeskTop && !isMaximized() && !isFullScreen() && !FIsFullScreen) {
    NudgeControlSize(this);
    FIsPosInDeskTop = IsMainFormInWorkArea();
  }
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
  if (!MenuLoopActive) FMenus->MainMenu.Popup(event->globalPos());
}

void TMainForm::record(const QString& call) {
  // A long session keeps the recent calls only.
  if (ReceivedCalls.size() >= 4096) ReceivedCalls.remove(0, 2048);
  ReceivedCalls << call;
  qCInfo(lcMainForm).noquote() << call;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (MediaBusy()) {
    // An open is under way: the window closes when it is over. While its build runs the user
    // is asked first; "No" keeps the window and the open.
    event->ignore();
    if (!FSession.FGate.CloseAfter && FSession.ConfirmAbortOpen()) {
      // The open goes on while the user is asked: when it ended meanwhile, the window goes now.
      if (MediaBusy()) FSession.FGate.CloseAfter = true;
      else QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
    return;
  }
  // The state goes into the settings once, however the close came.
  if (!FStateSaved) {
    FStateSaved = true;
    FormClose();
  }
  SaveBookmarkStore();
  // The main window's close ends the program, also when it was never shown.
  event->accept();
  QCoreApplication::quit();
}

TPlayListParser* TMainForm::ListParser() {
  if (!PlayListForm) return nullptr;
  if (!FPlayListParser) {
    FPlayListParser = std::make_unique<TPlayListParser>(PlayListForm);
    // A parse outside an open goes on from the window's loop when its address has answered.
    FPlayListParser->Post = [this](std::function<void()> rest) {
      QMetaObject::invokeMethod(this, std::move(rest), Qt::QueuedConnection);
    };
  }
  return FPlayListParser.get();
}

bool TMainForm::ParseProbedAhead(int& index, QString& s, QString& OldFileName, const QString& ext) {
  if (!ListParser()) return false;
  TRestore<bool> aheadOnly(FPlayListParser->AheadOnly, true);
  return ParserPlayList(index, s, OldFileName, ext);
}

bool TMainForm::ParserPlayList(int& index, QString& s, QString& OldFileName, const QString& ext) {
  if (!PlayListForm) return false;
  const bool result = ListParser()->ParserPlayList(index, s, OldFileName, ext);
  // What the probe learnt reaches the window's stream flags once it has ended.
  if (const TPlayListParser::TLastProbe& probe = FPlayListParser->LastProbe; probe.Ran) {
    const TUrlProbeFlags& f = probe.Flags;
    FSession.FISHTTPMedia = f.ISHTTPMedia;
    FSession.FIsWindowMediaFile = f.IsWindowMediaFile;
    FSession.FIsMediaIcecast = f.IsMediaIcecast;
    FSession.FContentLength = f.ContentLength;
    FSession.FIsMediaAsf = f.IsMediaAsf;
    FSession.FIsMediaAVI = f.IsMediaAVI;
    FSession.FIsMediaShoucast = f.IsMediaShoucast;
    FSession.FIsOggStream = f.IsOggStream;
    FSession.FYoutubeError = f.YoutubeError;
    if (probe.Ext == u".MP4" && ext.toUpper() != u".MP4") FSession.FHiddenURL = true;
  }
  return result;
}

int TMainForm::GetFileIndex(const QString& fileName) const {
  return PlayListForm ? PlayListForm->GetFileIndex(fileName) : FSession.TGraphWindow::GetFileIndex(fileName);
}
QString TMainForm::GetListFileName(int index) const {
  return PlayListForm ? PlayListForm->GetListFileName(index) : FSession.TGraphWindow::GetListFileName(index);
}
int TMainForm::PlayListCount() const { return PlayListForm ? PlayListForm->FPlayList->GetCount() : FSession.TGraphWindow::PlayListCount(); }
int TMainForm::PlayingIndex() const { return PlayListForm ? PlayListForm->GetPlayingIndex() : -1; }
int TMainForm::AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime) {
  if (!PlayListForm) return FSession.TGraphWindow::AddFileToList(fileName, title, size, runningTime);
  return PlayListForm->AddFileToList(fileName, title, size, runningTime);
}
void TMainForm::SetMediaTitle(const QString& path, const QString& title) {
  if (PlayListForm) PlayListForm->SetMediaTitle(path, title);
  else FSession.TGraphWindow::SetMediaTitle(path, title);
}
QString TMainForm::MediaTitle(const QString& path) const {
  return PlayListForm ? PlayListForm->GetCurrentTitle(path) : FSession.TGraphWindow::MediaTitle(path);
}
LRESULT TMainForm::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::SendMessage(FSession.FHandle, msg, wParam, lParam); }

void TMainForm::AlbumArt_StartThumbnailJob(const QString& folder) {
  if (FAlbumArtJob) FAlbumArtJob->AlbumArt_StartThumbnailJob(folder);
}
