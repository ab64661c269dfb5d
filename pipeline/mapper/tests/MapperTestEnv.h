#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/dshow/graph/GraphClasses.h"

// A registry of its own in a temporary folder, the system classes, and the hooks in place.
struct MapperTestBase : ::testing::Test {
  QTemporaryDir dir;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    RegisterGraphClasses();
    InstallFilterHooks();
  }
  void TearDown() override {
    UninstallFilterHooks();
    unsetenv("ZUV_CONFIG_HOME");
  }
};

// The value's DWORD in the store, or -1 when it cannot be read.
inline long long StoredDword(HKEY root, const QString& key, const QString& value) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != LONG(ERROR_SUCCESS)) return -1;
  DWORD v = 0, size = sizeof v;
  LONG r = RegQueryValueEx(k, value, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(k);
  return r == LONG(ERROR_SUCCESS) ? (long long)v : -1;
}

inline bool KeyExists(HKEY root, const QString& key) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != LONG(ERROR_SUCCESS)) return false;
  RegCloseKey(k);
  return true;
}
