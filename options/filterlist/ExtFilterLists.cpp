/*
 * Moves the external filter list between the settings store, the check list and the format combo
 * boxes. Each entry has its own subkey, whose sorted name gives its place, and its "Merit" value
 * holds kind bits. Combo boxes show fixed items first and then the enabled entries that share a
 * kind bit, so a later choice is turned back into an entry by position alone.
 */
#include "options/filterlist/ExtFilterLists.h"
#include <QComboBox>
#include <QStringList>
#include <memory>
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/filterlist/ExtCodecForm.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/extfilters/ExtFilterEntries.h"

namespace {

// The entry names in list order; empty when the key does not open.
bool EntryNames(const QString& keyPath, QStringList& names) {
  TStoreKeyBlock key(keyPath);
  if (!key.Open()) return false;
  SettingsStore->GetKeyNames(names);
  // Text order equals number order only because saving pads the names to five digits: "00009"
  // sorts before "00010", whereas "9" would come after "10".
  names.sort();
  return true;
}

QString Child(const QString& parent, const QString& name) {
  return parent.endsWith(u'\\') ? parent + name : parent + u'\\' + name;
}

}  // namespace

// When the list's key does not open, the check list keeps what it had.
void LoadExtFilterCheckList(const QString& KeyPath, TExtFilterCheckList* CheckList) {
  QStringList names;
  if (!CheckList || !EntryNames(KeyPath, names)) return;
  CheckList->setUpdatesEnabled(false);
  {
    // Keeps the click handler from running while entries are freed and added; a single Click
    // follows at the end.
    const QSignalBlocker quiet(CheckList);
    CheckList->ClearEntries();
    for (const QString& name : names) {
      TStoreKeyBlock key(Child(KeyPath, name));
      if (!key.Open()) continue;
      auto entry = std::make_unique<TFakeFilter>();
      ReadExtFilterEntry(SettingsStore.get(), *entry);
      key.Close();
      // Both values are read before release() empties the pointer; inside the call the order of
      // the arguments is not fixed.
      const QString caption = entry->name;
      const bool checked = !entry->fDisabled;
      CheckList->AddEntry(caption, entry.release(), checked);
    }
  }
  CheckList->setUpdatesEnabled(true);
  if (CheckList->count() > 0) {
    const QSignalBlocker quiet(CheckList);
    CheckList->setCurrentRow(0);
    CheckList->item(0)->setSelected(true);
  }
  if (CheckList->count() > 0) CheckList->Click();
}

// Replaces the stored list as a whole, so deleted entries disappear and the numbering follows the
// rows on screen.
void SaveExtFilterCheckList(const QString& ParentPath, const QString& ListName, TExtFilterCheckList* CheckList) {
  if (!CheckList || !SettingsStore) return;
  // Held until the function returns, so it covers the deletions and the new entries together.
  const auto batch = SettingsStore->BatchWrites();
  {
    TStoreKeyBlock parent(ParentPath);
    if (parent.Open() && SettingsStore->KeyExists(ListName)) SettingsStore->DeleteKey(ListName);
  }
  const QString listPath = Child(ParentPath, ListName);
  {
    TStoreKeyBlock list(listPath);
    if (!list.Open()) return;
    // Whatever a failed delete left behind goes now.
    QStringList stale;
    SettingsStore->GetKeyNames(stale);
    for (const QString& name : stale) SettingsStore->DeleteKey(name);
    QStringList values;
    SettingsStore->GetValueNames(values);
    for (const QString& name : values) SettingsStore->DeleteValue(name);
  }
  for (int i = 0; i < CheckList->count(); ++i) {
    TFakeFilter* entry = CheckList->Entry(i);
    if (!entry) continue;
    // The check mark lives only in the list item until now; here it goes into the entry to be
    // written.
    entry->fDisabled = !CheckList->Checked(i);
    // Row 12 is stored as "00012". A row without an entry leaves a gap, which loading does not
    // mind.
    TStoreKeyBlock key(listPath + u'\\' + QString::asprintf("%.5d", i));
    if (key.Open()) WriteExtFilterEntry(*entry, SettingsStore.get());
  }
}

