// The external codec list between the store, the check list, the drop-down lists and the codec
// manager, on a store and filter registry of its own.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include "controls/dialogs/WideDialog.h"
#include "demux/formats/DemuxFormats.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/filterlist/ExtCodecForm.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/tests/ConfigTestSupport.h"
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/vcl/OpenDialog.h"

namespace {

// Kind box i stands for bit i of the mask: 0x200 is 1 << 9 and 0x800000 is 1 << 23, so the manager
// tests look at boxes 9 and 23. The two masks share no bit, so an entry of one kind never passes
// for the other.
constexpr DWORD kMkv = 0x800000, kMp4 = 0x200;

class ExtFilterListsTest : public SettingsTest {
 protected:
  // Widgets need the application object before the first of them is made, and the form texts
  // checked below need the message texts, so both are set up once ahead of all tests.
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    InitializeMessageTexts();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
  }
  // The dialog handlers are static and would outlive the test that set them, so each is emptied
  // before the base class takes its own setup down.
  void TearDown() override {
    TAddFilterForm::SetModalHandler({});
    TOpenDialog::SetHandler({});
    SettingsTest::TearDown();
  }
  // Entries straight into the stored list.
  static void Store(const QList<std::tuple<QString, bool, DWORD>>& entries) {
    // Entries are numbered from zero with five digits, so a second call would write over the first
    // ones instead of appending.
    int i = 0;
    for (const auto& [name, disabled, mask] : entries) {
      TStoreKeyBlock key(ExtFilterListPath() + QString::asprintf("\\%.5d", i++));
      TFakeFilter f;
      f.name = name;
      f.fDisabled = disabled;
      // The kind mask travels in dwMerit and is read back from the store as "Merit".
      f.dwMerit = mask;
      f.clsid = "{0F40E1E5-4F79-4988-B1A9-CC98794E6B55}"_guid;
      f.path = QStringLiteral("/opt/filters/") + name + QStringLiteral(".ax");
      f.ftype = ftEXTERNAL;
      WriteExtFilterEntry(f, SettingsStore.get());
    }
  }
  static QStringList StoredNames() {
    QStringList names;
    TStoreKeyBlock key(ExtFilterListPath(), false);
    if (key.Open()) SettingsStore->GetKeyNames(names);
    // Sorting frees the checks from the store's own order; with zero-padded names it is also the
    // numeric order.
    names.sort();
    return names;
  }
  static std::int32_t StoredInt(const QString& entry, const QString& value) {
    TStoreKeyBlock key(ExtFilterListPath() + u'\\' + entry, false);
    return SettingsStore->ReadInteger(value);
  }
  static QStringList Items(const QComboBox& combo) {
    QStringList l;
    for (int i = 0; i < combo.count(); ++i) l << combo.itemText(i);
    return l;
  }
};

TEST_F(ExtFilterListsTest, ACheckListIsStoredWholeInOrderAndTheListsOfferItsEnabledEntries) {
  Store({{"old0", false, kMkv}, {"old1", false, kMkv}, {"old2", false, kMkv}, {"old3", false, kMkv}});
  TExtFilterCheckList list(nullptr, "CheckListBox2");
  int clicks = 0;
  // Loading makes the first row current, which has to reach OnClick at least once; the exact
  // number is left open.
  list.OnClick = [&] { ++clicks; };
  LoadExtFilterCheckList(ExtFilterListPath(), &list);
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.currentRow(), 0);
  EXPECT_TRUE(list.item(0)->isSelected());
  EXPECT_GE(clicks, 1);
  // Three of four entries remain, so a save that only wrote over existing keys would leave 00003
  // behind.
  list.DeleteItem(3);
  list.item(0)->setText(QStringLiteral("A"));
  // Rows 1 and 2 change only in their Entry, not in their text. The drop-down list below still
  // shows "* C", so the stored name comes from the entry.
  list.Entry(0)->name = QStringLiteral("A");
  list.Entry(1)->name = QStringLiteral("B");
  list.Entry(2)->name = QStringLiteral("C");
  // B is the unchecked entry: it is stored with Disabled 1 and must be missing from the drop-down
  // list, although its kind matches.
  list.SetChecked(1, false);
  SaveExtFilterCheckList(IdentityKeyPath() + u'\\', ExtFilterListKey, &list);
  EXPECT_EQ(StoredNames(), QStringList({"00000", "00001", "00002"})) << "no stale 00003";
  EXPECT_EQ(StoredInt("00000", "Disabled"), 0);
  EXPECT_EQ(StoredInt("00001", "Disabled"), 1);
  EXPECT_EQ(StoredInt("00002", "Disabled"), 0);

  QComboBox combo;
  // The list starts with two outdated entries behind the three fixed items. The refill drops both
  // and adds A and C, which makes five items again, so index 4 remains valid.
  combo.addItems({"fixed 1", "fixed 2", "fixed 3", "* gone 1", "* gone 2"});
  combo.setCurrentIndex(4);
  FillExtFilterCombo(ExtFilterListPath(), &combo, 3, kMkv);
  EXPECT_EQ(Items(combo), QStringList({"fixed 1", "fixed 2", "fixed 3", "* A", "* C"}));
  EXPECT_EQ(combo.currentIndex(), 4) << "the selection still exists";
  // No stored entry has the MP4 bit, so only the fixed items remain and index 4 no longer exists.
  FillExtFilterCombo(ExtFilterListPath(), &combo, 3, kMp4);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentIndex(), 0) << "a lost selection becomes the first item";
  combo.setCurrentIndex(-1);
  FillExtFilterCombo(ExtFilterListPath(), &combo, 3, kMkv);
  EXPECT_EQ(combo.currentIndex(), -1) << "no selection stays none";
}

