/*
 * Stores where playback of a medium stopped, one integer per medium under the LastPosition key,
 * and reads it back. ResumeValueName builds the name that both the writer and the reader need;
 * positions shrink by 100000 on writing and grow back on reading, losing the remainder.
 */
#include "player/playback/ResumeStore.h"

#include <QStringList>
#include <QUrl>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"

namespace {
QString storeKey() { return IdentityKeyPath() + QStringLiteral("\\LastPosition"); }
}  // namespace

QString StripUrlUserInfo(const QString& source) {
  const int scheme = source.indexOf(QStringLiteral("://"));
  if (scheme <= 0) return source;
  const int hostStart = scheme + 3;
  int hostEnd = source.indexOf(u'/', hostStart);
  if (hostEnd < 0) hostEnd = source.size();
  const int at = source.lastIndexOf(u'@', hostEnd - 1);
  if (at < hostStart) return source;
  return source.left(hostStart) + source.mid(at + 1);
}

QString ResumeValueName(const QString& clipRange, const QString& source) { return clipRange + StripUrlUserInfo(source); }

void WriteResumePosition(const QString& name, std::int64_t position, std::int64_t duration) {
  if (!SettingsStore) return;
  TStoreKeyBlock key(storeKey());
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  while (names.size() > 100) {
    SettingsStore->DeleteValue(names.front());
    names.removeFirst();
  }
  std::int64_t p = position / 100000;
  const std::int64_t t = duration / 100000;
  // With a duration of 6000000000, t is 60000, so from 59970 on the value is deleted. A zero
  // duration always ends here.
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
