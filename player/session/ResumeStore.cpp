/*
 * Keeps one resume position per medium as a settings value; writing divides by 100000 and reading
 * multiplies back, so both must change together.
 */
#include "player/session/ResumeStore.h"

#include <QStringList>
#include <QUrl>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"

namespace {
QString storeKey() { return IdentityKeyPath() + QStringLiteral("\\LastPosition"); }
}  // namespace

QString ResumeValueName(const QString& clipRange, const QString& source) { return clipRange + StripUrlUserInfo(source); }

void WriteResumePosition(const QString& name, std::int64_t position, std::int64_t duration) {
  if (!SettingsStore) return;
  TStoreKeyBlock key(storeKey());
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  // Names go from the front of the list, whichever media they belong to.
  while (names.size() > 100) {
    SettingsStore->DeleteValue(names.front());
    names.removeFirst();
  }
  std::int64_t p = position / 100000;
  const std::int64_t t = duration / 100000;
  // With t = 6000 (one minute), p from 5970 up becomes 0 and the value is deleted below; zero
  // duration gives -30, which p = 0 already reaches.
  if (p >= t - 30) p = 0;
  if (p > 0) SettingsStore->WriteInteger(name, std::int32_t(p));
  else if (SettingsStore->ValueExists(name)) SettingsStore->DeleteValue(name);
}

std::int64_t ReadResumePosition(const QString& name) {
  if (!SettingsStore) return 0;
  TStoreKeyBlock key(storeKey(), false);
  if (!key.Open()) return 0;
  return std::int64_t(ReadOptionInteger(name, 0)) * 100000;
}
