#pragma once
// Copying a key tree between two settings stores (registry and INI file) or inside one.
#include <QString>
#include "foundation/settings/ZuvRegistry.h"

// Values whose names contain "__" (option-set flags, remembered end-of-file modes) are not copied
// unless KeepFlagValues (a move of all settings to the other store). False when some key could not
// be read or written.
bool CopyRegistryKey(TZuvRegistry& Src, TZuvRegistry& Dst, const QString& SrcKey, const QString& DstKey,
                     bool KeepFlagValues = false);
