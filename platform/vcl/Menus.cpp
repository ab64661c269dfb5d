/*
 * Turns a tree of menu items into Qt menus, runs them as pop-ups, and converts shortcuts to and
 * from text. Popup hands the menu to the current presenter; the default one builds a QMenu, runs
 * it and maps the chosen action back to its item, which Popup then clicks. Along the way the popup
 * list is told of the loop's start and end, of pointer moves and of the command. Presenter and
 * popup list are global pointers, not owned here, that fall back to built-in objects when null.
 */
#include "platform/vcl/Menus.h"
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <map>
#include <utility>
#include "platform/win32/VirtualKeys.h"

bool MenuLoopActive = false;

namespace {

// An empty result means the key has no name; ShortCutToText and KeysByName both rely on that.
QString KeyName(unsigned key) {
  switch (key) {
    case VK_BACK: return QStringLiteral("BkSp");
    case VK_TAB: return QStringLiteral("Tab");
    case VK_RETURN: return QStringLiteral("Enter");
    case VK_ESCAPE: return QStringLiteral("Esc");
    case VK_SPACE: return QStringLiteral("Space");
    case VK_PRIOR: return QStringLiteral("PgUp");
    case VK_NEXT: return QStringLiteral("PgDn");
    case VK_END: return QStringLiteral("End");
    case VK_HOME: return QStringLiteral("Home");
    case VK_LEFT: return QStringLiteral("Left");
    case VK_UP: return QStringLiteral("Up");
    case VK_RIGHT: return QStringLiteral("Right");
    case VK_DOWN: return QStringLiteral("Down");
    case VK_INSERT: return QStringLiteral("Ins");
    case VK_DELETE: return QStringLiteral("Del");
    case VK_PAUSE: return QStringLiteral("Pause");
    // The modifier keys by themselves, as a key field captures them.
    case 0x10: return QStringLiteral("Shift");
    case 0x11: return QStringLiteral("Ctrl");
    case 0x12: return QStringLiteral("Alt");
    case VK_MULTIPLY: return QStringLiteral("Num *");
    case VK_ADD: return QStringLiteral("Num +");
    case VK_SUBTRACT: return QStringLiteral("Num -");
    case VK_DECIMAL: return QStringLiteral("Num .");
    case VK_DIVIDE: return QStringLiteral("Num /");
    case VK_OEM_1: return QStringLiteral(";");
    case VK_OEM_PLUS: return QStringLiteral("=");
    case VK_OEM_COMMA: return QStringLiteral(",");
    case VK_OEM_MINUS: return QStringLiteral("-");
    case VK_OEM_PERIOD: return QStringLiteral(".");
    case VK_OEM_2: return QStringLiteral("/");
    case VK_OEM_3: return QStringLiteral("`");
    case VK_OEM_4: return QStringLiteral("[");
    case VK_OEM_5: return QStringLiteral("\\");
    case VK_OEM_6: return QStringLiteral("]");
    case VK_OEM_7: return QStringLiteral("'");
    default: break;
  }
  // Virtual-key codes of digits and letters equal their ASCII codes, so the code is the character.
  if (key >= '0' && key <= '9') return QString(QChar(key));
  if (key >= 'A' && key <= 'Z') return QString(QChar(key));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return QStringLiteral("Num %1").arg(key - VK_NUMPAD0);
  if (key >= VK_F1 && key <= VK_F24) return QStringLiteral("F%1").arg(key - VK_F1 + 1);
  return {};
}

// Changes text only on a match, so TextToShortCut can try one prefix after another.
bool TakeFront(QString& text, const QString& front) {
  if (!text.startsWith(front, Qt::CaseInsensitive)) return false;
  text.remove(0, front.size());
  return true;
}

// Names to keys, built once from the writer so the two never disagree; older spellings read too.
const std::map<QString, unsigned>& KeysByName() {
  static const std::map<QString, unsigned> table = [] {
    std::map<QString, unsigned> t;
    for (unsigned key = 0x08; key <= 0xFF; ++key) {
      // The map compares with case, so names are stored in upper case and lookups must convert
      // theirs too.
      const QString name = KeyName(key).toUpper();
      if (!name.isEmpty() && !t.count(name)) t[name] = key;
    }
    // These spellings are only read: "Backspace" gives VK_BACK, which is written back as "BkSp".
    t[QStringLiteral("DEVIDE")] = VK_DIVIDE;
    t[QStringLiteral("NUM DEL")] = VK_DECIMAL;
    t[QStringLiteral("BACKSPACE")] = VK_BACK;
    return t;
  }();
  return table;
}

// A menu with a picture down its left side, bottom-aligned as a side bar is.
class TSideBarMenu : public QMenu {
 public:
  explicit TSideBarMenu(const QImage& bar) : FBar(bar) {
    // Reserves the bar's width so that the items are laid out to its right.
    if (!FBar.isNull()) setContentsMargins(FBar.width(), 0, 0, 0);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QMenu::paintEvent(e);
    if (FBar.isNull()) return;
    QPainter p(this);
    // A bar taller than the menu loses its top, a shorter one leaves space above. In a menu 200
    // high, a 300 high bar is drawn at y = 0 from its row 100; a 100 high bar is drawn whole at y
    // = 100.
    p.drawImage(QPoint(0, height() - std::min(height(), FBar.height())), FBar,
                QRect(0, std::max(FBar.height() - height(), 0), FBar.width(), std::min(height(), FBar.height())));
  }

