// The window's part of a medium's teardown (the session runs it): its tools and hooks of the
// medium, what it holds of the user's state, its layout, and its picture and sizes once the graph
// is gone.
#include "foundation/files/DataFolder.h"
#include <QFileInfo>
#include <QUrl>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ComApi.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "player/MainForm.h"
#include "controls/OutlineText.h"
#include "controls/dialogs/FolderExplorer.h"
#include "player/session/DirectShowOpen.h"
#include "player/ui/playback/PlayListParser.h"
#include "player/session/ResumeStore.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

// The window's steps of the session's teardown.
bool TMainForm::AskAbortOpen() {
  return ShowMessageBox(OpeningForceStopAsk, QStringLiteral("Rerudoza"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TMainForm::MediumLeaving() {
  // A preview asked for goes with the medium.
  SliderThumbnailPanelTag = 0;
  // A playlist probe still running belongs to the medium that goes.
  if (FPlayListParser) FPlayListParser->CancelProbe();
  // A recording in progress ends with its medium.
  StopAudioCapture();
  StopStreamRecording();
  if (OutlineTextMsg) OutlineTextMsg->hide();
  FIsSizeMoveEnter = FIsSizeChanged = false;
  UnhookVideoWindow();
  if (FolderSearchForm) FolderSearchForm->close();
  FSoundRendererPin.Reset();
}

TTeardownFacts TMainForm::TeardownFacts() const {
  TTeardownFacts facts;
  // The playlist's entry of what plays, for the resume of the next run.
  const int playing = PlayListForm ? PlayListForm->GetPlayingIndex() : -1;
  if (const PMyWStringItem item = playing >= 0 ? PlayListForm->FPlayList->GetItem(playing) : nullptr) {
    facts.Listed = true;
    facts.RunTime = item->RunTime;
    facts.FileSize = item->FileSize;
    facts.Api = item->ExtedAPI();
    facts.ImageUrl = item->ImageURL();
  }
  facts.Balance = FAudioBalance;
  facts.OldVolume = FOldVolume;
  facts.KeepResume = FSaveFilePosition;
  return facts;
}

void TMainForm::MediumReleased() {
  FreeFlashMovie();
  GetBackScreenSize(true, FVideoWidth, FVideoHeight);
  FVideoPixWidth = FVideoWidth;
  FVideoPixHeight = FVideoHeight;
  FWDMKeyPADUsing = false;
  if (MainPanel) MainPanel->ClearPicture();
}

void TMainForm::SaveAudioInfo(bool posonly) {
  QString prefix;
  if (FOldSkinMode == 3 || FCustomSkinName.toUpper().contains(QStringLiteral("AUDIO"))) prefix = QStringLiteral("Audio");
  else if (FOldSkinMode > 0) prefix = QStringLiteral("Video");
  else return;
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  if (!posonly) SettingsStore->WriteString(prefix + QStringLiteral("SkinName"), FCustomSkinName);
  const QRect r = isMaximized() ? normalGeometry() : (FIsFullScreen ? FSession.FPreZoomedPos : geometry());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Left"), r.left());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Top"), r.top());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Width"), r.width());
  SettingsStore->WriteInteger(prefix + QStringLiteral("Height"), r.height());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISZoom"), isMaximized());
  SettingsStore->WriteBool(prefix + QStringLiteral("ISFull"), FIsFullScreen);
  if (PlayListForm && !PlayListForm->parentWidget()) {
    const QRect p = PlayListForm->geometry();
    SettingsStore->WriteInteger(prefix + QStringLiteral("PELeft"), p.left());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PETop"), p.top());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEWidth"), p.width());
    SettingsStore->WriteInteger(prefix + QStringLiteral("PEHeight"), p.height());
  }
}

void TMainForm::StopIdleVideo() {
  Guarded(Q_FUNC_INFO, [&] {
    UnhookVideoWindow();
    FSession.StopIdleGraph();
  });
}
