// Files, links and text dropped on the window: opened, or queued while Alt is held.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include "controls/dialogs/URLDragDrop.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"
#include "platform/win32/FileNames.h"

// Dropped files: the first becomes the open dialog's name and all of them the list to open,
// queued instead of played while Alt is held.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls()) names << (url.isLocalFile() ? LocalFileOfUrl(url) : url.toString());
  if (names.isEmpty()) return;
  event->acceptProposedAction();
  DroppedNames(names);
}

// What the drop target hands over: a link or text (wParam 0, the text in lParam) or a file-drop
// block in wParam.
LRESULT TMainForm::DropMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  QStringList names;
  if (msg == WM_DROPFILES && wParam == 0) {
    if (lParam) names << QString(reinterpret_cast<const QChar*>(lParam));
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
