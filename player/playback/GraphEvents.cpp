// The window's part of a medium's end (the session's): the list's marks and steps, the
// installer's message, the next album and the close; the drop of files on the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <algorithm>
#include <cstring>
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/DvdInterfaces.h"
#include "platform/win32/messages/WindowMessages.h"
#include "controls/dialogs/URLDragDrop.h"
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"


// A list that was to close (or shut down) the program when it ends still does when its last
// entry could not be played: once the message about it was answered.
void TMainForm::EndAfterFailedOpen(const QString& failed) {
  const int op = GetCompOperation();
  if (op != 3 && op != 4) return;
  if (PlayListForm) {
    const int at = PlayListForm->FPlayList->IndexOfIgnoreCase(failed);
    if (at >= 0 && at + 1 < PlayListForm->FPlayList->GetCount()) return;
  }
  StartIdleVideo(true, RestoreNormal, false);
  PostMessage(FSession.FHandle, MsgCloseOrShutDown, op == 3 ? 0 : 1, op == 3 ? 0 : 1);
}

// The window's steps of the session's end of a medium.
void TMainForm::MediumEnded() {
  if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,4,0);"));
  MenuClickLog(QStringLiteral("Stop2_ZogRate_%1").arg(qRound(AudioPitch / 10.0)));
  if (PlayListForm) PlayListForm->MarkCompleteFile(PlayListForm->FNowPlayingFile, 1);
}

bool TMainForm::PlayNextEntry() { return PlayListForm && PlayListForm->PlayModeFile(true); }

void TMainForm::ListEnded() {
  if (PlayListForm) PlayListForm->ClearSelMask();
}

bool TMainForm::InsertNextMedium() {
  if (InsertNextMessage.isEmpty()) return false;
  ShowMessageBox(InsertNextMessage, QStringLiteral("Rerudoza"), 0);
  try {
    TZuvMemIniFile autorun(GetAutorunInfFile(), TEncoding::Unicode());
    InsertNextMessage = autorun.ReadString(QStringLiteral("Rerudoza"), QStringLiteral("InsertNextMsg"), QString());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  PostMessage(FSession.FHandle, MsgPlayProgramFolder, 0, 0);
  return true;
}

void TMainForm::NextAlbum() {
  MenuStateDirty = true;
  if (TMenuItem* albums = MenuItem(QStringLiteral("AlbumOpenMenu")); albums && albums->Count() > 1)
    AlblumSelectClick(albums->Items(1));
}

void TMainForm::CloseAfterEnd(bool shutdown) {
  PostMessage(FSession.FHandle, MsgCloseOrShutDown, shutdown ? 1 : 0, shutdown ? 1 : 0);
}

// The subtitle 3-D mode items: the mode is the item's tag, stored and said.
void TMainForm::N215Click(TMenuItem* Sender) {
  if (!Sender) return;
  Caption3DMode = Sender->Tag;
  {
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteInteger(QStringLiteral("Caption3DMode"), Caption3DMode);
  }
  LocalTextEffect(Caption3DModeMsg[std::size_t(std::clamp(Caption3DMode, 0, int(Caption3DModeMsg.size()) - 1))], false, false);
  if (TMenuItem* menu = MenuItem(QStringLiteral("Caption3DMenu")))
    for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->Checked = i == Caption3DMode;
  MenuClickLog(Sender->Name);
}

// Dropped files: the first becomes the open dialog's name and all of them the list to open,
// queued instead of played while Alt is held.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls()) names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
  if (names.isEmpty()) return;
  event->acceptProposedAction();
  DroppedNames(names);
}

// What the drop target hands over: a link or text (wParam 0, the text in lParam) or a file-drop
// block in wParam.
LRESULT TMainForm::DropMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  QStringList names;
  if (msg == WM_DROPFILES && wParam == 0) {
    if (lParam) names << QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam));
  } else {
    names = DropFilesNames(reinterpret_cast<const void*>(wParam));
  }
  if (!names.isEmpty() && !names.front().isEmpty()) DroppedNames(names);
  return 0;
}

void TMainForm::DroppedNames(const QStringList& names) {
  FOpenDialogFileName = names.front();
  FOpenFileList = names;
  if (names.size() == 1 && FSession.OpenBDMVFolder(names.front())) {
    if (PlayListForm) PlayListForm->PlayModeFile(true);
    StopSmpteTimecode(false);
    return;
  }
  const bool alt = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
  PostMessage(FSession.FHandle, MsgMainWindowRequest, 2, alt ? 1 : 0);
  StopSmpteTimecode(false);
}

void TMainForm::N23Click() { PostMessage(FSession.FHandle, MsgCloseOrShutDown, 0, 0); }
