/*
 * Builds the menu items from text tables and connects each one to a handler by name. The
 * constructor parses the tables, and Register enters the items in the name index and gives them an
 * OnClick that passes the handler name to the window's callback. The shortcut and tag indexes are
 * filled on first use and emptied whenever Register or Forget changes the tree. The hashes hold
 * plain item pointers, so a generated item must go through Forget before it is destroyed.
 */
#include "player/ui/menus/MainMenuTree.h"
#include <QStringList>
#include <functional>
#include <vector>

namespace {

const char16_t* const MainMenuTable =
#include "player/ui/menus/MainMenuTable.inc"
    ;

// The defaults describe an item without flags: visible, enabled and unmarked.
struct TFlags {
  bool hidden = false, radio = false, checked = false, disabled = false, isDefault = false, autoCheck = false;
  int group = 0;
};

// Letters are case-sensitive (d disables, D makes the default item) and unknown ones are ignored.
// The text "rg12c" gives a radio item in group 12 that is checked.
TFlags ParseFlags(const QString& text) {
  TFlags f;
  for (int i = 0; i < text.size(); ++i) {
    switch (text[i].unicode()) {
      case 'h': f.hidden = true; break;
      case 'r': f.radio = true; break;
      case 'c': f.checked = true; break;
      case 'd': f.disabled = true; break;
      case 'D': f.isDefault = true; break;
      case 'a': f.autoCheck = true; break;
      case 'g': {
        int j = i + 1;
        while (j < text.size() && text[j].isDigit()) ++j;
        f.group = text.mid(i + 1, j - i - 1).toInt();
        // Steps back to the last digit, because the loop's own increment moves on to the next
        // flag.
        i = j - 1;
        break;
      }
      default: break;
    }
  }
  return f;
}

}  // namespace

// The OnClick closures made during the build capture this, so the tree must stay at its address
// for as long as its items live.
TMainMenuTree::TMainMenuTree(THandler onClick) : FOnClick(std::move(onClick)) {
  MainMenu.Name = QStringLiteral("MainMenu");
  ToolPopupMenu.Name = QStringLiteral("ToolPopupMenu");
  SystemMenu.Name = QStringLiteral("SystemMenu");
  WinampPopupMenu.Name = QStringLiteral("WinampPopupMenu");
  QuickMenu.Name = QStringLiteral("menu_Quick");
  build(QString::fromUtf16(MainMenuTable), MainMenu.Items);
  build(QStringLiteral("MenuItem1|이전 크기로(&R)||||MenuItem1Click\n"
                       "MenuItem2|이동(&M)||||MenuItem2Click\n"
                       "MenuItem3|크기 조정(&S)||||MenuItem3Click\n"
                       "MenuItem4|최소화(&N)||||MenuItem4Click\n"
                       "N8|최대화(&X)||||N8Click\n"
                       "N9|-\n"
                       "N10|닫기(&C)||Alt+F4|D|N10Click\n"),
        SystemMenu.Items);
}

// Each line holds name, caption, tag, shortcut, flags and handler, separated by bars; missing
// fields count as empty. Two leading spaces make one level, and the stack holds the path from the
// root to the latest item.
void TMainMenuTree::build(const QString& table, TMenuItem& root) {
  struct TLevel {
    TMenuItem* item;
    QString childHandler;
    bool inherited;  // the item's handler came from its parent
  };
  std::vector<TLevel> stack{{&root, QString(), false}};
  for (const QString& raw : table.split(u'\n')) {
    if (raw.trimmed().isEmpty()) continue;
    int indent = 0;
    while (indent < raw.size() && raw[indent] == u' ') ++indent;
    const int depth = indent / 2 + 1;
    QStringList f = raw.mid(indent).split(u'|');
    while (f.size() < 6) f << QString();
    // Cuts the path back to the new item's parent. An indent of 4 gives depth 3, which keeps the
    // root and two ancestors. A line may be at most one level deeper than the one before it;
    // otherwise the resize would add levels without an item.
    stack.resize(std::size_t(depth));
    TMenuItem* parent = stack.back().item;
    // A sub-menu runs no command of its parent's handler.
    if (stack.back().inherited && parent->Count() == 0) {
      // Needed only at the first child, when the parent turns out to be a sub-menu. A handler the
      // parent names itself is kept.
      FHandlers.remove(parent);
      parent->OnClick = nullptr;
    }
    auto item = std::make_unique<TMenuItem>(f[0], f[1], f[2].toInt(), TextToShortCut(f[3]));
    const TFlags flags = ParseFlags(f[4]);
    item->Visible = !flags.hidden;
    item->RadioItem = flags.radio;
    item->Checked = flags.checked;
    item->Enabled = !flags.disabled;
    item->Default = flags.isDefault;
    item->AutoCheck = flags.autoCheck;
    item->GroupIndex = flags.group;
    // A handler "*Name" goes to the descendants and leaves the item itself without one. An empty
    // field takes the name passed down, and "-" refuses it. The passed-down name reaches deeper
    // levels until another "*" replaces it.
    QString handler = f[5], childHandler = stack.back().childHandler;
    bool inherited = false;
    if (handler.startsWith(u'*')) {
      childHandler = handler.mid(1);
      handler.clear();
    } else if (handler.isEmpty()) {
      handler = stack.back().childHandler;
      inherited = true;
    }
    if (handler == QStringLiteral("-")) handler.clear();
    TMenuItem* added = parent->Add(std::move(item));
    if (added->ShortCut) FDefaultShortCuts.insert(added, added->ShortCut);
    if (!added->IsLine()) Register(added, handler);
    else if (!added->Name.isEmpty()) FByName.insert(added->Name.toUpper(), added);
    stack.push_back({added, childHandler, inherited});
  }
}