namespace {

// What a format list shows of an entry.
struct TListedEntry {
  DWORD kinds;
  QString name;
};

// The enabled entries under KeyPath, each key opened once for every list filled from them;
// false when the list's key cannot be opened.
bool EnabledEntries(const QString& KeyPath, std::vector<TListedEntry>& entries) {
  QStringList names;
  if (!EntryNames(KeyPath, names)) return false;
  for (const QString& name : names) {
    TStoreKeyBlock key(Child(KeyPath, name));
    if (!key.Open()) continue;
    // Both start at 0, which stands for enabled and for no kind at all; an entry with no kind bits
    // matches no combo box.
    std::int32_t disabled = 0, merit = 0;
    SettingsStore->TryReadInteger(QStringLiteral("Disabled"), disabled);
    SettingsStore->TryReadInteger(QStringLiteral("Merit"), merit);
    if (disabled != 0) continue;
    QString text;
    SettingsStore->TryReadString(QStringLiteral("name"), text);
    entries.push_back({DWORD(merit), text});
  }
  return true;
}

void FillFrom(const std::vector<TListedEntry>& entries, QComboBox* Combo, int FixedCount, DWORD KindMask) {
  // The choice is kept by position, not by name. With 3 fixed items, 2 matches and a remembered
  // index of 5, the count is 5, so the choice falls back to 0.
  const int remembered = Combo->currentIndex();
  while (Combo->count() > FixedCount) Combo->removeItem(Combo->count() - 1);
  for (const TListedEntry& e : entries)
    if (e.kinds & KindMask) Combo->addItem(QStringLiteral("* ") + e.name);
  Combo->setCurrentIndex(remembered < Combo->count() ? remembered : 0);
}

}  // namespace

void FillExtFilterCombo(const QString& KeyPath, QComboBox* Combo, int FixedCount, DWORD KindMask) {
  std::vector<TListedEntry> entries;
  if (Combo && EnabledEntries(KeyPath, entries)) FillFrom(entries, Combo, FixedCount, KindMask);
}

// A temporary candidate is built from the display name just to get its media types.
DWORD RegisteredKindMask(const QString& displayName) {
  TRegGraphFilter filter(displayName, MeritUseRegistered);
  return CodecKindMask(filter.FGuidList);
}

void FillExtFilterCombos(const std::vector<TExtFilterCombo>& combos) {
  std::vector<TListedEntry> entries;
  if (!EnabledEntries(ExtFilterListPath(), entries)) return;
  for (const TExtFilterCombo& c : combos)
    if (c.combo) FillFrom(entries, c.combo, c.fixedCount, c.kindMask);
}

// Item 4 behind 3 fixed items is the matching entry with index 1. This holds only while the combo
// box was filled with the same mask from the same stored list. A fixed item gives null.
TBaseGraphFilter* ExtFilterOfItem(const TExtFilterCombo& combo, int item, LONGLONG merit) {
  return item >= combo.fixedCount ? CreateExtFilter(item - combo.fixedCount, combo.kindMask, nullptr, merit) : nullptr;
}

void ShowCandidateSettings(QWidget* parent, TConfigHost* host, TBaseGraphFilter* candidate) {
  // Takes ownership at once, so the candidate is freed on every return, even without a host.
  std::unique_ptr<TBaseGraphFilter> owned(candidate);
  if (!owned || !host) return;
  ComPtr<IBaseFilter> filter;
  ComPtr<IUnknown> unk;
  // Failure and exception alike end without a dialog.
  try {
    if (FAILED(owned->CreateFilter(filter.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf()))) return;
  } catch (...) {
    return;
  }
  // The candidate is not needed once the filter exists; the two COM pointers hold their objects
  // while the dialog is open.
  owned.reset();
  if (filter) host->ShowFilterDialog(parent, filter.Get());
}

bool RunExtCodecManager(QWidget* parent, TConfigHost* host) {
  TExtCodecForm form(parent, host);
  // True only after OK, when OKClick has already run the save.
  return form.ShowModal() == 1;
}