TEST_F(ExtFilterListsTest, ReadingStopsAtTheFirstMissingGuid) {
  {
    TStoreKeyBlock key(ExtFilterListPath() + QStringLiteral("\\00000"));
    // Guid3 is left out on purpose. Reading takes Guid0 to Guid2 and stops there, so Guid4 is not
    // reached and the count is 3. Neither Disabled nor a class id is written, which the last two
    // checks rely on.
    for (int i : {0, 1, 2, 4}) SettingsStore->WriteString(QStringLiteral("Guid%1").arg(i), QStringLiteral("{E436EB83-524F-11CE-9F53-0020AF0BA770}"));
    SettingsStore->WriteString(QStringLiteral("name"), QStringLiteral("gap"));
  }
  TExtFilterCheckList list(nullptr, "CheckListBox2");
  LoadExtFilterCheckList(ExtFilterListPath(), &list);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.Entry(0)->guids.Count(), 3);
  EXPECT_TRUE(list.Checked(0)) << "a missing Disabled is enabled";
  EXPECT_EQ(list.Entry(0)->clsid, GUID_NULL);
}

class CodecManagerTest : public ExtFilterListsTest {
 protected:
  void SetUp() override {
    ExtFilterListsTest::SetUp();
    // The filters must be registered before a form is opened, because the add dialog is searched
    // for the splitter by its registered name.
    ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
    ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  }
  void TearDown() override {
    // This also runs after tests that never installed the hooks, so uninstalling has to cope with
    // that.
    UninstallFilterHooks();
    ExtFilterListsTest::TearDown();
  }
  static QStringList Names(const TExtCodecForm& form) {
    QStringList l;
    for (int i = 0; i < form.CheckListBox2->count(); ++i) l << form.CheckListBox2->item(i)->text();
    return l;
  }
  // Each form gets a pointer to this host, so it has to live longer than the forms made in the
  // test bodies.
  TTestConfigHost host;
};

TEST_F(CodecManagerTest, ARegisteredSplitterComesWithTheKindsOfItsRegisteredTypes) {
  // Plays the user in the add dialog: it picks the splitter by its exact name and answers 1. If
  // the splitter is not registered it answers 2 with nothing picked, and the check of the names
  // then fails.
  TAddFilterForm::SetModalHandler([](TAddFilterForm& f) {
    const auto found = f.Filters->findItems(QStringLiteral("Zuv MP4/QuickTime Splitter"), Qt::MatchExactly);
    if (found.isEmpty()) return 2;
    f.Filters->setCurrentItem(found.front());
    return 1;
  });
  TExtCodecForm form(nullptr, &host);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("외부 코덱/필터 관리"));
  // No entry yet: a kind box changes nothing.
  form.KindBoxes[3]->click();
  EXPECT_EQ(form.CheckListBox2->count(), 0);
  form.TntButton1->click();
  ASSERT_EQ(Names(form), QStringList({"Zuv MP4/QuickTime Splitter"}));
  // The entry belongs to the form's list. The pointer follows later changes, such as the kind box
  // click below, but must not be used once TntButton6 has closed the form.
  const TFakeFilter* entry = form.CurrentEntry();
  ASSERT_TRUE(entry);
  // Nobody ticked a box yet; the mask comes from the input types the splitter is registered with.
  EXPECT_EQ(entry->dwMerit, kMp4);
  EXPECT_EQ(entry->ftype, ftREGISTERED);
  EXPECT_TRUE(form.KindBoxes[9]->isChecked());
  EXPECT_EQ(form.KindBoxes[9]->text(), QStringLiteral("MPEG4/QT Splitter"));
  EXPECT_TRUE(form.CheckListBox2->Checked(0));
  // The hand-set kinds follow the boxes.
  form.KindBoxes[23]->click();
  EXPECT_EQ(entry->dwMerit, kMp4 | kMkv);
  form.TntButton6->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.CheckListBox2->count(), 0) << "the entries go with the window";
  EXPECT_EQ(StoredNames(), QStringList({"00000"}));
  EXPECT_EQ(DWORD(StoredInt("00000", "Merit")), kMp4 | kMkv);
  // The stored entry is a candidate for the MKV list.
  std::unique_ptr<TBaseGraphFilter> made(CreateExtFilter(0, kMkv, nullptr, 0));
  // The request is for kMkv, and the splitter's own types gave only kMp4, so the entry qualifies
  // through the bit box 23 added.
  ASSERT_TRUE(made);
  EXPECT_EQ(made->FFilterName, QStringLiteral("Zuv MP4/QuickTime Splitter"));
}

