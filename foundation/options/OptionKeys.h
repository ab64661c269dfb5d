#pragma once
// The keys the option loaders read: the identity key and the option area below it, each held
// open on SettingsStore for one block and closed at its end, also when a read raises.
#include <QString>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"

inline QString IdentityKeyPath() { return SettingsRegistryKey + SettingsIdentityKey; }
inline QString OptionAreaPath() { return IdentityKeyPath() + u'\\' + OptionAreaKey; }
// The shortcut (direct-go) list: value name = a folder or file, data = its title or 0.
inline QString OpenListKeyPath() { return IdentityKeyPath() + QStringLiteral("\\OpenList"); }

class TStoreKeyBlock {
 public:
  explicit TStoreKeyBlock(const QString& key, bool create = true)
      : FOpen(SettingsStore && SettingsStore->OpenKey(key, create)) {}
  // A failed open still holds the store in registry mode: close in every case.
  ~TStoreKeyBlock() { Close(); }
  TStoreKeyBlock(const TStoreKeyBlock&) = delete;
  TStoreKeyBlock& operator=(const TStoreKeyBlock&) = delete;
  bool Open() const { return FOpen; }
  void Close() {
    if (FClosed) return;
    FClosed = true;
    if (SettingsStore) SettingsStore->CloseKey();
  }

 private:
  bool FOpen;
  bool FClosed = false;
};

// Reads one option of the table by its stored name, with its rules.
inline void ReadNamedOption(const char16_t* name) {
  if (const TOptionInfo* info = FindOption(QString::fromUtf16(name))) ReadOptionValue(*info);
}
