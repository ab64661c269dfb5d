// What the playlist window asks of the main window: skin files, the open dialog, the playlist
// menu's shortcut, the main window's visibility and the sort menu; and the command that shows
// and hides the playlist window.
#include <QWindow>
#include <QKeyEvent>
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "platform/vcl/MemoryStream.h"
#include "player/MainForm.h"
#include "player/playback/MediaState.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/skin/SkinNames.h"
#include "playlist/PlayListForm.h"

bool TMainForm::LoadWindowSkinBitmap(const QString& skin, const QString& name, TFastDIB& dib) {
  TMemoryStream* stream = GetSkinStream(skin, name, true, false);
  if (!stream || !LoadThemedDIB(*stream, dib)) {
    // Empties the bitmap on failure, so a picture left from an earlier load cannot be taken for
    // this one.
    dib.SetSize(0, 0);
    return false;
  }
  return !dib.Empty();
}

QByteArray TMainForm::SkinFile(const QString& skin, const QString& name) {
  return SkinFileBytes(GetSkinStream(skin, name, true, false), MaxSkinIniSize);
}

// An empty name keeps the previous dialog file name. A dialog that returns false gives an empty
// list, not the earlier FOpenFileList.
QStringList TMainForm::SelectMovieFiles(const QString& initialFile) {
  if (!initialFile.isEmpty()) FOpenDialogFileName = initialFile;
  return SelectMovieFile(false) ? FOpenFileList : QStringList();
}

bool TMainForm::ClickPlayListMenuShortcut(int key, Qt::KeyboardModifiers modifiers) {
  TMenuItem* item = MenuItem(QStringLiteral("PlayListMenu"));
  // A zero shortcut means none is set; it is refused here so that it cannot match a key that also
  // converts to zero.
  if (!item || !item->ShortCut) return false;
  const QKeyEvent event(QEvent::KeyPress, key, modifiers);
  if (ShortCutOfKeyEvent(event) != item->ShortCut) return false;
  item->Click();
  return true;
}

void TMainForm::RequestMenuRefresh() { MenuStateDirty = true; }

void TMainForm::ToggleMainWindow() {
  if (isVisible()) {
    hide();
    return;
  }
  show();
  raise();
}

// Brings back a main window hidden by ToggleMainWindow, unless FDeskTopHan is set.
void TMainForm::ShowMainWindowOnListClose() {
  if (!isVisible() && !FDeskTopHan) show();
}

// Shows copies of the N520 entries in a local menu, which is destroyed when the method returns.
void TMainForm::PopupSortMenu(QPoint screenPoint) {
  TMenuItem* sort = MenuItem(QStringLiteral("N520"));
  if (!sort) return;
  TPopupMenu menu;
  CloneMenuItems(*sort, menu.Items);
  menu.Popup(screenPoint);
}

// Handles two forms of the playlist: a window of its own, or a child docked in a skin panel.
void TMainForm::PlayListMenuClick(TMenuItem* Sender) {
  TPlayListForm* list = PlayListForm;
  if (!list) return;
  if (list->isVisible()) {
    if (list->isWindow()) list->close();
    else list->hide();
  } else {
    // An empty layout means no skin layout is loaded yet, so one is loaded before the first show.
    if (list->FLastLayout.isEmpty()) list->LoadSkin(FPublicSkinName, QString());
    if (list->isWindow()) {
      // Owned by this window, as a tool window is: it stays above it.
      list->winId();
      winId();
      if (list->windowHandle() && windowHandle()) list->windowHandle()->setTransientParent(windowHandle());
      list->show();
      list->raise();
      list->activateWindow();
    } else {
      list->show();
      // A child stays invisible while its parent is hidden, so the panel holding the list is shown
      // too, and its splitter is brought into line.
      for (TSkinPanel* p : FSkinPanelList)
        if (p->HandleAllocated() && list->parentWidget() == p->Handle()) {
          if (p->ToggleMode > 0) p->ToggleMode = 2;
          p->SetVisible(true);
          SyncPanelSplitter(p);
        }
    }
  }
  MenuStateDirty = true;
  MenuClickLog(Sender ? Sender->Name : QString());
}
