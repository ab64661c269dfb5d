/*
 * Publishes the program-wide store through an atomic pointer and replaces it while other threads
 * may be using it. A replaced object goes to Retired and is deleted once no thread holds its lock;
 * ReplaceLock guards that list and serialises replacements.
 */
#include "foundation/settings/SettingsStore.h"

#include <mutex>
#include <vector>

TSettingsStoreRef SettingsStore;

namespace {

std::mutex ReplaceLock;
std::vector<TZuvRegistry*> Retired;  // replaced objects not yet known to be idle

bool IsIdle(TZuvRegistry* store) {
  if (!store->TryLock()) return false;
  // The lock can be re-entered, so TryLock also succeeds for a thread with its own key open; the
  // count tells that case apart.
  const bool idle = store->LockCount() == 0;
  store->Unlock();
  return idle;
}

void FreeIdleRetired() {
  for (auto it = Retired.begin(); it != Retired.end();) {
    if (IsIdle(*it)) {
      delete *it;
      it = Retired.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void CreateSettingsStore() {
  std::lock_guard guard(ReplaceLock);
  auto* fresh = new TZuvRegistry(UseIniSettings);
  fresh->SetRootKey(HKEY_CURRENT_USER);
  TZuvRegistry* old = SettingsStore.FStore.load();
  if (old) old->Lock();  // a thread between OpenKey and CloseKey finishes first
  // Published only after the root key is set; the release order pairs with the acquire in get().
  SettingsStore.FStore.store(fresh, std::memory_order_release);
  if (old) {
    old->Unlock();
    Retired.push_back(old);
  }
  FreeIdleRetired();
}

void FinalizeSettingsStore() {
  std::lock_guard guard(ReplaceLock);
  if (TZuvRegistry* old = SettingsStore.FStore.exchange(nullptr)) Retired.push_back(old);
  FreeIdleRetired();
  // Objects a thread still holds are left alone rather than freed under it.
  Retired.clear();
}

bool ReadOptionBool(const QString& name, bool def) {
  std::int32_t value = 0;
  TZuvRegistry* store = SettingsStore.get();
  // The pointer is fetched once, so the null test and the read use the same object even during a
  // replacement.
  return store && store->TryReadInteger(name, value) ? value != 0 : def;
}

std::int32_t ReadOptionInteger(const QString& name, std::int32_t def) {
  std::int32_t value = 0;
  TZuvRegistry* store = SettingsStore.get();
  return store && store->TryReadInteger(name, value) ? value : def;
}

QString ReadOptionString(const QString& name, const QString& def) {
  QString value;
  TZuvRegistry* store = SettingsStore.get();
  // In INI mode a number is returned as its digits: "int:5" reads as "5".
  return store && store->TryReadString(name, value) ? value : def;
}
