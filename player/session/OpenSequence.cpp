// The open of a source as the user asks for it (it waits while another open or a teardown
// runs), and the open sequence that resolves a source and starts it: a missing file answered, the
// names of devices and discs sent their own way, the option set the name selects, the playlist or
// address probed ahead, a clip range of the medium that plays taken in place, the start, and the
// run with the preferred streams. The window's steps are its view's.
#include <QFileInfo>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/utils/CaughtErrors.h"
#include "foundation/utils/ScopedRestore.h"
#include "player/session/PlaybackSession.h"
#include "platform/win32/LocalFiles.h"

namespace {

QString upperExt(const QString& name) {
  const QString file = QFileInfo(name).fileName();
  const int dot = file.lastIndexOf(u'.');
  return dot < 0 ? QString() : file.mid(dot).toUpper();
}

// Everything from the first "?" off, then the upper-cased extension.
QString resolutionExt(const QString& source) {
  const int q = source.indexOf(u'?');
  return upperExt(q < 0 ? source : source.left(q));
}

// A name the missing-file test applies to: a drive or network path there, an absolute path here.
bool isLocalPath(const QString& s) {
  // "//Zuv-DVD" and its kind name devices, not files.
  return (s.size() > 2 && s.mid(1, 2) == QStringLiteral(":\\")) || s.startsWith(QStringLiteral("\\\\")) ||
         (s.startsWith(u'/') && !s.startsWith(QStringLiteral("//")));
}

}  // namespace

TOpenTask TPlaybackSession::OpenMovieSteps(QString Source, std::int64_t pp, bool isloadsami, bool ForceSeamless) {
  if (Source.isEmpty()) co_return false;
  if (MediaOpening) co_return false;
  TMediaGate::TScope busy(FGate, FHandle);
  FChangedSize = QSize(0, 0);
  CreateSettingsStore();
  FBookmarkChanged = true;
  if (FView) FView->OpenBegins();
  // No online-video resolver exists here; the source stays as given.
  QString OldFileName = Source;
  QString ext = resolutionExt(Source);
  bool result = false;

  auto closingSteps = [&] {
    if (FView) FView->OpenClosing();
    FSliderThumbnailForceFFMpeg = ext != QStringLiteral(".TP");
  };

  if (!Source.toUpper().contains(QStringLiteral(".CDA")) && isLocalPath(Source) && !PathExists(Source)) {
    const int skinMode = FView ? FView->StartFacts().SkinMode : 0;
    if (FView) FView->OpenFileMissing(Source, AutoPlayNextFile && (!UseAutoPlayAudio || skinMode == 3));
    closingSteps();
    co_return false;
  }

  {
    TRestore<bool> duplicate(CheckPlayListDuplicate, true);
    if (FView) FView->ShowLoading(true);
    struct TLoadingGuard {
      TPlaybackView* view;
      ~TLoadingGuard() {
        if (view) view->OpenEnds();
      }
    } loading{FView};

    if (Source.startsWith(QStringLiteral("//Zuv-")) && FView && FView->OpenDeviceName(Source)) co_return false;
    if (QFileInfo(Source).fileName().toUpper() == QStringLiteral("VIDEO_TS.IFO") || upperExt(Source) == QStringLiteral(".RATDVD")) {
      OpenDVDDevice(Source);
      co_return false;
    }
    // A Blu-ray folder puts its main movie's first clip into the playlist, which plays from there.
    if (OpenBDMVFolder(Source)) Source.clear();
    if (FView) FView->ApplyBeforeOptionSet(Source);

    {
      struct TOpenGuard {
        TPlaybackSession* s;
        ~TOpenGuard() {
          s->MediaOpening = false;
          s->FIsGraphBuilding = false;
          s->FIsPreventDrawScreen = false;
        }
      } guard{this};
      FIsGraphBuilding = true;
      MediaOpening = true;
      FIsPreventDrawScreen = PathExists(Source) && FMediaGraphBuilder && !FIsMinSize;
      ext = resolutionExt(Source);
      ForgetMediumKind();
      int index = -1;
      if (FView) {
        TOpenTask probe = FView->ProbeAhead(Source, OldFileName, ext);
        co_await probe;
        result = FView->ParseProbedAhead(index, Source, OldFileName, ext);
        FView->ProbedAhead(Source, result ? Source : OldFileName);
      }
      ext = resolutionExt(Source);
      const QString upper = Source.toUpper();
      const bool skipSecond = FIsMediaAsf && FIsMediaAVI && (FIsMediaShoucast || FIsMediaIcecast || FIsOggStream || !ext.isEmpty());
      if (FView && Source != OldFileName && (upper.contains(QStringLiteral("HTTP://")) || upper.contains(QStringLiteral("HTTPS://"))) &&
          !skipSecond) {
        OldFileName = Source;
        index = -1;
        TOpenTask probe = FView->ProbeAhead(Source, OldFileName, ext);
        co_await probe;
        FView->ParseProbedAhead(index, Source, OldFileName, ext);
      }

      try {
        QString clip;
        if (Source.startsWith(u'<')) {
          const int close = Source.indexOf(u'>');
          if (close > 0) {
            clip = Source.left(close + 1);
            Source = Source.mid(close + 1);
          }
        }
        if (!clip.isEmpty() && FMediaGraphBuilder && Source == FCurrentMediaFile) {
          // The same medium with another range: nothing is rebuilt.
          MediaOpening = false;
          FClipRange = clip;
          if (FView) FView->OtherRangeOfMedium(OldFileName);
        } else {
          if (Source.contains(QStringLiteral("://")) && FView) FView->ShowNetworkLoading(true);
          // Steps are named: the compiler keeps a named step's frame soundly across the wait.
          TOpenTask start = StartMedia(clip, Source, pp, isloadsami, ForceSeamless);
          co_await start;
        }
        if (!clip.isEmpty() && ReadClipRange(clip)) SeekPos(std::exchange(FClipStartPos, 0), true, -1);
        if (FView) FView->MediumOpened();
        TrimWorkingSet();
        if (FMediaControl) {
          result = SUCCEEDED(RunOpenedMedium(FView ? FView->CountryCodes() : QStringLiteral("ENG EN USA US")));
          if (FView) FView->MediumRunning(result);
        }
      } catch (...) {
        // A failing step ends the open; the guards restore its state.
        LogCaughtException(Q_FUNC_INFO);
      }
      if (FIsFirstFocus && (FMediaVideoWindow || FMediaVideoTrans)) {
        if (FView) FView->FirstPictureShown();
        FIsFirstFocus = false;
      }
    }
    FOverlayColorSet = true;
    if (FView) FView->MenuStateChanged();
  }
  closingSteps();
  co_return result;
}

bool TPlaybackSession::OpenMovie(const QString& Source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                                 std::function<void(bool)> then) {
  if (!Source.isEmpty() && FGate.IsBusy()) {
    FGate.DeferOpen(Source, [this, Source, pp, isloadsami, ForceSeamless, then = std::move(then)] {
      OpenMovie(Source, pp, isloadsami, ForceSeamless, then);
    });
    return false;
  }
  return RunOpen(OpenMovieSteps(Source, pp, isloadsami, ForceSeamless), std::move(then));
}
