#pragma once
// The built-in equaliser presets, written below the identity key's "EqulizerList".
#include <QString>
#include <QStringList>

// The key of the presets, one subkey a preset.
QString EqualizerPresetListKey();
// A preset's name names one key below the list, never a path.
bool IsEqualizerPresetName(const QString& name);

// The presets' names in the store's order (the list key is made when missing).
QStringList EqualizerPresetNames();
// A preset's ten band values "0" .. "9" (tenths of a decibel, a missing band 0); false when no
// preset has the name.
bool ReadEqualizerPreset(const QString& name, int bands[10]);
bool WriteEqualizerPreset(const QString& name, const int bands[10]);
// False when no preset has the name.
bool DeleteEqualizerPreset(const QString& name);

// Writes the nineteen built-in presets when "EqulizerList" has no preset yet, or always with
// force (other presets are left alone).
void WriteDefaultEqualizerPresets(bool force);

