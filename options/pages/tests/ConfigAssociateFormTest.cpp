// The file association page in a home of its own: the default rows, the stored list, the groups
// and capture values under the identity key, and the system and desktop written only on apply.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "integration/FileAssociation.h"
#include "integration/tests/XdgHome.h"
#include "options/IconDialog.h"
#include "options/pages/ConfigAssociateForm.h"

namespace {

// Gives each test its own settings store, option variables and desktop home. FHome is a member, so
// it exists before SetUp runs and lasts until after TearDown.
class ConfigAssociateFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    // Answers the icon dialog with false through its handler, so no test has to wait for a user.
    TIconDialog::SetHandler([](TIconDialog&) { return false; });
  }
  void TearDown() override {
    // The handler is static and would otherwise carry over into later tests.
    TIconDialog::SetHandler({});
    SettingsTest::TearDown();
  }
  // The first column from top to bottom, so tests can check the order of the rows as well as their
  // presence.
  static QStringList Captions(const TConfigAssociateForm& page) {
    QStringList captions;
    for (int i = 0; i < page.TntListView1->topLevelItemCount(); ++i) captions << page.TntListView1->topLevelItem(i)->text(0);
    return captions;
  }
  static QTreeWidgetItem* Row(const TConfigAssociateForm& page, const QString& caption) {
    // MatchFixedString ignores case, so "mkv" would find the row "MKV" too. The result is null
    // when nothing matches, and callers use it directly, so a missing row crashes the test rather
    // than failing it softly.
    const auto found = page.TntListView1->findItems(caption, Qt::MatchFixedString);
    return found.isEmpty() ? nullptr : found.front();
  }
  TXdgHome FHome;
};

}  // namespace

TEST_F(ConfigAssociateFormTest, AFirstShowingBuildsTheDefaultRowsAndWritesNothing) {
  FHome.Application("vlc");
  // A default belonging to another player is seeded so the test can tell an untouched file from a
  // rewritten one.
  FHome.WriteMimeApps("[Default Applications]\nvideo/mp4=vlc.desktop;\n");
  TTestConfigHost host;
  TConfigAssociateForm page(nullptr, &host);
  page.show();
  const QStringList rows = Captions(page);
  ASSERT_EQ(rows.size(), 154);
  EXPECT_EQ(rows.mid(0, 3), (QStringList{QStringLiteral("ASF"), QStringLiteral("ASX"), QStringLiteral("AVI")}));
  // Index 46 is the last of the 47 base rows; the extensions added from the groups start right
  // after it.
  EXPECT_EQ(rows[46], QStringLiteral("AC3"));
  EXPECT_EQ(rows[47], QStringLiteral("3G2"));  // the video group's first one outside the base rows
  EXPECT_FALSE(rows.contains(QStringLiteral("SUP")));
  EXPECT_FALSE(rows.contains(QStringLiteral("ZUV")));
  // An extension is listed once, however many sources name it.
  EXPECT_EQ(rows.count(QStringLiteral("MP4")), 1);
  EXPECT_EQ(page.TntListView1->topLevelItem(2)->text(1), QStringLiteral("VEZO - 윈도우 표준 동영상 파일"));
  EXPECT_EQ(Row(page, QStringLiteral("FLAC"))->text(1), QStringLiteral("VEZO - FLAC 오디오 파일"));
  EXPECT_EQ(page.TntComboBox1->currentIndex(), 1);
  // Filling the list must not count as a change, or merely opening the page would make it apply.
  EXPECT_FALSE(page.FileAssChanged());
  // Selecting a row fills the fields and marks the list, and still writes nothing.
  page.TntListView1->setCurrentItem(Row(page, QStringLiteral("MKV")));
  EXPECT_EQ(page.TntEdit2->text(), QStringLiteral("MKV"));
  EXPECT_TRUE(page.FileAssChanged());
  // Compared byte for byte with the seeded text, so even a rewrite with the same meaning would
  // fail.
  EXPECT_EQ(FHome.ReadMimeApps(), QByteArray("[Default Applications]\nvideo/mp4=vlc.desktop;\n"));
  EXPECT_FALSE(QFile::exists(FHome.Data() + "/applications/rerudoza.desktop"));
  QString file, description;
  int index = 0;
  // The file, description and index are only there to be filled; the return value tells that no
  // association was made.
  EXPECT_FALSE(ReadFileAssociation(QStringLiteral("mkv"), file, description, index));
}

