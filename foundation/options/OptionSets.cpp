/*
 * Makes another named option set current, or copies it over the current one, and lists the sets
 * that exist. SelectOptionSet saves the player state into the old area, changes OptionAreaKey or
 * the area's contents, and then loads all options from the result. It compares the renderer values
 * stored before and after to decide whether the medium must be reopened. Keys are opened one block
 * at a time, and each block is closed before the next step opens its own.
 */
#include "foundation/options/OptionSets.h"
#include <algorithm>
#include <array>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionWindows.h"
#include "foundation/options/RegistryCopy.h"

namespace {

const QString kDefaultArea = QStringLiteral("OptionArea");
const QString kDefaultSet = QStringLiteral("_*_");

// The three values whose change makes the medium reopen.
using TRendererValues = std::array<std::int32_t, 3>;

TRendererValues readRendererValues(bool saveState) {
  // The same values serve as read defaults below, so an area that cannot be opened compares equal
  // to one that lacks these values.
  TRendererValues v{5, 0, 0};
  TStoreKeyBlock key(OptionAreaPath());
  if (!key.Open()) return v;
  // Saved while the old area is still current and its key open; after the switch the state would
  // land in the new set.
  if (saveState) SavePlayerState();
  v = {ReadOptionInteger(QStringLiteral("VideoRenderDevice"), 5), ReadOptionInteger(QStringLiteral("AudioOutDevice_1"), 0),
       ReadOptionInteger(QStringLiteral("DoubleSampling"), 0)};
  return v;
}

// Replaces the current area's contents by a copy of the set.
void copySetOverArea(const QString& setPath, const QString& setArea) {
  // The set is the current area: deleting it first would lose it, and it already is the copy.
  if (OptionAreaKey.compare(setArea, Qt::CaseInsensitive) == 0) return;
  {
    // A named area lies below "OptionList" under the set's name, the default one directly below
    // the identity key. The old key is deleted whole, so values that the set lacks do not survive
    // the copy.
    const bool named = OptionAreaKey != kDefaultArea;
    TStoreKeyBlock parent(named ? IdentityKeyPath() + QStringLiteral("\\OptionList") : IdentityKeyPath(), false);
    const QString child = named ? SelectedOptionSet : kDefaultArea;
    if (parent.Open() && SettingsStore->KeyExists(child)) SettingsStore->DeleteKey(child);
  }
  CopyRegistryKey(*SettingsStore.get(), *SettingsStore.get(), setPath, OptionAreaPath());
}

}  // namespace

void SelectOptionSet(const QString& Name, bool ReopenOnChange) {
  if (!SettingsStore) return;
  // Kept across LoadAllOptions and put back at the end, so switching sets does not change it.
  const bool restoreAutoConfig = RestoreAutoConfig;
  const TRendererValues before = readRendererValues(true);
  bool reopen = false;
  if (Name.isEmpty() || Name == kDefaultSet) {
    OptionAreaKey = kDefaultArea;
    SelectedOptionSet = kDefaultSet;
  } else {
    const QString setArea = QStringLiteral("OptionList\\") + Name;
    const QString setPath = IdentityKeyPath() + u'\\' + setArea;
    bool copyThenSelect = false;
    {
      // Opened with create on, so a name without a key gets an empty one; both flags then read
      // false and the new set simply becomes current.
      TStoreKeyBlock set(setPath);
      if (set.Open()) {
        reopen = ReadOptionBool(QStringLiteral("__ReOpenOptionSelect"), false);
        copyThenSelect = ReadOptionBool(QStringLiteral("__CopyThenSelect"), false);
      }
    }
    if (copyThenSelect) {
      // OptionAreaKey and SelectedOptionSet stay as they are here: the current area only takes
      // over the set's contents.
      copySetOverArea(setPath, setArea);
    } else {
      OptionAreaKey = setArea;
      SelectedOptionSet = Name;
    }
  }
  const TRendererValues after = readRendererValues(false);
  LoadAllOptions();
  TOptionWindows* w = OptionWindows();
  // Must follow LoadAllOptions, so that the medium reopens with the new values.
  if (w && ReopenOnChange && (reopen || before != after)) w->ReLoadMovie(false);
  RestoreAutoConfig = restoreAutoConfig;
  if (w) {
    w->ConfigListFill();
    w->LoadPixelShader(w->MainState().FCurrentPixelShader, true);
  }
}

QString OptionSetKeyPath(const QString& name) { return IdentityKeyPath() + QStringLiteral("\\OptionList\\") + name; }

bool ReadOptionSetList(std::vector<TOptionSetEntry>& sets, bool create) {
  sets.clear();
  QStringList names;
  {
    TStoreKeyBlock list(IdentityKeyPath() + QStringLiteral("\\OptionList"), create);
    if (!list.Open()) return false;
    SettingsStore->GetKeyNames(names);
  }
  // The names were collected first, so the list key is closed before each set is opened. A set
  // that cannot be opened stays listed, with its place as order.
  for (int i = 0; i < names.size(); ++i) {
    TStoreKeyBlock set(OptionSetKeyPath(names[i]), false);
    if (set.Open())
      sets.push_back({names[i], ReadOptionInteger(QString(), i), ReadOptionBool(QStringLiteral("__ConfigListSelected"), true)});
    else
      sets.push_back({names[i], i, true});
  }
  // With A stored as 2, B at place 1 without an order and C stored as 1, the result is B, C, A: B
  // and C tie and keep their key order.
  std::stable_sort(sets.begin(), sets.end(), [](const TOptionSetEntry& a, const TOptionSetEntry& b) { return a.order < b.order; });
  return true;
}
