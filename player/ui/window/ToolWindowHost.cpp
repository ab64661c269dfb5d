// What the playlist window and the control box ask of the main window: skin files, the open
// dialog, the playlist menu's shortcut, the main window's visibility, the sort menu, menu
// handlers by tag and the colour controls; and the commands that show and hide both windows.
#include <QWindow>
#include <QKeyEvent>
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "platform/vcl/MemoryStream.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/skin/SkinNames.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "player/ui/window/ColorControls.h"
#include "foundation/options/OptionVariables.h"

bool TMainForm::LoadWindowSkinBitmap(const QString& skin, const QString& name, TFastDIB& dib) {
  TMemoryStream* stream = GetSkinStream(skin, name, true, false);
  if (!stream || !LoadThemedDIB(*stream, dib)) {
    dib.SetSize(0, 0);
    return false;
  }
  return !dib.Empty();
}

// The playlist's and control box's layouts have variants per kind of media ("VIDEOPLAYLIST.INI"),
// used when the skin holds them.
QByteArray TMainForm::SkinFile(const QString& skin, const QString& name) {
  if (name.compare(QStringLiteral("PLAYLIST.INI"), Qt::CaseInsensitive) == 0 ||
      name.compare(QStringLiteral("CONTROLBOX.INI"), Qt::CaseInsensitive) == 0) {
    QString prefix = QStringLiteral("VIDEO");
    if (FOldSkinMode == 1) prefix = QStringLiteral("DVD");
    else if (FOldSkinMode == 2) prefix = QStringLiteral("WDM");
    else if (FOldSkinMode == 3 && MinMainHeight) prefix = QStringLiteral("AUDIO");
    const QByteArray variant = SkinFileBytes(GetSkinStream(skin, prefix + name, true, false), MaxSkinIniSize);
    if (!variant.isEmpty()) return variant;
  }
  return SkinFileBytes(GetSkinStream(skin, name, true, false), MaxSkinIniSize);
}

QStringList TMainForm::SelectMovieFiles(const QString& initialFile) {
  if (!initialFile.isEmpty()) FOpenDialogFileName = initialFile;
  return SelectMovieFile(false, 1) ? FOpenFileList : QStringList();
}

bool TMainForm::ClickPlayListMenuShortcut(int key, Qt::KeyboardModifiers modifiers) {
  TMenuItem* item = MenuItem(QStringLiteral("PlayListMenu"));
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

void TMainForm::ShowMainWindowOnListClose() {
  if (!isVisible() && !FDeskTopHan) show();
}

void TMainForm::PopupSortMenu(QPoint screenPoint) {
  TMenuItem* sort = MenuItem(QStringLiteral("N520"));
  if (!sort) return;
  TPopupMenu menu;
  CloneMenuItems(*sort, menu.Items);
  menu.Popup(screenPoint);
}

// The playlist's sort items (by the item's tag) and its clearing.
void TMainForm::OnPlaylistSort(TMenuItem* Sender) {
  if (Sender && PlayListForm) PlayListForm->OnPlayListSort(Sender->Tag);
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::N399Click(TMenuItem* Sender) {
  if (PlayListForm) PlayListForm->ClearList();
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::PlayListMenuClick(TMenuItem* Sender) {
  TPlayListForm* list = PlayListForm;
  if (!list) return;
  if (list->isVisible()) {
    if (list->isWindow()) list->close();
    else list->hide();
  } else {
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

void TMainForm::RunMenuHandler(const QString& handler, int tag) {
  TMenuItem item(QString(), QString(), tag);
  OnMenuCommand(handler, &item);
}

void TMainForm::ClickFirstItemOf(const QString& menu) {
  TMenuItem* m = MenuItem(menu);
  if (!m) return;
  // A submenu made as it opens is made first.
  if (m->ClickOnOpen && m->OnClick) m->OnClick(m);
  if (m->Count() > 0) m->Items(0)->Click();
}

void TMainForm::ClickMenuItem(const QString& name) {
  if (TMenuItem* item = MenuItem(name)) item->Click();
}

void TMainForm::ApplyColorControls(int brightness, int contrast, int saturation) {
  DDCOLORCONTROL controls = NeutralColorControls();
  controls.dwFlags = 11;  // brightness, contrast and saturation
  controls.lBrightness = brightness;
  controls.lContrast = contrast;
  controls.lSaturation = saturation;
  controls.lColorEnable = 1;
  ApplyHardwareColor(controls);
}

void TMainForm::ShowControlBox() {
  if (!ControlBoxForm) new TControlBoxForm(this);
  ControlBoxForm->winId();
  winId();
  if (ControlBoxForm->windowHandle() && windowHandle()) ControlBoxForm->windowHandle()->setTransientParent(windowHandle());
  const int scale = FormScaleValue;
  FormScaleValue = 100;
  ControlBoxForm->show();
  ControlBoxForm->raise();
  FormScaleValue = scale;
}

void TMainForm::ControlBoxMenuClick(TMenuItem* Sender) {
  if (ControlBoxForm) ControlBoxForm->close();
  else ShowControlBox();
  MenuStateDirty = true;
  MenuClickLog(Sender ? Sender->Name : QString());
}