 private:
  QImage FBar;
};

// The pointer's moves while a menu is open are the loop's idle moments.
class TMenuIdleFilter : public QObject {
 public:
  explicit TMenuIdleFilter(QMenu& root) : FRoot(root) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && PopupList().EnterIdle()) {
      // Closing the root ends its exec without an action, so Run returns nullptr.
      FRoot.close();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QMenu& FRoot;
};

class TQMenuPresenter : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu& menu, QPoint screen) override {
    TSideBarMenu root(menu.SideBar);
    std::map<QAction*, TMenuItem*> items;
    FillQMenu(root, menu.Items, &items);
    TMenuIdleFilter idle(root);
    root.installEventFilter(&idle);
    // Each sub-menu is a window with its own mouse events, so it needs the filter too;
    // findChildren also reaches the nested ones.
    for (QMenu* sub : root.findChildren<QMenu*>()) sub->installEventFilter(&idle);
    QAction* chosen = root.exec(screen);
    auto it = items.find(chosen);
    // A dismissed menu gives a null action, which is not in the map.
    return it == items.end() ? nullptr : it->second;
  }
};

IMenuPresenter* CurrentPresenter = nullptr;

}  // namespace

void FillQMenu(QMenu& into, TMenuItem& parent, std::map<QAction*, TMenuItem*>* items) {
  // Made anew for each call, so radio items exclude each other only within the same sub-menu, even
  // if another level uses the same GroupIndex.
  std::map<int, QActionGroup*> groups;
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible) continue;
    if (item->IsLine()) {
      into.addSeparator();
      continue;
    }
    // An item with sub-items gets no entry in the map, so it can't be the chosen one. ClickOnOpen
    // takes effect only in this branch, so such an item needs at least one sub-item before the
    // menu is built.
    if (item->Count() > 0) {
      QMenu* sub = into.addMenu(item->Caption);
      sub->setEnabled(item->Enabled);
      FillQMenu(*sub, *item, items);
      if (item->ClickOnOpen)
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item, items] {
          const int before = item->Count();
          item->Click();
          if (item->Count() == before) return;
          sub->clear();
          FillQMenu(*sub, *item, items);
        });
      continue;
    }
    QString text = item->Caption;
    // QMenu shows the text after a tab in its shortcut column. The action gets no real shortcut,
    // so Qt does not react to the key itself.
    if (item->ShortCut) text += u'\t' + ShortCutToText(item->ShortCut);
    QAction* action = into.addAction(text);
    action->setEnabled(item->Enabled);
    // Qt's own toggling of the action is not written back to the item; Click flips Checked for
    // AutoCheck items.
    if (item->Checked || item->RadioItem || item->AutoCheck) {
      action->setCheckable(true);
      action->setChecked(item->Checked);
    }
    if (item->RadioItem) {
      // A reference to the map's slot, so the group made for the first radio item is found by the
      // next. The menu owns the group.
      QActionGroup*& group = groups[item->GroupIndex];
      if (!group) group = new QActionGroup(&into);
      group->addAction(action);
    }
    if (item->Default) {
      QFont f = action->font();
      f.setBold(true);
      action->setFont(f);
    }
    if (items) (*items)[action] = item;
  }
}

QString ShortCutToText(TShortCut shortCut) {
  // The low byte is the key, the high bits are the modifiers: 0xC00D has key 0x0D, "Enter", with
  // scCtrl and scAlt set, and gives "Ctrl+Alt+Enter".
  const QString name = KeyName(shortCut & 0xFF);
  if (name.isEmpty()) return {};
  QString result;
  if (shortCut & scShift) result += QStringLiteral("Shift+");
  if (shortCut & scCtrl) result += QStringLiteral("Ctrl+");
  if (shortCut & scAlt) result += QStringLiteral("Alt+");
  return result + name;
}

