#pragma once
// The menu as the keys page and its chooser show it, and the shortcut texts of the global
// hot-key list.
#include <QString>
#include "platform/vcl/Menus.h"

class QTreeWidget;
class QTreeWidgetItem;

// Depth first below menu: the first enabled item with the shortcut; 0 finds nothing.
TMenuItem* FindMenuItemByShortCut(TMenuItem* menu, TShortCut shortCut);
// The caption, and " - " with the shortcut text when the item has one.
QString MenuNodeText(const TMenuItem* item);
// One node per item of menu (not separators, nameless items or skip), with their sub-trees.
void AddMenuNodes(QTreeWidget* tree, QTreeWidgetItem* parent, TMenuItem* menu, const TMenuItem* skip);
TMenuItem* NodeItem(const QTreeWidgetItem* node);
// The path of an item: its caption and those of up to three named ancestors, outermost first.
QString MenuItemPath(const TMenuItem* item);
// The hot-key list's text of a key: the slash and the keypad's divide key have texts of their
// own ("/", "Devide"); and back.
QString HotKeyText(TShortCut key);
TShortCut HotKeyOfText(const QString& text);
