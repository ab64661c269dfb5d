#pragma once
// Copying a key tree between two settings stores (registry and INI file) or inside one.
#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>
#include "foundation/settings/ZuvRegistry.h"

// Values whose names contain "__" (option-set flags, remembered end-of-file modes) are not copied
// unless KeepFlagValues (a move of all settings to the other store). False when some key could not
// be read or written.
bool CopyRegistryKey(TZuvRegistry& Src, TZuvRegistry& Dst, const QString& SrcKey, const QString& DstKey,
                     bool KeepFlagValues = false);

// The values of the key the store has open, the unnamed one included: texts, numbers and bytes
// (other types are left out).
struct TStoreValue {
  QString Name;
  std::variant<QString, std::int32_t, QByteArray> Data;
};
std::vector<TStoreValue> ReadStoreValues(TZuvRegistry& reg);
