#pragma once
// What the menu rebuild reads of the settings store, kept from one rebuild to the next while
// nothing wrote to the store (by this process or another one): a menu that opens again without
// a change reads nothing twice. In portable mode the settings are in memory and nothing is kept.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>
#include "platform/win32/registry/RegistryApi.h"

class TMenuSettingsCache {
 public:
  // At the start of a rebuild: forgets everything when the store changed since.
  void Refresh();

  // The option area opens (it is not made); its values, with their defaults, as the option-area
  // key reads them.
  bool AreaOpens();
  bool Bool(const QString& name, bool def);
  int Integer(const QString& name, int def);
  QString String(const QString& name, const QString& def);
  std::vector<double> Doubles(const QString& name);

  // A key's sub-keys and its values with their text (null for a value that is no string); the
  // key is made when it is missing.
  QStringList SubKeys(const QString& path);
  std::vector<std::pair<QString, QString>> Values(const QString& path);
  // One value of a key that is not made when missing; def (or nothing) when key or value is.
  QString KeyString(const QString& path, const QString& name, const QString& def);
  std::optional<int> KeyInteger(const QString& path, const QString& name);

 private:
  template <class Read>
  QVariant remembered(const QString& id, Read read);
  bool FKeep = false;
  TRegistryStamp FStamp;
  QHash<QString, QVariant> FValues;
};
