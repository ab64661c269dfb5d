// The basic page: its rows against the option table, what acts at once and what waits, its
// special rows and the move of all settings between the registry and the settings file.
#include <QApplication>
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ConfigForm.h"
#include "options/ConfigHost.h"
#include "options/pages/ConfigBasicForm.h"

namespace {


class ConfigBasicFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  // The page made and shown as the window does, and taken down as it does.
  std::unique_ptr<TConfigBasicForm> Make() {
    auto page = std::make_unique<TConfigBasicForm>(nullptr, &Host);
    page->show();
    return page;
  }
  static void Leave(TConfigBasicForm& page) {
    page.SaveOption();
    page.LastProcess();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static bool StoredBool(const QString& name) {
    TStoreKeyBlock key(Area(), false);
    return SettingsStore->ReadBool(name);
  }
  static int StoredInt(const QString& name) {
    TStoreKeyBlock key(Area(), false);
    return SettingsStore->ReadInteger(name);
  }
  TTestConfigHost Host;
};

}  // namespace

// A fresh area shows the table's defaults; changed controls survive leaving and reopening.
TEST_F(ConfigBasicFormTest, DefaultsShowAndChangesSurviveReopening) {
  auto page = Make();
  EXPECT_EQ(page->TntComboBox2->currentIndex(), 1);
  EXPECT_TRUE(page->TntCheckBox9->isChecked());
  EXPECT_TRUE(page->TntCheckBox10->isChecked());
  EXPECT_FALSE(page->TntCheckBox1->isChecked());
  EXPECT_EQ(page->TntComboBox19->currentIndex(), 0);
  EXPECT_EQ(page->TrackBar47->value(), 100);
  EXPECT_EQ(page->Label94->text(), QStringLiteral("크기(100%):"));
  EXPECT_TRUE(page->CheckBox102->isChecked());
  page->TntComboBox2->setCurrentIndex(2);
  emit page->TntComboBox2->activated(2);
  page->TntCheckBox10->setChecked(false);
  page->TntCheckBox1->setChecked(true);
  page->TntComboBox1->setCurrentIndex(3);
  page->DirectoryEdit2->setText(QStringLiteral("/m/subs"));
  Leave(*page);
  EXPECT_EQ(StoredInt(QStringLiteral("OpenWithFileMode")), 2);
  EXPECT_FALSE(StoredBool(QStringLiteral("SingleInstance")));
  EXPECT_TRUE(StoredBool(QStringLiteral("ForceUseTrayIcon")));
  EXPECT_TRUE(StoredBool(QStringLiteral("RestoreAudioPos"))) << "always written true";
  page = Make();
  EXPECT_EQ(page->TntComboBox2->currentIndex(), 2);
  EXPECT_FALSE(page->TntCheckBox10->isChecked());
  EXPECT_TRUE(page->TntCheckBox1->isChecked());
  EXPECT_EQ(page->TntComboBox1->currentIndex(), 3);
  EXPECT_EQ(page->DirectoryEdit2->text(), QStringLiteral("/m/subs"));
}