TEST_F(CodecManagerTest, AModulesFiltersAreAddedOnlyWithTheHooksAndCancelKeepsTheStoredList) {
  Store({{"kept", false, kMkv}});
  // Answers each open dialog with the test module, so both clicks on TntButton2 get the same file
  // and only the hooks make the difference.
  TOpenDialog::SetHandler([](TOpenDialog& d) {
    d.FileName = QString::fromUtf8(ZUV_MAPPER_TEST_Registering);
    return true;
  });
  {
    TExtCodecForm form(nullptr, &host);
    ASSERT_EQ(Names(form), QStringList({"kept"}));
    form.TntButton2->click();  // without the hooks: the message, nothing added
    EXPECT_EQ(Names(form), QStringList({"kept"}));
    InstallFilterHooks();
    form.TntButton2->click();
    EXPECT_EQ(Names(form), QStringList({"kept", "Test V1 Decoder", "Test V2 Splitter"}));
    const TFakeFilter* v1 = form.CheckListBox2->Entry(1);
    EXPECT_EQ(v1->ftype, ftEXTERNAL);
    EXPECT_EQ(v1->path, QString::fromUtf8(ZUV_MAPPER_TEST_Registering));
    EXPECT_EQ(v1->iLoadType, mtMERIT);
    EXPECT_EQ(v1->dwMerit, 0x1000u) << "its XVID input pin is the Xvid kind";
    // The last added entry becomes the current row, which the move below starts from.
    EXPECT_EQ(form.CheckListBox2->currentRow(), 2);
    // Up and down carry the check mark.
    form.CheckListBox2->SetChecked(2, false);
    // Moves the current row 2 up to 1; its cleared check mark has to arrive there with it.
    form.TntButton4->click();
    EXPECT_EQ(Names(form), QStringList({"kept", "Test V2 Splitter", "Test V1 Decoder"}));
    EXPECT_FALSE(form.CheckListBox2->Checked(1));
    form.CheckListBox2->clearSelection();
    form.CheckListBox2->setCurrentRow(0);
    // setCurrentRow selects the row as well, so the selection is cleared again to leave row 0
    // current but unselected.
    form.CheckListBox2->clearSelection();
    form.TntButton3->click();  // no selection: the current one goes
    EXPECT_EQ(Names(form), QStringList({"Test V2 Splitter", "Test V1 Decoder"}));
    // Leaves the form without storing: "kept" was removed and two entries were added in the list,
    // yet the store still has its one entry.
    form.TntButton7->click();
  }
  EXPECT_EQ(StoredNames(), QStringList({"00000"}));
  TExtCodecForm again(nullptr, &host);
  EXPECT_EQ(Names(again), QStringList({"kept"}));
}

TEST_F(CodecManagerTest, AFileThatIsNoModuleAddsNothing) {
  // With the hooks in place, the unreadable file is the only reason left for nothing being added.
  InstallFilterHooks();
  TOpenDialog::SetHandler([](TOpenDialog& d) {
    d.FileName = QStringLiteral("/nonexistent/module.ax");
    return true;
  });
  TExtCodecForm form(nullptr, &host);
  form.TntButton2->click();
  EXPECT_EQ(form.CheckListBox2->count(), 0);
}

}  // namespace
