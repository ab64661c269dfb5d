// The window's part of the disc opens (the session's): the no-disc notice, the disc's menus and
// the Blu-ray main movie's list entry, and the DVD menu items.
#include "foundation/general/TextHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"

void TMainForm::DvdNotFound() {
  LocalTextEffect(DVDNoDiscMsg, false, false);
  MessageBoxW(FSession.FHandle, DVDNoDiscMsg, QStringLiteral("Rerudoza"), MB_OK | MB_ICONWARNING);
}

void TMainForm::DvdStarted(bool running) {
  if (running) NotifyPagePlaying();
  TopMostProcess();
  MenuStateDirty = true;
  MainMenuPopup(nullptr);
  // The chapter steps borrow the file steps' keys, which do nothing while a disc plays.
  BorrowFileStepKeys("ChapterP1", "ChapterN1");
  if (TMenuItem* menu = MenuItem(QStringLiteral("DVDCtlMenu"))) menu->Visible = menu->Enabled = true;
}

void TMainForm::ListMainMovie(const QString& clip) {
  if (!PlayListForm) return;
  ClearDefaultAlbum();
  PlayListForm->AddFileToList(clip, QString(), -1, 0);
}

void TMainForm::DVDDeviceMenuClick(TMenuItem* Sender) {
  FSession.OpenDVDDevice(QString());
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::DVDFileMenuClick(TMenuItem* Sender) {
  TOpenDialog dialog;
  dialog.Filter = DVDFileFilter;
  dialog.AllowMultiSelect = false;
  BeforeModal();
  const bool chosen = dialog.Execute(this);
  AfterModal();
  if (chosen && !dialog.FileName.isEmpty()) FSession.OpenDVDDevice(dialog.FileName);
  MenuClickLog(Sender ? Sender->Name : QString());
}

