// Starting a medium: teardown of the previous one, container sniffing, the engine choice, the
// reaction to a failed start, the graph completion, the start position and the titles.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/playback/MediaState.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/MediaAnalysis.h"
#include <QLabel>
#include <QLineEdit>
#include "foundation/language/MessageTexts.h"
#include "pipeline/diagnostics/FileErrorInfo.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "playlist/PlayListForm.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

const char16_t* const kContainerNames[] = {u"Unknown", u"ASF",  u"Matroska", u"RealMedia",
                                           u"QuickTime or MP4", u"Ogg", u"AVI", u"MPEG"};

}  // namespace

TOpenTask TMainForm::StartMedia(QString ClipRange, QString Source, std::int64_t pp, bool isloadsami, bool ForceSeamless) {
  CreateSettingsStore();
  // The network loading indicator goes on every way out.
  struct TLoadingGuard {
    TMainForm* f;
    ~TLoadingGuard() { f->ShowLoading2(false); }
  } loading{this};
  const bool isUrl = Source.contains(QStringLiteral("://"));
  const QString suffix = QFileInfo(ExtractUrlFileName(Source)).suffix();
  const QString Ext = suffix.isEmpty() ? QString() : u'.' + suffix;
  FSession.KeyFrameSeekVeto = false;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      UseDirKeyFrame = key.Bool(QStringLiteral("UseDirKeyFrame"), true);
      UseAVIKeyFrame = key.Bool(QStringLiteral("UseAVIKeyFrame"), true);
      ::UseAudioCodecKind = key.Integer(QStringLiteral("UseAudioCodecKind"), ::UseAudioCodecKind);
    }
  }
  Source = NormalizeShoutcastUrl(Source).trimmed();
  // The file information window and the system report analyse this file.
  CurrentMediaInfoFile = isUrl ? TPlaybackSession::GetCurrentMediaInfoFileName(Source) : Source;
  PCustomGraphBuilder Builder;
  HRESULT RenderResult = E_FAIL;
  FSession.FAudioThumbnailDIB.reset();
  FSession.FAudioGasa.clear();

  // The report is made once, when first needed, and serves every analysis of this start.
  QStringList mediaInfo;
  bool mediaInfoRead = false;
  auto report = [&]() -> const QStringList& {
    if (!mediaInfoRead && !isUrl) MediaInfoToStrings(mediaInfo, Source);
    mediaInfoRead = true;
    return mediaInfo;
  };
  FSession.AutoRotationAtStart(report);
  const bool ownContainer = Ext.compare(QStringLiteral(".j2j"), Qt::CaseInsensitive) == 0 ||
                            Ext.compare(QStringLiteral(".vyxcf"), Qt::CaseInsensitive) == 0;
  auto closingBlock = [&] {
    MenuStateDirty = true;
    if (MainPanel) MainPanel->SetBackground(Qt::black);
    FSession.ReadFrameRateAndDecoder(report, ownContainer);
  };

  if (Ext.toUpper() == QStringLiteral(".VOD")) {
    CopyLoadSkinList(Source);
    closingBlock();
    co_return false;
  }
  if (Source.toUpper() == QStringLiteral("/DVD")) {
    OpenDVDDevice(QString());
    closingBlock();
    co_return false;
  }

  FOpenDialogFileName = Source;
  // An address's user and password are never shown.
  QString ReportName = StripUrlUserInfo(Source);
  FSession.OwnClearInterface();
  if (ActiveOpenFileThread.load()) co_return false;
  if (!(FSession.FHiddenURL && isUrl)) AddURLHistroy(Source);
  // A stream the user chose holds for the reloads of this medium only.
  if (!FReloadingMedium) FSession.FOldAudioSelect = -1;
  FSession.FCurrentMediaFile = Source;
  if (FOldSkinMode == 3 && PlayListForm) PlayListForm->MarkCompleteFile(Source, 1);
  if (IsFlashURL(Source) && OpenFlashMovie(Source)) co_return false;
  if (!CreateMediaGraph()) co_return false;
  // After the graph's own teardown, which forgets the range: the resume value is named by it.
  FSession.FClipRange = ClipRange;

  // 14. Tags, bit rate and cover.
  const TPlaybackSession::TMediumFacts facts = FSession.ReadMediumFacts(Source, AdvTitleFormat);
  const int DetailType = facts.DetailType, FileType = facts.FileType;
  const QString TagTitle = facts.TagTitle;
  // A transport stream with nothing to play is refused before a graph is tried.
  // The library reads a transport stream slowly: its report serves the rest of this start too.
  if (DetailType == 71) {
    if (FSession.IsErrorCheckFileMediaInfo(Source, 0, &mediaInfo)) co_return false;
    mediaInfoRead = true;
  }

  SetTitleLabel(StartPlay);
  FSession.FOpenAborted = false;
  FSession.FMediaAllocator.reset();
  FSession.FMediaEVRControl.reset();
  HRESULT EngineResult = E_FAIL;
  SaveAudioInfo(false);
  TOpenTask engines = FSession.OpenWithEngines(Source, FileType, DetailType, ForceSeamless, Builder, RenderResult, EngineResult);
  co_await engines;
  const auto failing = [&] { return FAILED(EngineResult) && !FSession.FOpenAborted; };
  if (failing() && Source.toLower().contains(QStringLiteral("http://")) &&
      !Source.contains(QStringLiteral("youtube.com/watch?"), Qt::CaseInsensitive)) {
    bool started = false;
    try {
      TOpenTask list = OpenHTTPPlaylist(Source, isloadsami, ForceSeamless, Builder);
      started = co_await list;
      if (started) EngineResult = S_OK;
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    // The list's first entry was started by an open of its own.
    if (started) co_return false;
  }
  ShowLoading(false);

  if (Builder) {
    if (FAILED(EngineResult) || RenderResult > 0) {
      // An open the user stopped is not reported, and nothing else is tried.
      // A replaced failed build counts as one without dead ends, as its fresh graph has none.
      const bool moveOn = (Builder->GetDeadEndCount() == 0 || FSession.FFailedBuildReplaced) && AutoPlayNextFile &&
                          (!UseAutoPlayAudio || (FOldSkinMode == 3 && MinMainHeight));
      if (!FSession.FOpenAborted && moveOn) {
        // The builder holds interfaces of the graph's filters: they go with the graph.
        Builder.reset();
        FSession.OwnClearInterface();
        OwnStartIdleVideo(true, RestoreNormal, false);
        if (PlayListForm) PlayListForm->MarkCompleteFile(PlayListForm->FNowPlayingFile, 1);
        SetTitleLabel(PlayFailNextMsg);
        ReTryTimer.start();
      } else if (!FSession.FOpenAborted && !AutoPlayNextFile && RenderResult != VFW_S_PARTIAL_RENDER) {
        if (FSession.FHiddenURL && ReportName.contains(QStringLiteral("://"))) ReportName = QStringLiteral("Unknown");
        ReportStartFailure(Builder.get(), RenderResult, ReportName, FileType);
        if (FAILED(EngineResult)) EndAfterFailedOpen(FSession.FCurrentMediaFile);
      }
      if (FAILED(EngineResult)) {
        Builder.reset();
        FSession.OwnClearInterface();
        OwnStartIdleVideo(true, RestoreNormal, false);
        co_return false;
      }
    }
    Builder.reset();
  }
  if (FAILED(EngineResult)) co_return false;

  GetVideoResolution(FSession.GetZuvVideoCodec(), nullptr, nullptr);
  // 29. The subtitles that belong to the medium.
  if (!Source.contains(QStringLiteral("youtube.com/"))) {
    try {
      FSession.OpenSubtitleByFileName(Source, isloadsami, FileType, 0);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  // 30.5 The online search for a medium without subtitles, when the user switched it on.
  StartOnlineSubtitleSearch(Source, isloadsami);
  // 30.6 Lyrics from the tags when no subtitle came.
  try {
    FSession.ShowLyricsAsSubtitle();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  try {
    FSession.MediaOpening = false;
    FSession.CompleteStartedGraph();
    pp = FSession.StartPosition(pp, FSaveFilePosition && (FOldSkinMode != 3 || FSaveFilePositionWithAudio), FOldSkinMode == 3);
    // A clip's positions count from its start, which is only known once the open has the range.
    FSession.FClipStartPos = 0;
    if (pp > 0 && ClipRange.isEmpty()) SeekPos(pp, true, -1);
    else if (pp > 0) FSession.FClipStartPos = pp;
    if ((UseAVIKeyFrame || UseDirKeyFrame) && !ActiveOpenFileThread.load()) FSession.LoadKeyFrames(FSession.FCurrentMediaFile);

    StartCaptionReading();
    QString Title = FSession.StartTitle(ClipRange, TagTitle);
    if (OnlineVideoResolved) Title = OnlineVideoTitle;
    if (TTSUsingTitle) PlayTTSSound(3, Title);
    Title = GetPrefixTitle() + Title;
    FOldSkinTitle.clear();
    FApplicationTitle = Title + QStringLiteral(" - ") + QStringLiteral("Rerudoza");
    setWindowTitle(FApplicationTitle);
    SetTitleLabel(Title);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  // Full screen keeps its fitted picture; a random colour theme changes with every medium.
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  if (ColorThemeName == QStringLiteral("__RandomColorTheme__")) {
    LoadColorTheme(-2, QString());
    ApplyColorTheme(nullptr);
  }
  // 34. The cover in the audio skin.
  ShowAudioPicture();
  // 32. The start message: the title along the bottom of the picture for a moment.
  if (TVideoTransform* trans = FSession.GetVideoTrans();
      trans && ShowStartMsg && VisibleMessage && !(FSession.FHiddenURL && trans->FTitle.contains(QStringLiteral("://")))) {
    const int height = trans->EffectTextOut(0, 0, COLORREF(ControlMsgColor), trans->FTitle, true);
    trans->EffectTextOut(0, trans->FOutHeight - height, COLORREF(ControlMsgColor), trans->FTitle, false);
  }
  // 38. Stereo-3D detection on three frames, when switched on (not for a progressive download).
  if (FStartDetect3D) FSession.DetectStereoAtStart();
  // The seek bar's preview for this medium.
  PrepareSliderThumbnail();
  if (MainPanel) MainPanel->update();
  closingBlock();
  co_return true;
}

void TMainForm::ReportStartFailure(TCustomGraphBuilder* Builder, HRESULT RenderResult, const QString& ReportName,
                                   int FileType) {
  if (QFileInfo(ReportName).isFile()) {
    TGraphResultForm form(this);
    form.Label1->setText(ReportName + QStringLiteral("\r\r") + GetDShowErrorText(RenderResult) + u'\r' +
                         QString::asprintf("Error Num:%x", unsigned(RenderResult)));
    BeforeModal();
    form.ReportGraphBuilder(Builder, ReportName);
    AfterModal();
    return;
  }
  TErrorInfoForm form(this);
  form.Edit1->setText(ReportName.left(255));
  form.Edit2->setText(QString::fromUtf16(kContainerNames[FileType >= 0 && FileType <= 7 ? FileType : 0]));
  form.Label8->setText(ErrorMessage2);
  BeforeModal();
  form.ShowReport();
  AfterModal();
}