TEST_F(ConfigAssociateFormTest, VideoSelectionAppliedBecomesTheDesktopDefaultAndComesBack) {
  FHome.Application("vlc");
  FHome.WriteMimeApps("[Default Applications]\nvideo/mp4=vlc.desktop;\n");
  TTestConfigHost host;
  auto page = std::make_unique<TConfigAssociateForm>(nullptr, &host);
  page->show();
  // Checks the video rows only: MP4 becomes checked and MP3 stays clear.
  page->TntButton1->click();
  EXPECT_EQ(Row(*page, QStringLiteral("MP4"))->checkState(0), Qt::Checked);
  EXPECT_EQ(Row(*page, QStringLiteral("MP3"))->checkState(0), Qt::Unchecked);
  // Applies the list to the system and desktop, which also clears the changed mark.
  page->TntButton33->click();
  EXPECT_FALSE(page->FileAssChanged());
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/mp4")), QStringLiteral("rerudoza.desktop"));
  // No default was seeded for this type, so both a replaced default and a new one are covered.
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/x-matroska")), QStringLiteral("rerudoza.desktop"));
  QString file, description;
  int index = 0;
  EXPECT_TRUE(ReadFileAssociation(QStringLiteral("mkv"), file, description, index));
  EXPECT_EQ(description, QStringLiteral("VEZO - Matroska 파일"));
  EXPECT_EQ(index, 30);

  // The stored list comes back as stored on the next page.
  page.reset();
  page = std::make_unique<TConfigAssociateForm>(nullptr, &host);
  page->show();
  ASSERT_EQ(page->TntListView1->topLevelItemCount(), 154);
  EXPECT_EQ(Row(*page, QStringLiteral("MKV"))->checkState(0), Qt::Checked);
  // Clears the rows and releases the associations at once, without a click on the apply button.
  page->Button60->click();
  EXPECT_EQ(Row(*page, QStringLiteral("MKV"))->checkState(0), Qt::Unchecked);
  EXPECT_EQ(FHome.QueryDefault(QStringLiteral("video/mp4")), QStringLiteral("vlc.desktop"));
  // This type had no earlier default to return to, so the check is only that the program no longer
  // holds it.
  EXPECT_NE(FHome.QueryDefault(QStringLiteral("video/x-matroska")), QStringLiteral("rerudoza.desktop"));
}

// Two pages in turn: the first takes the extension, the second gives it up, each through
// SaveOption() instead of the apply button.
TEST_F(ConfigAssociateFormTest, UncheckingAndLeavingThePageReleasesTheExtension) {
  TTestConfigHost host;
  {
    TConfigAssociateForm page(nullptr, &host);
    page.show();
    Row(page, QStringLiteral("MKV"))->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(page.FileAssChanged());
    page.SaveOption();  // leaving the page applies
  }
  QString file, description;
  int index = 0;
  // Proves the association was really made; without this the final check would pass even if
  // nothing had ever been written.
  EXPECT_TRUE(ReadFileAssociation(QStringLiteral("mkv"), file, description, index));
  TConfigAssociateForm page(nullptr, &host);
  page.show();
  Row(page, QStringLiteral("MKV"))->setCheckState(0, Qt::Unchecked);
  page.SaveOption();
  EXPECT_FALSE(ReadFileAssociation(QStringLiteral("mkv"), file, description, index));
}

TEST_F(ConfigAssociateFormTest, RowsAreAddedOnceInAnyCaseAndAStoredListIsKeptAsItIs) {
  {
    // Rows are stored under their position as the value name, so "0" alone makes a list of one.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\FileAssList"), true);
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteString(QStringLiteral("0"), QStringLiteral("xyz"));
  }
  TTestConfigHost host;
  TConfigAssociateForm page(nullptr, &host);
  page.show();
  // A stored list replaces the 154 default rows instead of being merged with them, and its lower
  // case is kept.
  ASSERT_EQ(Captions(page), QStringList{QStringLiteral("xyz")});
  EXPECT_EQ(page.TntListView1->topLevelItem(0)->text(1), QString());  // no class key yet
  // Differs from the stored row in case only: the field is emptied as after a normal add, but no
  // row appears.
  page.TntEdit2->setText(QStringLiteral("XYZ"));
  page.TntButton28->click();
  EXPECT_EQ(page.TntEdit2->text(), QString());
  EXPECT_EQ(page.TntListView1->topLevelItemCount(), 1);
  page.TntEdit2->setText(QStringLiteral("abc"));
  page.TntEdit3->setText(QStringLiteral("ABC file"));
  page.TntButton28->click();
  EXPECT_EQ(Captions(page), (QStringList{QStringLiteral("xyz"), QStringLiteral("abc")}));
  page.TntButton33->click();
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\FileAssList"), false);
  ASSERT_TRUE(key.Open());
  // The new row is second in the list, hence the value name "1".
  EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("1")), QStringLiteral("abc"));
}

TEST_F(ConfigAssociateFormTest, GroupsAndCaptureLiveUnderTheIdentityKey) {
  TTestConfigHost host;
  TConfigAssociateForm page(nullptr, &host);
  page.show();
  page.GroupEdits[0]->setText(QStringLiteral("MKV;MP4;"));
  // The edit reaches the option in memory as the text changes, before any save.
  EXPECT_EQ(std::get<QString>(GetNamedOption(QStringLiteral("VideoExtFilterMsg"))), QStringLiteral("MKV;MP4;"));
  page.GroupDefaults[0]->click();
  // The group's default text replaces the typed list; "MKV;MP4;" would not start this way.
  EXPECT_TRUE(page.GroupEdits[0]->text().startsWith(QStringLiteral("3G2;3GP;")));
  page.GroupUses[2]->click();
  EXPECT_TRUE(std::get<bool>(GetNamedOption(QStringLiteral("ImageExtFilterUse"))));
  page.TntComboBox1->setCurrentIndex(2);
  // Setting the index from code does not emit activated, which stands for a user's choice, so it
  // is sent by hand.
  emit page.TntComboBox1->activated(2);
  page.SaveOption();
  TStoreKeyBlock key(IdentityKeyPath(), false);
  ASSERT_TRUE(key.Open());
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("DirectCaptureFormat")), 2);
  EXPECT_TRUE(SettingsStore->ReadBool(QStringLiteral("ImageExtFilterUse")));
  // The save stores the text put back by the default button, not the one typed earlier.
  EXPECT_TRUE(SettingsStore->ReadString(QStringLiteral("VideoExtFilterMsg")).startsWith(QStringLiteral("3G2;")));
}
