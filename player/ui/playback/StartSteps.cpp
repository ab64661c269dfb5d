// The window's part of a medium's start (the session runs it): what it holds that the start
// reads, its history and playlist marks, the answer to a failed start, and the titles and what
// the window shows with a started medium.
#include <QFileInfo>
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/playback/WindowMessages.h"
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
#include "platform/win32/LocalFiles.h"

namespace {

const char16_t* const kContainerNames[] = {u"Unknown", u"ASF",  u"Matroska", u"RealMedia",
                                           u"QuickTime or MP4", u"Ogg", u"AVI", u"MPEG"};

}  // namespace

// The window's steps of the session's start.
TStartFacts TMainForm::StartFacts() const {
  TStartFacts facts;
  facts.SkinMode = FOldSkinMode;
  facts.KeepResume = FSaveFilePosition;
  facts.KeepResumeWithSound = FSaveFilePositionWithAudio;
  facts.DetectStereo = FStartDetect3D;
  return facts;
}

void TMainForm::StartTornDown(const QString& source, bool history) {
  if (history) AddURLHistroy(source);
  if (FOldSkinMode == 3 && PlayListForm) PlayListForm->MarkCompleteFile(source, 1);
}

void TMainForm::StartFailedMoveOn() {
  FSession.OwnStartIdleVideo(true, RestoreNormal, false);
  if (PlayListForm) PlayListForm->MarkCompleteFile(PlayListForm->FNowPlayingFile, 1);
  SetTitleLabel(PlayFailNextMsg);
  ReTryTimer.start();
}

void TMainForm::MediumStarted(const QString& started) {
  QString title = OnlineVideoResolved ? OnlineVideoTitle : started;
  if (TTSUsingTitle) PlayTTSSound(3, title);
  FStartedTitle = title;
  FOldSkinTitle.clear();
  ShowStartedTitle();
}

void TMainForm::ShowStartedTitle() {
  const QString title = GetPrefixTitle() + FStartedTitle;
  FApplicationTitle = title + QStringLiteral(" - ") + QStringLiteral("Rerudoza");
  setWindowTitle(FApplicationTitle);
  SetTitleLabel(title);
}

// Entries enqueued or removed while a medium plays: its list position in the title follows, as the
// next one's will show when it starts.
void TMainForm::PlayListCountChanged() {
  const QString shown = FStartedTitle + QStringLiteral(" - Rerudoza");
  // Only while the window still shows that medium's title.
  if (FStartedTitle.isEmpty() || !FApplicationTitle.endsWith(shown)) return;
  if (FApplicationTitle != GetPrefixTitle() + shown) ShowStartedTitle();
}

void TMainForm::MediumShown() {
  // Full screen keeps its fitted picture; a random colour theme changes with every medium.
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
  if (ColorThemeName == QStringLiteral("__RandomColorTheme__")) {
    LoadColorTheme(-2, QString());
    ApplyColorTheme(nullptr);
  }
  // The cover in the audio skin.
  ShowAudioPicture();
}

void TMainForm::StartShown() {
  // The seek bar's preview for this medium.
  PrepareSliderThumbnail();
  if (MainPanel) MainPanel->update();
}

void TMainForm::StartClosing() {
  MenuStateDirty = true;
  if (MainPanel) MainPanel->SetBackground(Qt::black);
}

void TMainForm::ReportStartFailure(TCustomGraphBuilder* Builder, HRESULT RenderResult, const QString& ReportName,
                                   int FileType) {
  if (FileFacts(ReportName).IsFile) {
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
