#pragma once
// The user's filter lists between the settings store and the option pages' controls. Each
// operation opens the keys it needs itself, so a graph build on another thread never sees them.
#include <QString>
#include <vector>
#include "platform/win32/WinTypes.h"

class QComboBox;
class TExtFilterCheckList;

// Fills the list from the entries under KeyPath, the first current and selected; a key that
// cannot be opened leaves the list as it is.
void LoadExtFilterCheckList(const QString& KeyPath, TExtFilterCheckList* CheckList);
// Replaces ParentPath\ListName with the list's entries ("00000", ...), a check mark stored as
// "Disabled" 0.
void SaveExtFilterCheckList(const QString& ParentPath, const QString& ListName, TExtFilterCheckList* CheckList);
// Keeps the first FixedCount items and appends "* name" for each enabled entry under KeyPath
// whose kind mask shares a bit with KindMask; the selection stays where it still exists, else item 0.
void FillExtFilterCombo(const QString& KeyPath, QComboBox* Combo, int FixedCount, DWORD KindMask);
// The kind mask of a registered filter: the kinds its registered input types overlap.
DWORD RegisteredKindMask(const QString& displayName);

class QWidget;
class TBaseGraphFilter;
class TConfigHost;
// A drop-down list of fixed items followed by the enabled external entries of a kind.
struct TExtFilterCombo {
  QComboBox* combo;
  int fixedCount;
  DWORD kindMask;
};
// Refills each list from the external codec list, keeping the selections; the list is read once
// for all of them.
void FillExtFilterCombos(const std::vector<TExtFilterCombo>& combos);
// The external entry an item of such a list stands for, as a candidate (nil for a fixed item).
TBaseGraphFilter* ExtFilterOfItem(const TExtFilterCombo& combo, int item, LONGLONG merit);
// Makes the candidate's filter (freeing the candidate) and shows its settings through the main
// window's filter dialog; nothing without a candidate or a filter.
void ShowCandidateSettings(QWidget* parent, TConfigHost* host, TBaseGraphFilter* candidate);
// The codec manager over parent; true when it closed with OK (the lists then refill).
bool RunExtCodecManager(QWidget* parent, TConfigHost* host);
