// The quick menu, rebuilt from the main menu at each opening so its copies show the main menu's
// captions, marks, shortcuts and handlers, and the window menu of the borderless main window.
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// A copy of caption and Tag only (its children follow), named as a top item of the quick menu.
std::unique_ptr<TMenuItem> TopCopy(const TMenuItem& source) {
  return std::make_unique<TMenuItem>(source.Name + QStringLiteral("_44"), source.Caption, source.Tag);
}

}  // namespace

// Rebuilds the quick menu from nothing by looking up seven main-menu items by name. A name that is
// not found is skipped, so its entry is simply missing. Edits made to the quick menu itself do not
// survive the next opening.
void TMainForm::QuickMenuPopup() {
  TMenuItem& quick = FMenus->QuickMenu.Items;
  for (int i = 0; i < quick.Count(); ++i) quick.Items(i)->Clear();
  quick.Clear();
  // The opacity on the 0 to 255 scale that the alpha items carry in Tag, so the two compare as
  // integers.
  const int alpha = qRound(windowOpacity() * 255);
  auto copyChildren = [](const TMenuItem& source, TMenuItem& into) {
    for (int i = 0; i < source.Count(); ++i) {
      TMenuItem* child = into.Add(CopyMenuItem(*source.Items(i)));
      // The index keeps names apart even where the source items have none: the third child of X
      // becomes X_1442, an unnamed one _1442.
      child->Name = source.Items(i)->Name + QStringLiteral("_144") + QString::number(i);
      CloneMenuItems(*source.Items(i), *child);
    }
  };
  // Copies the named items in the order given, without their children, and passes over a name that
  // is not found.
  auto copyNamed = [this](TMenuItem& into, std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (TMenuItem* source = MenuItem(QString::fromLatin1(name))) {
        TMenuItem* child = into.Add(CopyMenuItem(*source));
        child->Name = source->Name + QStringLiteral("_144");
      }
  };
  for (const char* name : {"RotateImageMenu", "AlphaBlendMenu", "RepeatPlayMenu", "PlayControlMenu", "CaptureSetMenu",
                           "CaptionControlMenu", "ConfigMenu"}) {
    TMenuItem* source = MenuItem(QString::fromLatin1(name));
    if (!source) continue;
    TMenuItem* top = quick.Add(TopCopy(*source));
    const QString n = source->Name;
    if (n == QStringLiteral("RotateImageMenu") || n == QStringLiteral("RepeatPlayMenu")) {
      copyChildren(*source, *top);
    } else if (n == QStringLiteral("AlphaBlendMenu")) {
      // Ten steps from 100% down to 10%. Tag is the opacity in whole 255ths, rounded down: 100%
      // gives 255, 50% gives 127, 10% gives 25.
      for (int p = 100; p >= 10; p -= 10) {
        auto item = std::make_unique<TMenuItem>(QStringLiteral("_Alpha1Menu_2%1").arg(p / 10), QStringLiteral("%1%").arg(p),
                                                p * 255 / 100);
        // An opacity between two steps matches no Tag and leaves the list without a mark.
        item->Checked = item->Tag == alpha;
        item->RadioItem = true;
        item->OnClick = [this](TMenuItem* sender) { OnAlphaSelect(sender); };
        // The shortcut is looked up by the item's name, _Alpha1Menu_25 for 50%, so renaming the
        // items cuts them off from their keys.
        item->ShortCut = KeyMapShortCut(item->Name);
        top->Add(std::move(item));
      }
    } else if (n == QStringLiteral("PlayControlMenu")) {
      copyNamed(*top, {"N50", "N51", "N52", "N556", "N2833", "N311"});
    } else if (n == QStringLiteral("CaptureSetMenu")) {
      copyNamed(*top, {"N508", "N158", "N159", "N160", "N162", "N266"});
    } else if (n == QStringLiteral("CaptionControlMenu")) {
      copyNamed(*top, {"N78", "N79", "N103", "N104", "N051", "N052", "N102", "N101"});
    } else if (n == QStringLiteral("ConfigMenu")) {
      // This item is a command without a list, so it needs the shortcut and handler that TopCopy
      // leaves out.
      top->ShortCut = source->ShortCut;
      top->OnClick = source->OnClick;
    }
  }
}

void TMainForm::OnAlphaSelect(TMenuItem* Sender) {
  if (!Sender) return;
  // Tag 127 gives 127/255, about 0.498; 255 and above give exactly 1.0, and a negative Tag counts
  // as 0.
  setWindowOpacity(Sender->Tag < 255 ? std::clamp(Sender->Tag, 0, 255) / 255.0 : 1.0);
  CheckAlone(Sender);
  MenuClickLog(Sender->Name);
}

// Full screen counts as maximized here: restore is then offered, size and maximize are not.
void TMainForm::SystemMenuPopup() {
  const bool zoomed = isMaximized() || FIsFullScreen;
  if (TMenuItem* restore = MenuItem(QStringLiteral("MenuItem1"))) restore->Enabled = zoomed;
  if (TMenuItem* size = MenuItem(QStringLiteral("MenuItem3"))) size->Enabled = !zoomed;
  if (TMenuItem* max = MenuItem(QStringLiteral("N8"))) max->Enabled = !zoomed;
}

// Chooses by item name; an unknown name does nothing. Restore and maximize go through the form's
// own methods, the rest through the system command. SendMessage returns only when the command has
// been handled, for SC_MOVE and SC_SIZE after the user has finished dragging.
void TMainForm::WindowMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const QString name = Sender->Name;
  if (name == QStringLiteral("MenuItem1")) RestoreWindow(false);
  else if (name == QStringLiteral("MenuItem2")) ::SendMessage(FSession.FHandle, WM_SYSCOMMAND, SC_MOVE, 0);
  else if (name == QStringLiteral("MenuItem3")) ::SendMessage(FSession.FHandle, WM_SYSCOMMAND, SC_SIZE, 0);
  else if (name == QStringLiteral("MenuItem4")) ::SendMessage(FSession.FHandle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == QStringLiteral("N8")) MaxWindow(true);
  else if (name == QStringLiteral("N10")) ::SendMessage(FSession.FHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
}
