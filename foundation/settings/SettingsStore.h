#pragma once
// The program-wide settings object and the option reads with a default.
#include "foundation/settings/ZuvRegistry.h"

#include <atomic>

// Holds the program-wide store; reads and replacements are safe from any thread.
class TSettingsStoreRef {
 public:
  constexpr TSettingsStoreRef() = default;
  TZuvRegistry* get() const { return FStore.load(std::memory_order_acquire); }
  TZuvRegistry* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  friend void CreateSettingsStore();
  friend void FinalizeSettingsStore();
  std::atomic<TZuvRegistry*> FStore{nullptr};
};

extern TSettingsStoreRef SettingsStore;

// Replaces SettingsStore by a new object on HKEY_CURRENT_USER in the mode of UseIniSettings,
// with no key open. It first waits until no other thread is between OpenKey and CloseKey on the
// old object; the old object is kept until it is idle, so a thread still holding its pointer
// never uses freed memory.
void CreateSettingsStore();
// Module end: frees SettingsStore and the replaced objects.
void FinalizeSettingsStore();

// On the key SettingsStore has open: the stored value when it exists, else the default. A
// stored value of another type raises in registry mode.
bool ReadOptionBool(const QString& name, bool def);
std::int32_t ReadOptionInteger(const QString& name, std::int32_t def);
QString ReadOptionString(const QString& name, const QString& def);
