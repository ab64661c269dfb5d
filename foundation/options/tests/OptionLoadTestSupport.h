/*
 * Runs each option-load test once with the registry store and once with the INI store. The fixture
 * creates the chosen store and then the windows double, which records the calls the loaders make.
 * The static helpers open a key, do one piece of work and close the key again, so a test can
 * prepare or inspect stored values between loads.
 */
#pragma once
// Option-load tests in both store backends, with the windows double in place.
#include <QRegularExpression>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/tests/OptionTestSupport.h"
#include "foundation/options/tests/RecordingOptionWindows.h"

class OptionLoadTest : public OptionTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    OptionTest::SetUp();
    // Has to be set before CreateSettingsStore, which picks the store from it.
    UseIniSettings = GetParam();
    CreateSettingsStore();
    Windows = std::make_unique<TRecordingOptionWindows>();
  }
  void TearDown() override {
    Windows.reset();
    OptionTest::TearDown();
  }

  static QString IdentityKey() { return IdentityKeyPath(); }
  template <class F>
  static void InKey(const QString& key, F&& f) {
    // A failed assertion leaves only this helper: the work is skipped and the calling test goes
    // on.
    ASSERT_TRUE(SettingsStore->OpenKey(key, true));
    f();
    SettingsStore->CloseKey();
  }
  static void StoreInteger(const QString& key, const QString& name, std::int32_t v) {
    InKey(key, [&] { SettingsStore->WriteInteger(name, v); });
  }
  static void StoreString(const QString& key, const QString& name, const QString& v) {
    InKey(key, [&] { SettingsStore->WriteString(name, v); });
  }
  static std::int32_t StoredInteger(const QString& key, const QString& name) {
    // Returned when the value does not exist, so a missing value is not mistaken for a stored 0.
    std::int32_t v = -12345;
    InKey(key, [&] {
      if (SettingsStore->ValueExists(name)) v = SettingsStore->ReadInteger(name);
    });
    return v;
  }

  std::unique_ptr<TRecordingOptionWindows> Windows;
};

#define INSTANTIATE_BACKENDS(suite) \
  INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(false, true), \
                           [](const auto& info) { return info.param ? "Ini" : "Registry"; })
