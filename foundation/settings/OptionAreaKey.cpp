/*
 * Wraps one opened option area so that callers can read and write without handling errors: a
 * closed key or an exception gives the default, or drops the write. Between Open and Close the
 * store stays locked to the opening thread and other threads wait in OpenKey, so an object should
 * be short-lived and closed on the thread that opened it.
 */
#include "foundation/settings/OptionAreaKey.h"

#include <cstring>
#include "foundation/settings/SettingsStore.h"

TOptionAreaKey::~TOptionAreaKey() { Close(); }

void TOptionAreaKey::Close() {
  // A shared key is merely forgotten; closing it would end the caller's key under it.
  if (FOpen && !FShared) SettingsStore->CloseKey();
  FOpen = false;
  FShared = false;
}

bool TOptionAreaKey::OpenShared() {
  if (SettingsStore && !FOpen && SettingsStore->Opened()) {
    FShared = true;
    FOpen = true;
    return true;
  }
  return Open(false);
}

bool TOptionAreaKey::Open(bool create) {
  // An object already open keeps its key, so create has no effect on a second call.
  if (!SettingsStore || FOpen) return FOpen;
  FOpen = SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, create);
  return FOpen;
}

bool TOptionAreaKey::Bool(const QString& key, bool def) {
  if (!FOpen) return def;
  try {
    // A value of another type raises in registry mode; the catch turns that into the default.
    return ReadOptionBool(key, def);
  } catch (...) {
    return def;
  }
}

std::int32_t TOptionAreaKey::Integer(const QString& key, std::int32_t def) {
  if (!FOpen) return def;
  try {
    return ReadOptionInteger(key, def);
  } catch (...) {
    return def;
  }
}

void TOptionAreaKey::WriteBool(const QString& key, bool value) {
  if (!FOpen) return;
  try {
    SettingsStore->WriteBool(key, value);
  } catch (...) {
  }
}

void TOptionAreaKey::WriteInteger(const QString& key, std::int32_t value) {
  if (!FOpen) return;
  try {
    SettingsStore->WriteInteger(key, value);
  } catch (...) {
  }
}

QString TOptionAreaKey::String(const QString& key, const QString& def) {
  if (!FOpen) return def;
  try {
    return ReadOptionString(key, def);
  } catch (...) {
    return def;
  }
}

void TOptionAreaKey::WriteString(const QString& key, const QString& value) {
  if (!FOpen) return;
  try {
    SettingsStore->WriteString(key, value);
  } catch (...) {
  }
}

std::vector<double> TOptionAreaKey::Doubles(const QString& key) { return FOpen ? ReadStoredDoubles(key) : std::vector<double>(); }

std::vector<double> ReadStoredDoubles(const QString& key) {
  if (!SettingsStore) return {};
  try {
    if (!SettingsStore->ValueExists(key)) return {};
    const std::int32_t size = SettingsStore->GetDataSize(key);
    if (size < 8) return {};
    std::vector<double> values(std::size_t(size) / 8);
    // Sized for the whole value, not for whole doubles, since ReadBinaryData in INI mode raises
    // when the buffer is too small. A value of 20 bytes gives two doubles and its last 4 bytes are
    // dropped.
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const std::int32_t got = SettingsStore->ReadBinaryData(key, bytes.data(), size);
    // Cut to what was really read, so no element is left without stored bytes behind it.
    values.resize(std::size_t(got > 0 ? got : 0) / 8);
    std::memcpy(values.data(), bytes.data(), values.size() * 8);
    return values;
  } catch (...) {
    return {};
  }
}

// Unlike the class's writes, this catches nothing: an exception from the store reaches the caller.
void WriteStoredDoubles(const QString& key, const std::vector<double>& values) {
  if (SettingsStore) SettingsStore->WriteBinaryData(key, values.data(), std::int32_t(values.size() * 8));
}
