// The window's steps of a medium's end (the session runs the end): the list's marks and steps,
// the installer's message, the next album and the close.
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


// A list that was to close (or shut down) the program when it ends still does when an entry could
// not be played, once the message about it was answered: the list does not go on past it by
// itself, so that entry is where it ends.
void TMainForm::EndAfterFailedOpen() {
  const int op = GetCompOperation();
  if (op != 3 && op != 4) return;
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

void TMainForm::N23Click() { PostMessage(FSession.FHandle, MsgCloseOrShutDown, 0, 0); }