// In-memory rows act at once, stored-only rows wait; the first fill leaves screen-saver
// prevention alone; the sticky choice enables its sub-choice.
TEST_F(ConfigBasicFormTest, WhatActsAtOnceAndWhatWaits) {
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteBool(QStringLiteral("PreventScrSave"), false);
    SettingsStore->WriteBool(QStringLiteral("UseStickyWindow"), false);
  }
  // The main window's fields that hold some of these options.
  bool preventScrSave = true, advancedMenu = true, saveFilePosition = false;
  BindOptionHolder(QStringLiteral("PreventScrSave"), &preventScrSave);
  BindOptionHolder(QStringLiteral("AdvancedMenu"), &advancedMenu);
  BindOptionHolder(QStringLiteral("SaveFilePosition"), &saveFilePosition);
  struct TUnbind {
    ~TUnbind() {
      for (const char* n : {"PreventScrSave", "AdvancedMenu", "SaveFilePosition"}) BindOptionHolder(QString::fromLatin1(n), nullptr);
    }
  } unbind;
  auto page = Make();
  EXPECT_TRUE(preventScrSave) << "filling the page switched nothing";
  EXPECT_FALSE(page->ckbDeskTopPlayListOnly->isEnabled());
  page->TntCheckBox11->setChecked(true);
  EXPECT_TRUE(page->ckbDeskTopPlayListOnly->isEnabled());
  page->CheckBox4->setChecked(true);
  page->CheckBox4->setChecked(false);
  EXPECT_FALSE(preventScrSave);
  struct Row {
    QCheckBox* box;
    const char* option;
    bool inMemory;
  };
  for (const Row& r : {Row{page->TntCheckBox9, "FindPrevNextFile", false}, Row{page->TntCheckBox10, "SingleInstance", false},
                       Row{page->CheckBox77, "AdvancedMenu", true}, Row{page->TntCheckBox194, "SaveFilePosition", true},
                       Row{page->TntCheckBox6, "AutoLoadingCaption", true}}) {
    const QString name = QString::fromLatin1(r.option);
    const bool before = std::get<bool>(GetNamedOption(name));
    r.box->setChecked(!r.box->isChecked());
    const bool now = std::get<bool>(GetNamedOption(name));
    EXPECT_EQ(now != before, r.inMemory) << r.option;
  }
  page->TntCheckBox1->setChecked(!page->TntCheckBox1->isChecked());
  EXPECT_EQ(Host.trays, 1);
  // A stored index outside its list shows and saves the first item.
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteInteger(QStringLiteral("StartWindowState"), 9);
  }
  page = Make();
  EXPECT_EQ(page->TntComboBox1->currentIndex(), 0);
  Leave(*page);
  EXPECT_EQ(StoredInt(QStringLiteral("StartWindowState")), 0);
}

TEST_F(ConfigBasicFormTest, TheScaleGoesToTheWindowAndBackToDefault) {
  TConfigForm window(nullptr, &Host);
  auto page = Make();
  page->TrackBar47->setValue(50);
  EXPECT_EQ(window.FFormScaleVal, 50);
  EXPECT_EQ(page->Label94->text(), QStringLiteral("크기(50%):"));
  page->Button50->click();
  EXPECT_EQ(page->TrackBar47->value(), 100);
}

// All settings move to the settings file, flag values included, and back; the file goes only
// when the settings are back in the registry.
TEST_F(ConfigBasicFormTest, TheStorageSwitchMovesEverySetting) {
  {
    TStoreKeyBlock key(Area(), true);
    SettingsStore->WriteInteger(QStringLiteral("__ConfigureLeft"), 33);
    SettingsStore->WriteString(QStringLiteral("LanguageIniName"), QStringLiteral("English.ini"));
  }
  auto page = Make();
  ASSERT_FALSE(page->TntCheckBox48->isChecked());
  page->TntCheckBox48->setChecked(true);
  Leave(*page);
  ASSERT_TRUE(UseIniSettings);
  EXPECT_EQ(StoredInt(QStringLiteral("__ConfigureLeft")), 33);
  {
    TStoreKeyBlock key(Area(), false);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LanguageIniName")), QStringLiteral("English.ini"));
    EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("ConfigUseIni")));
  }
  page = Make();
  EXPECT_TRUE(page->TntCheckBox48->isChecked());
  page->TntCheckBox48->setChecked(false);
  Leave(*page);
  EXPECT_FALSE(UseIniSettings);
  EXPECT_FALSE(QFile::exists(GetConfigIniFile()));
  EXPECT_EQ(StoredInt(QStringLiteral("__ConfigureLeft")), 33);
  EXPECT_FALSE(StoredBool(QStringLiteral("ConfigUseIni")));
}
