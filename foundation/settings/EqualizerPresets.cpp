/*
 * Keeps equaliser presets as subkeys of one list key, each holding ten integers under the value
 * names "0" to "9". The functions that touch the store open a key by its full path, work on it and
 * close it, so the store is reserved to the calling thread just for that span. A key the same
 * thread had open before is closed on the way and has to be opened again by its owner.
 */
#include "foundation/settings/EqualizerPresets.h"

#include "foundation/settings/SettingsStore.h"

namespace {

// The array position becomes the value name: the second band of "Laptop", 50, is stored as value
// "1" and means 5.0 dB at 170 Hz.
struct TEqualizerPreset {
  const char* name;
  int bands[10];  // tenths of a decibel at 80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000 Hz
};

const TEqualizerPreset DefaultEqualizerPresets[] = {
    {"(Default)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Classical", {0, 0, 0, 0, 0, 10, -40, -40, -40, -50}},
    {"Club", {0, 0, 10, 20, 20, 20, 10, 0, 0, 0}},
    {"Dance", {50, 40, 20, -5, 0, -20, -30, -20, 0, 0}},
    {"Full Bass", {50, 50, 50, 30, 10, -10, -30, -50, -50, -50}},
    {"Full Bass && Treble", {30, 20, 0, -30, -20, 10, 40, 50, 50, 50}},
    {"Full Treble", {-50, -50, -50, -20, 10, 50, 80, 80, 80, 90}},
    {"Laptop", {15, 50, 25, -20, -10, 5, 15, 30, 50, 60}},
    {"Large Hall", {50, 50, 30, 20, 0, -20, -30, -30, 0, 0}},
    {"Live", {-30, 0, 10, 15, 20, 20, 10, 5, 5, 0}},
    {"Loudness", {90, 70, 50, 20, 0, 10, 20, 50, 70, 90}},
    {"Party", {30, 30, 0, 0, 0, 0, 0, 0, 30, 30}},
    {"Pop", {-10, 15, 25, 25, 15, -10, -20, -20, -10, -10}},
    {"Reggae", {0, 0, -5, -30, 0, 30, 30, 0, 0, 0}},
    {"Rock", {40, 30, -30, -40, -20, 20, 40, 40, 40, 40}},
    {"Ska", {-10, -20, -10, 0, 10, 20, 30, 35, 30, 25}},
    {"Soft", {15, 5, -5, -15, -5, 15, 30, 40, 45, 50}},
    {"Soft Rock", {15, 15, 10, -5, -15, -25, -15, -5, 10, 30}},
    {"Techno", {30, 30, 0, -30, -20, 0, 20, 30, 30, 20}},
};

}  // namespace

QString EqualizerPresetListKey() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\EqulizerList"); }

// An empty name would address the list itself, which DeleteKey in INI mode would erase with all
// its presets; a backslash would lead to another level of the tree.
bool IsEqualizerPresetName(const QString& name) { return !name.isEmpty() && !name.contains(u'\\'); }

QStringList EqualizerPresetNames() {
  QStringList names;
  if (SettingsStore && SettingsStore->OpenKey(EqualizerPresetListKey(), true)) SettingsStore->GetKeyNames(names);
  if (SettingsStore) SettingsStore->CloseKey();
  return names;
}

// Leaves bands untouched when it returns false, so the result must be tested before they are used.
bool ReadEqualizerPreset(const QString& name, int bands[10]) {
  if (!SettingsStore || !IsEqualizerPresetName(name)) return false;
  const bool found = SettingsStore->OpenKey(EqualizerPresetListKey() + u'\\' + name, false);
  if (found) {
    for (int i = 0; i < 10; ++i) {
      std::int32_t v = 0;
      bands[i] = SettingsStore->TryReadInteger(QString::number(i), v) ? v : 0;
    }
  }
  SettingsStore->CloseKey();
  return found;
}

bool WriteEqualizerPreset(const QString& name, const int bands[10]) {
  if (!SettingsStore || !IsEqualizerPresetName(name)) return false;
  const bool open = SettingsStore->OpenKey(EqualizerPresetListKey() + u'\\' + name, true);
  if (open)
    for (int i = 0; i < 10; ++i) SettingsStore->WriteInteger(QString::number(i), bands[i]);
  SettingsStore->CloseKey();
  return open;
}

bool DeleteEqualizerPreset(const QString& name) {
  if (!SettingsStore || !IsEqualizerPresetName(name)) return false;
  // The order matters: name is relative to the list key just opened, and KeyExists is asked first
  // because DeleteKey in INI mode returns true even when nothing matched.
  const bool deleted = SettingsStore->OpenKey(EqualizerPresetListKey(), true) && SettingsStore->KeyExists(name) &&
                       SettingsStore->DeleteKey(name);
  SettingsStore->CloseKey();
  return deleted;
}

void WriteDefaultEqualizerPresets(bool force) {
  TZuvRegistry* store = SettingsStore.get();
  if (!store) return;
  const QString listKey = EqualizerPresetListKey();
  if (!store->OpenKey(listKey, true)) {
    store->CloseKey();
    return;
  }
  if (!force) {
    QStringList names;
    store->GetKeyNames(names);
    // From here force means "write": an empty list sets it, while a single preset of any name is
    // enough to keep the built-in ones out.
    force = names.isEmpty();
  }
  store->CloseKey();
  if (!force) return;
  for (const TEqualizerPreset& preset : DefaultEqualizerPresets) {
    // Only the ten bands of the built-in names are overwritten; a preset that does not open is
    // skipped and the loop goes on.
    if (store->OpenKey(listKey + QLatin1Char('\\') + QString::fromUtf8(preset.name), true)) {
      for (int band = 0; band < 10; ++band) store->WriteInteger(QString::number(band), preset.bands[band]);
    }
    store->CloseKey();
  }
}
