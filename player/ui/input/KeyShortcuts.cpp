// Keys on the main window: the one handler that decides whether a key belongs to another window,
// to the configurable Enter and Esc actions or to a menu item by its shortcut; the key sets of
// the key map; the double-click action.
#include <QCursor>
#include <QKeyEvent>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/VirtualKeys.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "player/ui/window/WebSearchForms.h"
#include "controls/WebBrowser.h"
#include "subtitles/windows/CaptionExplorer.h"
#include <QApplication>
#include <QTextBrowser>
#include "foundation/utils/CaughtErrors.h"

namespace {

bool ShortCutBusy = false;

}  // namespace

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // The application-command keys of a keyboard: volume up, down and mute.
  static const struct {
    int key, command;
  } appKeys[] = {{Qt::Key_VolumeUp, 300}, {Qt::Key_VolumeDown, 301}, {Qt::Key_VolumeMute, 302}};
  for (const auto& k : appKeys)
    if (event->key() == k.key) {
      ProcessSkinButtionMsg(k.command, 0, nullptr);
      event->accept();
      return;
    }
  if (FormShortCut(ShortCutOfKeyEvent(*event), event->modifiers())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TMainForm::MainWindowShortCut(QKeyEvent& event) { return FormShortCut(ShortCutOfKeyEvent(event), event.modifiers()); }

bool TMainForm::FormShortCut(TShortCut key, Qt::KeyboardModifiers modifiers) {
  if (ShortCutBusy) return false;
  ShortCutBusy = true;
  struct TClear {
    ~TClear() { ShortCutBusy = false; }
  } clear;
  bool handled = false;
  try {
    if (!isEnabled() || (WebSearchPanelForm && WebSearchPanelForm->WebSearch_is())) return false;
    // Typing into the explorer's editor is not a command.
    if (CaptionExplorerForm && CaptionExplorerForm->isActiveWindow() && CaptionExplorerForm->IsFocusedEdit()) return false;
    const std::uint16_t vk = key & 0xFF;
    // Esc closes the first active tool window, the theatre browser first.
    const bool browserEmbedded = FolderSearchForm && !FolderSearchForm->isWindow();
    if (vk == VK_ESCAPE && FolderSearchForm && (browserEmbedded || FolderSearchForm->isActiveWindow())) {
      FolderSearchForm->close();
      return true;
    }
    // Inside the main window the browser takes every key.
    if (browserEmbedded) {
      WORD k = vk;
      if (vk == VK_RETURN) FolderSearchForm->OpenSelected();
      else FolderSearchForm->FormKeyDown(k, 0);
      return true;
    }
    if (vk == VK_ESCAPE) {
      for (QWidget* tool : {static_cast<QWidget*>(PlayListForm), static_cast<QWidget*>(ControlBoxForm)})
        if (tool && tool->isVisible() && tool->isActiveWindow()) {
          tool->hide();
          return true;
        }
    }
    // Inside a shown web page the arrows, Home and End move the page.
    if (FocusInWebPage()) {
      switch (vk) {
        case VK_HOME:
        case VK_END:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: return false;
        default: break;
      }
    }
    const bool modified = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // A DVD menu on screen takes Enter and the arrows for its buttons.
    if (FSession.FDvdControl2 && FSession.FDvdInfo2 &&
        (vk == VK_RETURN || vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT)) {
      ULONG available = 0, current = 0;
      if (SUCCEEDED(FSession.FDvdInfo2->GetCurrentButton(&available, &current)) && current != 0) {
        switch (vk) {
          case VK_RETURN: FSession.FDvdControl2->ActivateButton(); break;
          case VK_UP: FSession.FDvdControl2->SelectRelativeButton(DVD_Relative_Upper); break;
          case VK_DOWN: FSession.FDvdControl2->SelectRelativeButton(DVD_Relative_Lower); break;
          case VK_LEFT: FSession.FDvdControl2->SelectRelativeButton(DVD_Relative_Left); break;
          default: FSession.FDvdControl2->SelectRelativeButton(DVD_Relative_Right); break;
        }
        return true;
      }
    }
    // The keypad types a TV channel while a tuner is open.
    if (FSession.FTuner && FWDMKeyPADUsing && !modified) {
      if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        WDMChannelDigit(vk - VK_NUMPAD0);
        return true;
      }
      if (vk == VK_RETURN && !FWDMChStr.isEmpty()) {
        WDMChannelEnter();
        return true;
      }
    }
    if (vk == VK_RETURN && !modified) {
      if (UserDefineMouseKey[0] > 0) RunMouseAction(UserDefineMouseKey[0]);
      else TopMenuProcess(3);
      return true;
    }
    if (vk == VK_ESCAPE) {
      RunMouseAction(UserDefineMouseKey[1] > 0 ? UserDefineMouseKey[1] : 8);
      return true;
    }
    if (vk == 0x5D) {
      FMenus->MainMenu.Popup(QCursor::pos());
      return true;
    }
    if (key == 0 || !FMenus || MenuLoopActive) return false;
    if (Tick() - FLastMenuTick > 500) {
      MainMenuPopup(&FMenus->MainMenu);
      FLastMenuTick = Tick();
    }
    if (TMenuItem* item = FMenus->FindByShortCut(key)) {
      if (item->Count() == 0) {
        item->Click();
        MenuStateDirty = true;
      } else {
        PopupMenuProc(item, nullptr);
      }
      handled = true;
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return handled;
}

void TMainForm::ResetCustomKey() {
  if (!FKeyIni || !FMenus) return;
  QStringList names;
  FKeyIni->ReadSection(CurrentKeyName, names);
  for (const QString& name : names) {
    try {
      TMenuItem* item = FMenus->Item(name);
      if (!item) continue;
      TShortCut shortCut = TextToShortCut(FKeyIni->ReadString(CurrentKeyName, name, QString()));
      // A bare Ctrl key code would fire on every Ctrl press.
      if (shortCut == 17) shortCut = 25;
      item->ShortCut = shortCut;
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  FMenus->ShortCutsChanged();
}

void TMainForm::KeySetSelectClick(TMenuItem* Sender) {
  if (!Sender || !FMenus) return;
  FMenus->RestoreDefaultShortCuts();
  const QString caption = Sender->Caption;
  if (Sender->Tag == -1) {
    CurrentKeyName = QStringLiteral("ZuvKey");
    CurrentRemoteKeyName = QStringLiteral("ZuvRemoteKey");
  } else {
    CurrentKeyName = QStringLiteral("*") + caption;
    CurrentRemoteKeyName = caption + QStringLiteral("ZuvRemoteKey");
  }
  LocalTextEffect(FormatMessageText(SelectKeyMsg, caption), false, false);
  ResetCustomKey();
  MenuClickLog(Sender->Name);
}

// Message 0x8CE: a double click on the video.
void TMainForm::DoubleClickAction() {
  if (UserDefineMouseKey[3] > 0) RunMouseAction(UserDefineMouseKey[3]);
  else if (FSession.FMediaGraphBuilder) BtmMenuProcess(1, FSession.GetVideoTrans());
  else RelayPlayClick(nullptr);
}

// The focus lies inside the idle screen's or the side panel's shown web page.
bool TMainForm::FocusInWebPage() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  for (TMyWebBrowser* page : {FBkgndHTM.get(), FWingsHTM}) {
    if (!page || !page->Visible()) continue;
    const QWidget* view = page->View();
    if (view && (focus == view || view->isAncestorOf(focus))) return true;
  }
  return false;
}
