// A medium's start: the teardown of the one before, the engine that takes the source, the answer
// to a failed start, the completion of the graph, the start position, the subtitles and the title.
// The window's steps are its view's.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/PlaybackSession.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

TOpenTask TPlaybackSession::StartMedia(QString ClipRange, QString Source, std::int64_t pp, bool isloadsami,
                                       bool ForceSeamless) {
  CreateSettingsStore();
  // The network loading indicator goes on every way out.
  struct TLoadingGuard {
    TPlaybackView* view;
    ~TLoadingGuard() {
      if (view) view->StartEnds();
    }
  } loading{FView};
  const TStartFacts start = FView ? FView->StartFacts() : TStartFacts{};
  const bool isUrl = Source.contains(QStringLiteral("://"));
  const QString suffix = QFileInfo(ExtractUrlFileName(Source)).suffix();
  const QString Ext = suffix.isEmpty() ? QString() : u'.' + suffix;
  KeyFrameSeekVeto = false;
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
  CurrentMediaInfoFile = isUrl ? GetCurrentMediaInfoFileName(Source) : Source;
  PCustomGraphBuilder Builder;
  HRESULT RenderResult = E_FAIL;
  FAudioThumbnailDIB.reset();
  FAudioGasa.clear();

  // The report is made once, when first needed, and serves every analysis of this start.
  QStringList mediaInfo;
  bool mediaInfoRead = false;
  auto report = [&]() -> const QStringList& {
    if (!mediaInfoRead && !isUrl) MediaInfoToStrings(mediaInfo, Source);
    mediaInfoRead = true;
    return mediaInfo;
  };
  AutoRotationAtStart(report);
  const bool ownContainer = Ext.compare(QStringLiteral(".j2j"), Qt::CaseInsensitive) == 0 ||
                            Ext.compare(QStringLiteral(".vyxcf"), Qt::CaseInsensitive) == 0;
  auto closingBlock = [&] {
    if (FView) FView->StartClosing();
    ReadFrameRateAndDecoder(report, ownContainer);
  };

  if (Ext.toUpper() == QStringLiteral(".VOD")) {
    if (FView) FView->LoadSkinList(Source);
    closingBlock();
    co_return false;
  }
  if (Source.toUpper() == QStringLiteral("/DVD")) {
    if (FView) FView->OpenDvdDrive();
    closingBlock();
    co_return false;
  }

  if (FView) FView->StartChosen(Source);
  // An address's user and password are never shown.
  QString ReportName = StripUrlUserInfo(Source);
  OwnClearInterface();
  if (ActiveOpenFileThread.load()) co_return false;
  if (FView) FView->StartTornDown(Source, !(FHiddenURL && isUrl));
  // A stream the user chose holds for the reloads of this medium only.
  if (!FReloadingMedium) FOldAudioSelect = -1;
  FCurrentMediaFile = Source;
  if (IsFlashURL(Source) && FView && FView->OpenFlashMovie(Source)) co_return false;
  if (!CreateMediaGraph()) co_return false;
  // After the graph's own teardown, which forgets the range: the resume value is named by it.
  FClipRange = ClipRange;

  // Tags, bit rate and cover.
  const TMediumFacts facts = ReadMediumFacts(Source, AdvTitleFormat);
  const int DetailType = facts.DetailType, FileType = facts.FileType;
  // A transport stream with nothing to play is refused before a graph is tried.
  // The library reads a transport stream slowly: its report serves the rest of this start too.
  if (DetailType == 71) {
    if (IsErrorCheckFileMediaInfo(Source, 0, &mediaInfo)) co_return false;
    mediaInfoRead = true;
  }

  if (FView) FView->SetTitleLabel(StartPlay);
  FOpenAborted = false;
  FMediaAllocator.reset();
  FMediaEVRControl.reset();
  HRESULT EngineResult = E_FAIL;
  if (FView) FView->SaveLayout();
  TOpenTask engines = OpenWithEngines(Source, FileType, DetailType, ForceSeamless, Builder, RenderResult, EngineResult);
  co_await engines;
  const auto failing = [&] { return FAILED(EngineResult) && !FOpenAborted; };
  if (FView && failing() && Source.toLower().contains(QStringLiteral("http://")) &&
      !Source.contains(QStringLiteral("youtube.com/watch?"), Qt::CaseInsensitive)) {
    bool started = false;
    try {
      TOpenTask list = FView->OpenHttpPlaylist(Source, isloadsami, ForceSeamless, Builder);
      started = co_await list;
      if (started) EngineResult = S_OK;
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    // The list's first entry was started by an open of its own.
    if (started) co_return false;
  }
  if (FView) FView->ShowLoading(false);

  if (Builder) {
    if (FAILED(EngineResult) || RenderResult > 0) {
      // An open the user stopped is not reported, and nothing else is tried.
      // A replaced failed build counts as one without dead ends, as its fresh graph has none.
      const bool moveOn = (Builder->GetDeadEndCount() == 0 || FFailedBuildReplaced) && AutoPlayNextFile &&
                          (!UseAutoPlayAudio || (start.SkinMode == 3 && MinMainHeight));
      if (!FOpenAborted && moveOn) {
        // The builder holds interfaces of the graph's filters: they go with the graph.
        Builder.reset();
        OwnClearInterface();
        if (FView) FView->StartFailedMoveOn();
      } else if (!FOpenAborted && !AutoPlayNextFile && RenderResult != VFW_S_PARTIAL_RENDER && FView) {
        if (FHiddenURL && ReportName.contains(QStringLiteral("://"))) ReportName = QStringLiteral("Unknown");
        FView->ReportStartFailure(Builder.get(), RenderResult, ReportName, FileType);
        if (FAILED(EngineResult)) FView->EndAfterFailedOpen();
      }
      if (FAILED(EngineResult)) {
        Builder.reset();
        OwnClearInterface();
        if (FView) FView->IdleAfterFailedStart();
        co_return false;
      }
    }
    Builder.reset();
  }
  if (FAILED(EngineResult)) co_return false;

  if (FView) FView->TakeVideoResolution(GetZuvVideoCodec());
  // The subtitles that belong to the medium; the online search for a medium without them, when
  // the user switched it on; the lyrics of the tags when none came.
  if (!Source.contains(QStringLiteral("youtube.com/")))
    Guarded(Q_FUNC_INFO, [&] { OpenSubtitleByFileName(Source, isloadsami, FileType, 0); });
  if (FView) FView->StartOnlineSubtitleSearch(Source, isloadsami);
  Guarded(Q_FUNC_INFO, [&] { ShowLyricsAsSubtitle(); });
  QString Title;
  Guarded(Q_FUNC_INFO, [&] {
    MediaOpening = false;
    CompleteStartedGraph();
    pp = StartPosition(pp, start.KeepResume && (start.SkinMode != 3 || start.KeepResumeWithSound), start.SkinMode == 3);
    // A clip's positions count from its start, which is only known once the open has the range.
    FClipStartPos = 0;
    if (pp > 0 && ClipRange.isEmpty()) SeekPos(pp, true, -1);
    else if (pp > 0) FClipStartPos = pp;
    if ((UseAVIKeyFrame || UseDirKeyFrame) && !ActiveOpenFileThread.load()) LoadKeyFrames(FCurrentMediaFile);
    FCaptionReading = bool(FMediaGraphBuilder);
    Title = StartTitle(ClipRange, facts.TagTitle);
    if (FView) FView->MediumStarted(Title);
  });
  if (FView) FView->MediumShown();
  // The start message: the title along the bottom of the picture for a moment.
  if (TVideoTransform* trans = GetVideoTrans();
      trans && ShowStartMsg && VisibleMessage && !(FHiddenURL && trans->FTitle.contains(QStringLiteral("://")))) {
    const int height = trans->EffectTextOut(0, 0, COLORREF(ControlMsgColor), trans->FTitle, true);
    trans->EffectTextOut(0, trans->FOutHeight - height, COLORREF(ControlMsgColor), trans->FTitle, false);
  }
  // Stereo-3D detection on three frames, when switched on (not for a progressive download).
  if (start.DetectStereo) DetectStereoAtStart();
  if (FView) FView->StartShown();
  closingBlock();
  co_return true;
}