// Emptying both indexes comes first, since a new item can change which match is found first. A
// name already in use now leads to the new item.
void TMainMenuTree::Register(TMenuItem* item, const QString& handler) {
  FShortCutIndex.clear();
  FTagIndex.clear();
  if (!item->Name.isEmpty()) FByName.insert(item->Name.toUpper(), item);
  if (handler.isEmpty()) return;
  FHandlers.insert(item, handler);
  item->OnClick = [this, handler](TMenuItem* sender) { FOnClick(handler, sender); };
}

void TMainMenuTree::Forget(TMenuItem* item) {
  FShortCutIndex.clear();
  FTagIndex.clear();
  auto it = FByName.find(item->Name.toUpper());
  // The name may since have been registered for another item, whose entry must survive.
  if (it != FByName.end() && it.value() == item) FByName.erase(it);
  FHandlers.remove(item);
}

void TMainMenuTree::RestoreDefaultShortCuts() {
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* menu) {
    for (int i = 0; i < menu->Count(); ++i) {
      TMenuItem* item = menu->Items(i);
      // Items without a recorded default get 0, so generated items in these two menus lose their
      // shortcuts as well.
      item->ShortCut = FDefaultShortCuts.value(item, 0);
      walk(item);
    }
  };
  walk(&MainMenu.Items);
  walk(&SystemMenu.Items);
  FShortCutIndex.clear();
}

TMenuItem* TMainMenuTree::Item(const QString& name) const { return FByName.value(name.toUpper(), nullptr); }

namespace {
void IndexShortCuts(TMenuItem* menu, QHash<TShortCut, std::vector<TMenuItem*>>& index) {
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    // Parents are entered before their children, so each list keeps the depth-first order that
    // FindByShortCut relies on.
    if (item->ShortCut) index[item->ShortCut].push_back(item);
    IndexShortCuts(item, index);
  }
}
}  // namespace

TMenuItem* TMainMenuTree::FindByShortCut(TShortCut key) const {
  if (key == 0) return nullptr;
  if (FShortCutIndex.isEmpty()) IndexShortCuts(const_cast<TMenuItem*>(&MainMenu.Items), FShortCutIndex);
  // Enabled and OnClick can change without the index being emptied, so they are tested at each
  // lookup instead of being stored.
  for (TMenuItem* item : FShortCutIndex.value(key))
    if (item->ShortCut == key && item->Enabled && (item->OnClick || item->Count() > 0)) return item;
  return nullptr;
}

TMenuItem* TMainMenuTree::FindByTag(TMenuItem* menu, int tag) {
  if (!menu) return nullptr;
  // The whole level is searched before any sub-menu, so a direct child wins over a deeper item
  // with the same tag.
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    if (item->Count() == 0 && item->Tag == tag && item->OnClick) return item;
  }
  for (int i = 0; i < menu->Count(); ++i)
    if (menu->Items(i)->Count() > 0)
      if (TMenuItem* found = FindByTag(menu->Items(i), tag)) return found;
  return nullptr;
}

bool TMainMenuTree::ClickByTag(TMenuItem* menu, int tag) {
  TMenuItem* item = FindByTag(menu, tag);
  if (item) item->Click();
  return item != nullptr;
}

bool TMainMenuTree::ClickTag(TMenuItem* menu, int tag) {
  const QPair<TMenuItem*, int> key(menu, tag);
  auto it = FTagIndex.find(key);
  // A failed search is remembered too, as nullptr, until the tree changes. The item is copied out
  // before the click, because its handler may register items and so empty the index.
  TMenuItem* item = it != FTagIndex.end() ? it.value() : FTagIndex.insert(key, FindByTag(menu, tag)).value();
  if (item) item->Click();
  return item != nullptr;
}
