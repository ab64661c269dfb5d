// Where the settings live: Autorun.inf beside the program and ZuvCfg.ini in the data folder.
#include <QTemporaryDir>
#include "foundation/files/DataFolder.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/tests/StartupTestSupport.h"
#include "platform/win32/Program.h"

using namespace startup_test;

namespace {

class BootstrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    SetProgramFolder(folder_.path());
    FinalizeDataFolder();
    ResetKeys();
  }
  void TearDown() override {
    SetProgramFolder(QString());
    FinalizeDataFolder();
    ResetKeys();
  }
  static void ResetKeys() {
    SettingsRegistryKey = QStringLiteral("\\Software\\Rerudoza\\");
    SettingsIdentityKey = QStringLiteral("Zuv3.0");
    OptionAreaKey = QStringLiteral("OptionArea");
    SelectedOptionSet.clear();
    UseIniSettings = false;
  }
  QString File(const QString& name) const { return folder_.path() + u'/' + name; }
  QTemporaryDir folder_;
};

TEST_F(BootstrapTest, MissingFilesKeepTheDefaults) {
  LoadBootstrapSettings();
  EXPECT_EQ(SettingsRegistryKey + SettingsIdentityKey, QStringLiteral("\\Software\\Rerudoza\\Zuv3.0"));
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
  EXPECT_FALSE(UseIniSettings);
}

TEST_F(BootstrapTest, AutorunRedirectsTheKeys) {
  WriteUtf16File(File(QStringLiteral("Autorun.inf")),
                 {QStringLiteral("[Rerudoza]"), QStringLiteral("RegistryKey=\\Software\\Other\\"), QStringLiteral("IdentfyKey=Zuv9")});
  LoadBootstrapSettings();
  EXPECT_EQ(SettingsRegistryKey, QStringLiteral("\\Software\\Other\\"));
  EXPECT_EQ(SettingsIdentityKey, QStringLiteral("Zuv9"));
}

TEST_F(BootstrapTest, ConfigFileSwitchesItselfOn) {
  struct Case {
    QString selected;
    QString area;
    QString useIni;
    QString expectedArea;
    bool expectedIni;
  } cases[] = {
      {QStringLiteral("str:_*_"), QStringLiteral("OptionArea"), QStringLiteral("int:1"), QStringLiteral("OptionArea"), true},
      {QString(), QStringLiteral("OptionArea"), QStringLiteral("int:0"), QStringLiteral("OptionArea"), false},
      {QStringLiteral("str:Set A"), QStringLiteral("OptionList\\Set A"), QStringLiteral("int:7"), QStringLiteral("OptionList\\Set A"), true},
      {QStringLiteral("str:Set A"), QStringLiteral("OptionArea"), QStringLiteral("int:1"), QStringLiteral("OptionList\\Set A"), false},
      {QStringLiteral("str:_*_"), QStringLiteral("OptionArea"), QStringLiteral("int:x"), QStringLiteral("OptionArea"), false},
  };
  for (const Case& c : cases) {
    ResetKeys();
    QStringList lines{QStringLiteral("[\\Software\\Rerudoza\\Zuv3.0]")};
    if (!c.selected.isEmpty()) lines << QStringLiteral("SelOptionName=") + c.selected;
    lines << QStringLiteral("[\\Software\\Rerudoza\\Zuv3.0\\") + c.area + u']' << QStringLiteral("ConfigUseIni=") + c.useIni;
    WriteUtf16File(File(QStringLiteral("ZuvCfg.ini")), lines);
    LoadBootstrapSettings();
    EXPECT_EQ(OptionAreaKey, c.expectedArea) << c.area.toStdString();
    EXPECT_EQ(UseIniSettings, c.expectedIni) << c.area.toStdString();
  }
}

TEST_F(BootstrapTest, GarbageFilesLeaveTheDefaults) {
  QFile autorun(File(QStringLiteral("Autorun.inf")));
  ASSERT_TRUE(autorun.open(QIODevice::WriteOnly));
  autorun.write("\xFF\xFE\x00\xD8[", 5);  // a lone surrogate and half a character
  autorun.close();
  QFile config(File(QStringLiteral("ZuvCfg.ini")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("\x01\x02\x03");
  config.close();
  LoadBootstrapSettings();
  EXPECT_EQ(SettingsIdentityKey, QStringLiteral("Zuv3.0"));
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
  EXPECT_FALSE(UseIniSettings);
}

}  // namespace