TShortCut TextToShortCut(const QString& source) {
  QString text = source.trimmed();
  TShortCut shift = 0;
  // Strips one modifier per round until none is in front. "Alt+^del" loses "Alt+", then "^", and
  // leaves "del": 0x8000 | 0x4000 | 0x2E = 0xC02E.
  for (;;) {
    if (TakeFront(text, QStringLiteral("Shift+"))) shift |= scShift;
    else if (TakeFront(text, QStringLiteral("^"))) shift |= scCtrl;
    else if (TakeFront(text, QStringLiteral("Ctrl+"))) shift |= scCtrl;
    else if (TakeFront(text, QStringLiteral("Alt+"))) shift |= scAlt;
    else break;
  }
  // Modifiers alone, such as "Ctrl+", name no key.
  if (text.isEmpty()) return 0;
  const auto& table = KeysByName();
  auto it = table.find(text.toUpper());
  return it == table.end() ? 0 : TShortCut(it->second | shift);
}

TMenuItem::TMenuItem(const QString& name, const QString& caption, int tag, TShortCut shortCut)
    : Name(name), Caption(caption), Tag(tag), ShortCut(shortCut) {}

TMenuItem::~TMenuItem() = default;

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return int(i);
  return -1;
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) { return Insert(Count(), std::move(item)); }

TMenuItem* TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item) {
  // An index out of range is moved to the nearest end rather than refused.
  index = std::clamp(index, 0, Count());
  item->FParent = this;
  // Taken before the move empties the unique_ptr. The pointer stays valid when FItems grows, since
  // each item is its own heap object.
  TMenuItem* raw = item.get();
  FItems.insert(FItems.begin() + index, std::move(item));
  return raw;
}

void TMenuItem::Delete(int index) {
  // Destroys the item with its whole subtree, so pointers into it must not be used afterwards. An
  // index out of range does nothing.
  if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

void TMenuItem::Clear() { FItems.clear(); }

void TMenuItem::Click() {
  // Flipped first, so that the handler sees the new state.
  if (AutoCheck) Checked = !Checked;
  if (OnClick) OnClick(this);
}

TMenuItem* TMenuItem::Find(const QString& name) {
  if (Name.compare(name, Qt::CaseInsensitive) == 0) return this;
  for (auto& child : FItems)
    if (TMenuItem* found = child->Find(name)) return found;
  return nullptr;
}

std::unique_ptr<TMenuItem> CopyMenuItem(const TMenuItem& s) {
  auto copy = std::make_unique<TMenuItem>(s.Name, s.Caption, s.Tag, s.ShortCut);
  copy->OnClick = s.OnClick;
  copy->Checked = s.Checked;
  copy->Enabled = s.Enabled;
  copy->RadioItem = s.RadioItem;
  copy->GroupIndex = s.GroupIndex;
  copy->Visible = s.Visible;
  copy->Break = s.Break;
  copy->Hint = s.Hint;
  copy->Default = s.Default;
  copy->ClickOnOpen = s.ClickOnOpen;
  return copy;
}

void CloneMenuItems(const TMenuItem& source, TMenuItem& target) {
  for (int i = 0; i < source.Count(); ++i) {
    // Appends after whatever target already holds; the returned pointer is the parent for the next
    // level's copies.
    TMenuItem* added = target.Add(CopyMenuItem(*source.Items(i)));
    CloneMenuItems(*source.Items(i), *added);
  }
}

TPopupList* CurrentPopupList = nullptr;

TPopupList& PopupList() {
  static TPopupList base;
  return CurrentPopupList ? *CurrentPopupList : base;
}

TPopupList* SetPopupList(TPopupList* list) { return std::exchange(CurrentPopupList, list); }

void TPopupMenu::Popup(QPoint screen) {
  // Runs before the presenter reads the items, so the handler can still fill or change them.
  if (OnPopup) OnPopup();
  PopupList().EnterMenuLoop();
  TMenuItem* chosen = nullptr;
  try {
    chosen = MenuPresenter().Run(*this, screen);
  } catch (...) {
    PopupList().ExitMenuLoop();
    throw;
  }
  PopupList().ExitMenuLoop();
  // A presenter may return a disabled item; that counts as no choice. Command is told before the
  // item's handler runs.
  if (chosen && chosen->Enabled) {
    PopupList().Command();
    chosen->Click();
  }
}

void SetMenuPresenter(IMenuPresenter* presenter) { CurrentPresenter = presenter; }

IMenuPresenter& MenuPresenter() {
  static TQMenuPresenter qmenu;
  return CurrentPresenter ? *CurrentPresenter : qmenu;
}
