/*
 * Puts the option readers and SettingsStore through the same writes on both backends and expects
 * the same answers, then covers wrong types in the registry and the replacement of a store object
 * that another thread is using. Values are written between OpenKey and CloseKey and read back with
 * the ReadOption functions, which give the passed default when a value is missing. Calling
 * CreateSettingsStore again yields a new object over the same stored values.
 */
#include "SettingsTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class SettingsStoreBackends : public SettingsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    UseIniSettings = GetParam();
    CreateSettingsStore();
  }
};

QString AreaKey() { return SettingsRegistryKey + SettingsIdentityKey + "\\" + OptionAreaKey; }

// A fixed sequence of writes and option reads; its outcome must not depend on the backend.
QStringList RunOptionSequence() {
  QStringList seen;
  EXPECT_TRUE(SettingsStore->OpenKey(AreaKey(), true));
  SettingsStore->WriteBool("SingleInstance", true);
  SettingsStore->WriteInteger("FormScaleValue", 125);
  SettingsStore->WriteString("LanguageIniName", QString::fromUtf8("한국어.ini"));
  // Bare carriage returns could split an entry of a line-based file, so this text must come back
  // unchanged from both backends.
  SettingsStore->WriteString("SVAlbumInfo", "a\rb\rc\rd");
  SettingsStore->CloseKey();

  EXPECT_TRUE(SettingsStore->OpenKey(AreaKey(), true));
  // Missing, X and None are never written here and must give their defaults; formscalevalue must
  // find the 125 stored under FormScaleValue.
  seen << QString::number(ReadOptionBool("SingleInstance", false)) << QString::number(ReadOptionBool("Missing", true))
       << QString::number(ReadOptionInteger("FormScaleValue", 100))
       << QString::number(ReadOptionInteger("formscalevalue", 100)) << QString::number(ReadOptionInteger("X", -7))
       << ReadOptionString("LanguageIniName", "*0") << ReadOptionString("None", "*0")
       << ReadOptionString("SVAlbumInfo", "");
  SettingsStore->CloseKey();
  return seen;
}

}  // namespace

TEST_P(SettingsStoreBackends, OptionReadsGiveStoredValueOrDefault) {
  const QStringList expected{"1", "1", "125", "125", "-7", QString::fromUtf8("한국어.ini"), "*0", "a\rb\rc\rd"};
  EXPECT_EQ(RunOptionSequence(), expected);
  EXPECT_EQ(SettingsStore->RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(SettingsStore->Opened());
}

TEST_P(SettingsStoreBackends, SameSequenceSameValuesAfterReplacement) {
  const QStringList first = RunOptionSequence();
  CreateSettingsStore();  // a fresh object sees the same store
  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), false));
  EXPECT_EQ(ReadOptionInteger("FormScaleValue", 0), 125);
  SettingsStore->CloseKey();
  EXPECT_EQ(RunOptionSequence(), first);
}

INSTANTIATE_TEST_SUITE_P(Store, SettingsStoreBackends, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });

using SettingsStoreRegistry = SettingsTest;

TEST_F(SettingsStoreRegistry, NoKeyOpenGivesDefaultsAndWrongTypeRaises) {
  UseIniSettings = false;
  CreateSettingsStore();
  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), true));
  // Text where an integer is expected. The INI backend would convert it to 12, so the exception
  // below is checked for the registry only.
  SettingsStore->WriteString("X", "12");
  SettingsStore->CloseKey();

  // Without an open key the default comes back although X exists; with the key open, the wrong
  // type raises instead of falling back to 7.
  EXPECT_EQ(ReadOptionInteger("X", 7), 7);  // no key open
  EXPECT_EQ(ReadOptionString("X", "d"), "d");

  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), false));
  try {
    ReadOptionInteger("X", 7);
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'X'");
  }
  SettingsStore->CloseKey();
}

TEST_F(SettingsStoreRegistry, ReplacementWaitsForTheThreadThatHoldsTheOldObject) {
  CreateSettingsStore();
  TZuvRegistry* old = SettingsStore.get();
  EventLog log;
  auto note = [&](const QString& s) { log.note(s); };
  std::atomic<bool> opened{false};
  std::thread worker([&] {
    old->OpenKey(AreaKey(), true);
    note("worker open");
    opened = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // gives the replacement a chance to cut in
    old->WriteInteger("v", 1);
    note("worker wrote");
    old->CloseKey();
  });
  while (!opened) std::this_thread::yield();
  // The worker holds the key by now, so this call has to wait for its CloseKey, and "replaced" can
  // only be logged after "worker wrote".
  CreateSettingsStore();
  note("replaced");
  worker.join();
  EXPECT_EQ(log.events(), (std::vector<QString>{"worker open", "worker wrote", "replaced"}));
  EXPECT_NE(SettingsStore.get(), old);
  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), false));
  EXPECT_EQ(ReadOptionInteger("v", 0), 1);
  SettingsStore->CloseKey();
}
