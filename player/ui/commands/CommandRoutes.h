#pragma once
// How the dispatcher carries out the command ids that go through the menu tree: pop up a
// sub-menu (or a child of one) under the control, click an item, or click the first item of a
// sub-menu that carries a Tag. Ids not listed are acted on directly or not at all.
#include <QString>
#include <optional>
#include <vector>

enum class TCommandRoute { PopUp, PopUpChild, Click, TagIn };

struct TCommandTarget {
  TCommandRoute Route;
  QString Menu;  // the menu item's name
  int Arg = 0;   // the Tag (TagIn) or the child index (PopUpChild)
};

std::optional<TCommandTarget> CommandTarget(int id);
// Every id of the table, ascending.
std::vector<int> CommandTargetIds();
