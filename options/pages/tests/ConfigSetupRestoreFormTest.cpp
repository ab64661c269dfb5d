// The option sets page: new, duplicate, rename, delete and order of sets, and their rules.
#include <QApplication>
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ConfigHost.h"
#include "options/pages/ConfigSetupRestoreForm.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"

namespace {

// Drives the option sets page through its buttons and compares three things: the rows of its list,
// the keys under OptionList and the globals naming the active set. The dialogs are replaced by
// handlers, so a click runs to its end unattended: the name prompt returns NextName, and message
// boxes are collected in Messages and answered with OK. Handlers and globals outlive a test, so
// TearDown puts them back before the store goes.
class ConfigSetsTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    // The handler captures this and reads NextName only when the page asks, so a test must set the
    // name before it clicks. Returning true stands for an accepted prompt.
    SetInputQueryHandler([this](const QString&, const QString&, QString& value) {
      value = NextName;
      return true;
    });
    // The previous handler is kept in FOld for TearDown. Every text is recorded, so a test can
    // also notice a message it did not expect.
    FOld = SetMessageBoxHandler([this](HWND, const QString& text, const QString&, UINT) {
      Messages << text;
      return IDOK;
    });
  }
  void TearDown() override {
    // Both handlers point into this fixture object and must be gone before it is destroyed.
    SetInputQueryHandler(nullptr);
    SetMessageBoxHandler(FOld);
    OptionAreaKey = QStringLiteral("OptionArea");
    SelectedOptionSet.clear();
    SettingsTest::TearDown();
  }
  static QString SetKey(const QString& name) {
    return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionList\\") + name;
  }
  static QStringList Rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
  }
  // TntButton1 makes a set from the current option values, Button55 one without them. The name
  // goes into NextName first because the click asks for it at once.
  void Add(TConfigSetupRestoreForm& page, const QString& name, bool current) {
    NextName = name;
    (current ? page.TntButton1 : page.Button55)->click();
  }
  QString NextName;
  QStringList Messages;
  TMessageBoxHandler FOld;
};

}  // namespace

TEST_F(ConfigSetsTest, NewSetsGoToTheEndAndDuplicatesAreRefused) {
  {
    TStoreKeyBlock area(SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"), true);
    SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), 42);
    SettingsStore->WriteBool(QStringLiteral("__BeforeOptionRestore"), true);
  }
  TConfigSetupRestoreForm page(nullptr, nullptr);
  page.show();
  EXPECT_FALSE(page.CheckBox1->isEnabled()) << "no set, no rules";
  Add(page, QStringLiteral("Movie"), true);
  Add(page, QStringLiteral("Music"), false);
  // Differs from "Movie" only in case and is refused. Messages must hold exactly one text, which
  // also shows that the first two sets were added without complaint.
  Add(page, QStringLiteral("movie"), false);
  EXPECT_EQ(Messages, QStringList{CfgConfigNameExistMsg});
  EXPECT_EQ(Rows(page.ListView1), (QStringList{"Movie", "Music"}));
  {
    TStoreKeyBlock set(SetKey(QStringLiteral("Movie")), false);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("VolumeLevel")), 42) << "a copy of the current values";
    EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("__BeforeOptionRestore"))) << "without the rules";
    EXPECT_EQ(SettingsStore->ReadInteger(QString()), 0);
  }
  {
    TStoreKeyBlock set(SetKey(QStringLiteral("Music")), false);
    EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("VolumeLevel")));
    // Music reads 1 where Movie read 0: each set stores its place in the list.
    EXPECT_EQ(SettingsStore->ReadInteger(QString()), 1);
  }
  // The new row is included in automatic selection.
  EXPECT_EQ(page.ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
}

