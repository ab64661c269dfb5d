#pragma once
// The main window's static menu tree: every command item with its name, Tag, default shortcut
// and handler. Items are found by name through an index; handlers are named, and the window
// binds the names it implements.
#include <QHash>
#include <QPair>
#include <vector>
#include <functional>
#include "platform/vcl/Menus.h"

// Marks a list item and unmarks the other items of its menu.
inline void CheckAlone(TMenuItem* item) {
  if (TMenuItem* parent = item->Parent())
    for (int i = 0; i < parent->Count(); ++i) parent->Items(i)->Checked = parent->Items(i) == item;
}

// Marks one of a run of consecutive radio children starting at first.
inline void MarkInRun(TMenuItem* menu, int first, int count, int value) {
  if (!menu) return;
  for (int i = 0; i < count && first + i < menu->Count(); ++i) menu->Items(first + i)->Checked = i == value;
}

class TMainMenuTree {
 public:
  using THandler = std::function<void(const QString& handler, TMenuItem* item)>;
  // Every item's OnClick calls onClick with its handler's name.
  explicit TMainMenuTree(THandler onClick);

  TPopupMenu MainMenu, ToolPopupMenu, SystemMenu, WinampPopupMenu, QuickMenu;

  // The item of that name (static or generated and registered), without case; nullptr if none.
  TMenuItem* Item(const QString& name) const;
  QString HandlerOf(const TMenuItem* item) const { return FHandlers.value(item); }
  // Generated items join the index under their own names and leave it with Forget.
  void Register(TMenuItem* item, const QString& handler);
  void Forget(TMenuItem* item);
  // The first enabled item whose shortcut is key (depth first; hidden items count). Searched
  // through an index of the tree's shortcuts; whoever changes shortcuts calls ShortCutsChanged.
  TMenuItem* FindByShortCut(TShortCut key) const;
  void ShortCutsChanged() { FShortCutIndex.clear(); }
  // The shortcut the table gives the item (0 for generated items).
  TShortCut DefaultShortCutOf(const TMenuItem* item) const { return FDefaultShortCuts.value(const_cast<TMenuItem*>(item), 0); }
  // Every static item gets the shortcut of the table back.
  void RestoreDefaultShortCuts();

  // The first item below menu with the tag that has no sub-items and a handler; then the
  // sub-menus in order (the dispatcher's tag mode). ClickTag remembers its answers until the
  // tree changes.
  static TMenuItem* FindByTag(TMenuItem* menu, int tag);
  static bool ClickByTag(TMenuItem* menu, int tag);
  bool ClickTag(TMenuItem* menu, int tag);

 private:
  void build(const QString& table, TMenuItem& root);
  THandler FOnClick;
  QHash<QString, TMenuItem*> FByName;
  QHash<const TMenuItem*, QString> FHandlers;
  QHash<TMenuItem*, TShortCut> FDefaultShortCuts;
  mutable QHash<TShortCut, std::vector<TMenuItem*>> FShortCutIndex;
  QHash<QPair<TMenuItem*, int>, TMenuItem*> FTagIndex;
};
