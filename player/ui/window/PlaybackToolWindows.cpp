// The playback tool windows of the playback menu: the A-B repeat and position windows, the
// bookmark editor, the skip, sync and equaliser-preset dialogs, and what they ask of this
// window.
#include <QPointer>
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/PlayPosition.h"
#include "controls/dialogs/PromptShutDown.h"
#include "controls/dialogs/RepeatMag.h"
#include "audio/transform/AudioTransform.h"
#include "foundation/misc/ZuvMisc.h"
#include "platform/vcl/Menus.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/DirectGoForm.h"

namespace {

// Keeps at most one window of a kind through the given pointer. A QPointer turns null when its
// window is destroyed, so the next call makes a new one; until then the existing window is brought
// to the front.
template <class Form>
void showOnce(QPointer<Form>& global, QWidget* owner) {
  if (!global) global = new Form(owner);
  global->show();
  global->raise();
  global->activateWindow();
}

}  // namespace

// Sends a command down the same path as a real menu click by wrapping the tag in a temporary item.
// The item ends with this call, so PlayMenuClick must not keep its address.
void TMainForm::PlayMenuCommand(int tag) {
  TMenuItem item(QString(), QString(), tag);
  PlayMenuClick(&item);
}

// The values are matched by position, so their order must follow the fields of TRepeatState.
TRepeatState TMainForm::RepeatState() const { return {FSession.FRepeatStart, FSession.FRepeatEnd, FSession.FUseRepeat, FSession.FRepeatIndex, FSession.FRepeatCount}; }

// Takes a snapshot in which each group is filled only if its source exists. The media, dvd,
// seeking and transform flags tell a reader which numbers count; without a graph the rest keep
// their defaults.
TPlaybackClock TMainForm::PlaybackClock() {
  TPlaybackClock c;
  c.media = bool(FSession.FMediaGraphBuilder);
  if (!c.media) return c;
  c.dvd = FSession.FDvdInfo || FSession.FDvdInfo2;
  c.dvdTotalSeconds = FSession.FDVDTotalTime;
  c.dvdCurrentSeconds = FSession.FDVDCurrentTime;
  c.dvdMilliseconds = FSession.FDVDMSTime;
  c.seeking = bool(FSession.FMediaSeeking);
  if (c.seeking) {
    c.total = FSession.GetMediaTotalTime();
    c.current = FSession.GetMediaCurrentTime();
  }
  c.passedMs = FSession.FPassedMediaTime;
  c.oldTick = FSession.FOldTickCount;
  if (TVideoTransform* trans = FSession.GetVideoTrans()) {
    c.transform = true;
    c.transformFrameTime = trans->FTimePerFrame;
    c.transformPlayedFrames = trans->FPlayFrameCount;
  }
  if (ComPtr<IBasicVideo> video = FSession.GetBasicVideo()) {
    // REFTIME is in seconds, unlike frame times in 100 ns units, and is stored only when the
    // renderer answers.
    REFTIME perFrame = 0;
    if (SUCCEEDED(video->get_AvgTimePerFrame(&perFrame))) c.rendererSecondsPerFrame = perFrame;
  }
  c.rendererInputFrameTime = GetBitmapInfoHeader(nullptr);
  return c;
}

// The flag is up only for this one SeekPos call, so later seeks go back to the usual way.
void TMainForm::SeekExact(std::int64_t position) {
  FSession.ExactSeekOnce = true;
  SeekPos(position, true, -1);
  FSession.ExactSeekOnce = false;
}

void TMainForm::PlayPause() { BtmMenuProcess(1, FSession.GetVideoTrans()); }

void TMainForm::StepFrame() {
  if (FSession.FVideoFrameStep) FSession.FVideoFrameStep->Step(1, nullptr);
}

TCustomIniFile* TMainForm::BookmarkIni() { return FBMIni.get(); }

void TMainForm::BookmarkChanged() { FSession.FBookmarkChanged = FBMIniDirty = true; }

void TMainForm::ShowDirectGoSettings() {
  TDirectGoForm form(this);
  LoadLanguage(&form);
  FormShowModal(form);
}

void TMainForm::ScanFolderIntoPlaylist(const QString& folder, bool subfolders, bool replace) {
  // Leaves before anything is cleared, so an empty folder name cannot wipe the list.
  if (!PlayListForm || folder.isEmpty()) return;
  TPlayListForm& list = *PlayListForm;
  list.FPlayList->BeginUpdate();
  if (replace) {
    // The switch comes before the clearing, so the default album is emptied and not the one the
    // user has open. Sorting and playing wait until EndUpdate, when the scan is complete.
    list.SwitchDefaultAlbum();
    list.FPlayList->Clear();
  }
  int position = -1;
  if (subfolders) list.ReScanDirSub(folder, position, nullptr);
  else list.ScanFile(folder, position, nullptr);
  list.FPlayList->EndUpdate();
  if (replace) {
    list.OnPlayListSort(0);
    list.PlayModeFile(true);
  }
}

void TMainForm::OpenSeamless(const QString& file) {
  if (PlayListForm) {
    PlayListForm->SwitchDefaultAlbum();
    PlayListForm->FPlayList->Clear();
  }
  OpenMovie(file, 0, true, true);
}

void TMainForm::ShutDownWithPrompt() {
  record(QStringLiteral("ShutDownSystemWithPrompt"));
  ShutDownSystemWithPrompt(
      this,
      [this] {
        if (TMenuItem* item = MenuItem(QStringLiteral("CloseMenu"))) item->Click();
      },
      [this] {
        // Set before close(), so the flag is already there when closing is handled.
        FSession.CloseRequested = true;
        close();
      });
}

void TMainForm::ShowRepeatWindow() {
  showOnce(RepeatMagForm, this);
  RepeatMagForm->UpdateInfo();
}

// Refreshes an open window only; it never creates one.
void TMainForm::UpdateRepeatWindow() {
  if (RepeatMagForm) RepeatMagForm->UpdateInfo();
}

void TMainForm::ShowPlayPositionWindow() { showOnce(PlayPositionForm, this); }

void TMainForm::BookmarkEditMenuClick(TMenuItem*) {
  // Unlike the repeat and position windows, this one closes on a second click.
  if (BookmarkEditForm) {
    BookmarkEditForm->close();
    return;
  }
  showOnce(BookmarkEditForm, this);
}

void TMainForm::ShowAutoSkipDialog() {
  TAutoSkipForm form(this);
  FormShowModal(form);
}

void TMainForm::ShowAVResyncDialog() {
  // The dialog reaches the delay through two callbacks, so it reads and changes the live value and
  // needs no copying back.
  TAVResyncForm form(this, [] { return int(AudioSyncDelay); }, [](int ms) { AudioSyncDelay = ms; });
  FormShowModal(form);
}

void TMainForm::ShowEqualizerPresetDialog(int Tag) {
  TEqulizerPresetForm form(this, Tag);
  FormShowModal(form);
}
