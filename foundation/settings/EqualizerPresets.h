#pragma once
// The built-in equaliser presets, written below the identity key's "EqulizerList".
#include <QString>

// The key of the presets, one subkey a preset.
QString EqualizerPresetListKey();
// A preset's name names one key below the list, never a path.
bool IsEqualizerPresetName(const QString& name);

// Writes the nineteen built-in presets when "EqulizerList" has no preset yet, or always with
// force (other presets are left alone).
void WriteDefaultEqualizerPresets(bool force);

