#pragma once
// Menus as the player builds them: a tree of items with names, tags, shortcuts and click
// handlers, independent of how a pop-up is shown. A presenter shows a pop-up and returns when it
// closes; the chosen item is clicked afterwards, as a menu command arrives after the menu loop.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

// The texts key maps store: "Ctrl+O", "Shift+Del", "Ctrl+Alt+Enter", "Num +", "F5", ",".
QString ShortCutToText(TShortCut shortCut);
// 0 for a text that names no key. Modifiers may come in any order; "^" is Ctrl.
TShortCut TextToShortCut(const QString& text);
// The shortcut a key press stands for (0 for a key without a virtual-key code).
TShortCut ShortCutOfKeyEvent(const class QKeyEvent& event);

class TMenuItem {
 public:
  TMenuItem() = default;
  TMenuItem(const QString& name, const QString& caption, int tag = 0, TShortCut shortCut = 0);
  virtual ~TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  QString Name;
  QString Caption;  // "-" is a separator
  QString Hint;
  int Tag = 0;
  TShortCut ShortCut = 0;
  bool Checked = false, Enabled = true, Visible = true, RadioItem = false, Default = false;
  bool AutoCheck = false, Break = false;
  // A sub-menu whose handler runs as it opens (it fills its items then).
  bool ClickOnOpen = false;
  int GroupIndex = 0;
  std::function<void(TMenuItem*)> OnClick;

  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems[std::size_t(index)].get(); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  int IndexOf(const TMenuItem* item) const;
  bool IsLine() const { return Caption == QStringLiteral("-"); }

  TMenuItem* Add(std::unique_ptr<TMenuItem> item);
  TMenuItem* Insert(int index, std::unique_ptr<TMenuItem> item);
  void Delete(int index);
  void Clear();

  // As the user choosing it: an auto-check item flips its mark, then the handler runs.
  virtual void Click();
  // The first item of this subtree (depth first, this one included) with the name, without case.
  TMenuItem* Find(const QString& name);

 private:
  TMenuItem* FParent = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

// One item without its sub-items; CloneMenuItems copies sub-items into target, recursively: Tag, Caption, OnClick, Checked, Enabled,
// RadioItem, ShortCut, GroupIndex, Visible, Break, Hint (and Name).
std::unique_ptr<TMenuItem> CopyMenuItem(const TMenuItem& source);
void CloneMenuItems(const TMenuItem& source, TMenuItem& target);

class QMenu;
class QAction;
// The Qt menu of an item's sub-items (hidden items left out, radio items grouped per group
// index); items maps each action back to its item when given.
void FillQMenu(QMenu& into, TMenuItem& parent, std::map<QAction*, TMenuItem*>* items);

class TPopupMenu {
 public:
  QString Name;
  TMenuItem Items;
  std::function<void()> OnPopup;
  // A skin's user menu keeps its entry lines here.
  QStringList UserEntries;
  // The picture down the menu's left side; none when null.
  QImage SideBar;
  bool IsUserMenu = false;
  // Shows the menu at a screen point; returns when it has closed and the chosen item was clicked.
  void Popup(QPoint screen);
};

// Shows pop-ups. The default builds a QMenu and runs it; tests put a recorder in its place.
class IMenuPresenter {
 public:
  virtual ~IMenuPresenter() = default;
  // Returns the chosen item (nullptr when none); the menu stays the caller's.
  virtual TMenuItem* Run(TPopupMenu& menu, QPoint screen) = 0;
};
void SetMenuPresenter(IMenuPresenter* presenter);  // nullptr: the QMenu presenter
IMenuPresenter& MenuPresenter();

// True while a pop-up is open.
extern bool MenuLoopActive;

// Told what the open pop-ups do: the menu loop's start and end, the idle moments while the
// pointer moves with a menu open, and a chosen command. The program may put its own in place
// (keeping the one it replaced).
class TPopupList {
 public:
  virtual ~TPopupList() = default;
  // The base keeps MenuLoopActive.
  virtual void EnterMenuLoop() { MenuLoopActive = true; }
  virtual void ExitMenuLoop() { MenuLoopActive = false; }
  // True closes the open menus without a choice.
  virtual bool EnterIdle() { return false; }
  virtual void Command() {}
};
TPopupList& PopupList();
// nullptr puts the base back; returns the one replaced.
TPopupList* SetPopupList(TPopupList* list);
