#pragma once
// The built-in equaliser presets, written below the identity key's "EqulizerList".
#include <QString>

// Writes the nineteen built-in presets when "EqulizerList" has no preset yet, or always with
// force (other presets are left alone).
void WriteDefaultEqualizerPresets(bool force);

