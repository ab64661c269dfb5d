/*
 * Searches a menu, copies it into a tree widget, and converts hot keys to text and back.
 * AddMenuNodes stores each item's address in its node and NodeItem reads it back, so both must use
 * the same role and column. HotKeyText and HotKeyOfText share the spellings of the two special
 * keys and must be changed together.
 */
#include "options/pages/KeyMenuTree.h"
#include <QStringList>
#include <QTreeWidget>

namespace {
constexpr int ItemRole = Qt::UserRole;
constexpr unsigned SlashKey = 0xBF, DivideKey = 0x6F;

QString ModifierText(TShortCut key) {
  QString text;
  if (key & scShift) text += QStringLiteral("Shift+");
  if (key & scCtrl) text += QStringLiteral("Ctrl+");
  if (key & scAlt) text += QStringLiteral("Alt+");
  return text;
}
}  // namespace

// An item is tested before its sub-menu. A disabled item is not returned itself, but its children
// are still searched.
TMenuItem* FindMenuItemByShortCut(TMenuItem* menu, TShortCut shortCut) {
  if (!menu || shortCut == 0) return nullptr;
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    if (item->ShortCut == shortCut && item->Enabled) return item;
    if (item->Count() > 0)
      if (TMenuItem* found = FindMenuItemByShortCut(item, shortCut)) return found;
  }
  return nullptr;
}

QString MenuNodeText(const TMenuItem* item) {
  const QString caption = QString(item->Caption).remove(u'&');
  return item->ShortCut ? caption + QStringLiteral(" - ") + ShortCutToText(item->ShortCut) : caption;
}

void AddMenuNodes(QTreeWidget* tree, QTreeWidgetItem* parent, TMenuItem* menu, const TMenuItem* skip) {
  if (!menu) return;
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    // A skipped item takes its whole sub-menu with it, since the recursion is not reached.
    if (item->IsLine() || item->Name.isEmpty() || item == skip) continue;
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, MenuNodeText(item));
    // The node holds a bare address and owns nothing, so the menu items must outlive the tree.
    node->setData(0, ItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    if (item->Count() > 0) AddMenuNodes(tree, node, item, skip);
  }
}

TMenuItem* NodeItem(const QTreeWidgetItem* node) {
  return node ? reinterpret_cast<TMenuItem*>(node->data(0, ItemRole).value<quintptr>()) : nullptr;
}

QString MenuItemPath(const TMenuItem* item) {
  QStringList parts{QString(item->Caption).remove(u'&')};
  // Ancestors with an empty caption are passed over and do not count towards the limit of four
  // parts.
  for (const TMenuItem* p = item->Parent(); p && parts.size() < 4; p = p->Parent())
    if (!p->Caption.isEmpty()) parts.prepend(QString(p->Caption).remove(u'&'));
  return parts.join(QStringLiteral("->"));
}

QString HotKeyText(TShortCut key) {
  // The low byte is the key and the high byte the modifiers, so Ctrl with SlashKey gives "Ctrl+/".
  if ((key & 0xFF) == SlashKey) return ModifierText(key) + u'/';
  if ((key & 0xFF) == DivideKey) return ModifierText(key) + QStringLiteral("Devide");
  return ShortCutToText(key);
}

TShortCut HotKeyOfText(const QString& text) {
  if (text.contains(QStringLiteral("Devide"))) {
    // The letter A takes the key's place so that TextToShortCut can parse the modifiers:
    // "Ctrl+Devide" becomes "Ctrl+A". The mask then drops the A, and DivideKey fills the low byte.
    const TShortCut modifiers = TextToShortCut(QString(text).replace(QStringLiteral("Devide"), QStringLiteral("A"))) & 0xFF00;
    return TShortCut(modifiers | DivideKey);
  }
  if (text.contains(u'/')) {
    const TShortCut modifiers = TextToShortCut(QString(text).replace(u'/', u'A')) & 0xFF00;
    return TShortCut(modifiers | SlashKey);
  }
  return TextToShortCut(text);
}