// Choosing a set fills its rules and writes nothing; a change writes them all.
TEST_F(ConfigSetsTest, RulesAreShownAndWrittenPerSet) {
  TConfigSetupRestoreForm page(nullptr, nullptr);
  page.show();
  Add(page, QStringLiteral("A"), false);
  Add(page, QStringLiteral("B"), false);
  page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
  // Neither value is in the store yet, as the check below shows for the width, so these are the
  // defaults for a set without rules.
  EXPECT_EQ(page.SpinEdit30->value(), 320);
  EXPECT_EQ(page.SpinEdit1->value(), 40);
  {
    TStoreKeyBlock set(SetKey(QStringLiteral("A")), false);
    EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("__AfterOptionWidth"))) << "showing wrote nothing";
  }
  page.Edit12->setText(QStringLiteral(".mkv, DVD"));
  page.SpinEdit30->setValue(1280);
  {
    TStoreKeyBlock set(SetKey(QStringLiteral("A")), false);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("__BeforeOptionString")), QStringLiteral(".mkv, DVD"));
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("__AfterOptionWidth")), 1280);
    // The height was never edited. Its default of 240 is stored because one change writes the
    // whole group of rules.
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("__AfterOptionHeight")), 240);
  }
  page.ListView1->setCurrentItem(page.ListView1->topLevelItem(1));
  // B has no rules, so choosing it must empty the box that still showed A's text. Going back to A
  // then has to reload 1280 from its key.
  EXPECT_EQ(page.Edit12->text(), QString());
  page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
  EXPECT_EQ(page.SpinEdit30->value(), 1280);
}

TEST_F(ConfigSetsTest, RenameOrderAndDeleteKeepTheActiveSetRight) {
  TConfigSetupRestoreForm page(nullptr, nullptr);
  page.show();
  for (const char* n : {"A", "B", "C"}) Add(page, QString::fromLatin1(n), false);
  // Renaming the active set keeps it active under its new name.
  OptionAreaKey = QStringLiteral("OptionList\\B");
  // The active set is held twice, as a key path and as a plain name. A rename has to change both,
  // or the options would go on using a key that no longer exists.
  SelectedOptionSet = QStringLiteral("B");
  page.RenameSet(page.ListView1->topLevelItem(1), QStringLiteral("Bee"));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Bee"));
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionList\\Bee"));
  {
    TStoreKeyBlock set(SetKey(QStringLiteral("B")), false);
    // The old key must be gone, not just copied to the new name.
    EXPECT_FALSE(set.Open());
  }
  page.RenameSet(page.ListView1->topLevelItem(0), QStringLiteral("c"));  // taken, in another case
  EXPECT_EQ(Rows(page.ListView1), (QStringList{"A", "Bee", "C"}));
  // The first set goes nowhere up; the last moves up one.
  page.ListView1->setCurrentItem(page.ListView1->topLevelItem(0));
  // Button103 moves the chosen row up by one; on row 0 it must leave the order as it is.
  page.Button103->click();
  EXPECT_EQ(Rows(page.ListView1), (QStringList{"A", "Bee", "C"}));
  page.ListView1->setCurrentItem(page.ListView1->topLevelItem(2));
  // C goes from row 2 to row 1 and Bee drops to row 2, which is why the set to delete is looked up
  // by its text and not by a fixed row.
  page.Button103->click();
  EXPECT_EQ(Rows(page.ListView1), (QStringList{"A", "C", "Bee"}));
  // Deleting the active set goes back to the default area.
  for (int i = 0; i < page.ListView1->topLevelItemCount(); ++i)
    if (page.ListView1->topLevelItem(i)->text(0) == QStringLiteral("Bee")) page.ListView1->setCurrentItem(page.ListView1->topLevelItem(i));
  page.Button57->click();
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
  // With no set active the name is this marker and not an empty string.
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("_*_"));
  EXPECT_TRUE(page.FDstRegKey.endsWith(QStringLiteral("\\OptionArea")));
  EXPECT_EQ(Rows(page.ListView1), (QStringList{"A", "C"}));
  // The shared switches go to the identity key when the page is left; the start switch waits.
  page.TntCheckBox5->setChecked(true);
  page.SaveOption();
  // The identity key is the parent of both OptionArea and OptionList, so a switch stored here
  // holds whichever set is active.
  TStoreKeyBlock identity(SettingsRegistryKey + SettingsIdentityKey, false);
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("StartBasicConfig")));
}
