// The picture and visualisation pages: the renderer's hardware colours and their restore, the
// margins, the ratio list behind the extension list and its dialog, the automatic pan & scan
// calls, and the visualisation page's choices, album text and folder list.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include "controls/dialogs/BrFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigOverlayForm.h"
#include "options/pages/ConfigVidMarginForm.h"
#include "options/pages/ConfigWMVisForm.h"
#include "options/pages/ImageExtUDForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"

namespace {

// Drives the picture, margin and visualisation pages through their widgets and checks the result
// in three places: option variables, the settings store and the calls recorded by the test host.
// Tests that need stored values write them before the page is built, because a page fills itself
// from them. Dialogs are answered by handlers installed beforehand, so nothing waits for a user.
// Several tests save and then open a second page to see what survives.
class ConfigPicturePagesTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    InitializeMessageTexts();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  void TearDown() override {
    // Both handlers are set on the class and not on one dialog, so they outlive the test that
    // installed them. One of them holds a reference to a local list, which is gone once its test
    // ends, so they are cleared here.
    TImageExtUDForm::SetModalHandler({});
    TBrowseFolderDialog::SetHandler({});
    SettingsTest::TearDown();
  }
  // Hands out a factory instead of a page, so the row walker decides when a page is built. The
  // factory keeps a pointer to the fixture and must not be used after it.
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    return [this] { return new Page(nullptr, &host); };
  }
  template <class T>
  static T* Find(QWidget* page, const char* name) {
    // The lookup goes by object name and type together, and findChild gives null when either
    // differs, so a widget renamed on a page must be renamed in the tests too.
    return page->findChild<T*>(QString::fromLatin1(name));
  }
  static void StoreRatios(const std::vector<double>& x, const std::vector<double>& y) {
    // The key block has to stay alive while the values are written, as it is what selects the
    // option area.
    TStoreKeyBlock key(OptionAreaPath());
    WriteStoredDoubles(QStringLiteral("ImageExtXScale"), x);
    WriteStoredDoubles(QStringLiteral("ImageExtYScale"), y);
  }
  // The two lists are parallel: entry n of the first over entry n of the second is one ratio. The
  // optional pointer receives the raw byte size, which the decoded lists cannot show.
  static std::pair<std::vector<double>, std::vector<double>> StoredRatios(int* xBytes = nullptr) {
    TStoreKeyBlock key(OptionAreaPath());
    if (xBytes) *xBytes = SettingsStore->GetDataSize(QStringLiteral("ImageExtXScale"));
    return {ReadStoredDoubles(QStringLiteral("ImageExtXScale")), ReadStoredDoubles(QStringLiteral("ImageExtYScale"))};
  }
  // One host serves every page a test opens, so its call list keeps growing until the test clears
  // it.
  TTestConfigHost host;
};

TEST_F(ConfigPicturePagesTest, ThePicturePagesRowsActAtOnceOrAtTheNextOpen) {
  // A row gives the widget, the value it opens with, the value to set, the option name and the
  // value expected there. Check boxes are set with a bool but compared as a number, so true is
  // expected as 1 and false as 0.
  WalkPageRows(Maker<TConfigOverlayForm>(), {{"TrackBar18", 10000, 5000, "OverlayContrast", 5000, false},
                                             {"CheckBox85", false, true, "PictureProperty", 1, true},
                                             {"TrackBar3", 64, 100, "BrightnessAmp", 100, true},
                                             {"TrackBar32", 0, -90, "HUE", -90, true}});
  WalkPageRows(Maker<TConfigVidMarginForm>(), {{"SpinEdit9", 0, -20, "LeftSpace", -20, false},
                                               {"SpinEdit1", 0, 12, "TopSpacePix", 12, false},
                                               {"CheckBox180", true, false, "NoMarginCaption", 0, false},
                                               {"TrackBar80", 50, 30, "VideoMarginPos", 30, true},
                                               {"TntEdit1", QStringLiteral("4"), QStringLiteral("16"), "AutoPanAndScanWidth",
                                                QStringLiteral("16"), true},
                                               {"TntComboBox3", 0, 1, "AutoPanAndScanUnder", 1, true},
                                               {"TntCheckBox1", true, false, "AutoPanAndScanPosCap", 0, true}});
  // A radio button stands for one value of its option, which need not be 1: checking
  // TntRadioButton1 makes AudioVisScreen 3.
  WalkPageRows(Maker<TConfigWMVisForm>(), {{"RadioButton113", false, true, "NotUseVisOnTray", 1, true},
                                           {"TntRadioButton1", false, true, "AudioVisScreen", 3, true},
                                           {"TntComboBox1", 11, 3, "SVSelectEffect", 3, true},
                                           {"SpinEdit5", 30, 40, "SVFontSize", 40, true},
                                           {"TntCheckBox1", true, false, "SVRandomSelect", 0, true}});
}

TEST_F(ConfigPicturePagesTest, TheHardwareColoursReachTheRendererWhileSetAndComeBackWhenUnchecked) {
  TConfigOverlayForm page(nullptr, &host);
  page.show();
  page.TrackBar17->setValue(900);
  EXPECT_TRUE(host.calls.isEmpty()) << "nothing reaches the renderer before 설정";
  page.CheckBox100->click();
  EXPECT_TRUE(OverlayControlUse);
  ASSERT_EQ(host.calls.size(), 1);
  // The 900 set while the switch was off is included, so switching on sends the bars' present
  // positions.
  EXPECT_EQ(host.calls[0], QStringLiteral("colour 900 10000 0 10000 5 1 flags 63"));
  page.TrackBar19->setValue(-30);
  // With the switch on, a single bar movement sends the whole set again, with only the third
  // number changed.
  EXPECT_EQ(host.calls.back(), QStringLiteral("colour 900 10000 -30 10000 5 1 flags 63"));
  page.CheckBox100->click();
  EXPECT_EQ(host.calls.back(), QStringLiteral("colour restored"));
  EXPECT_EQ(page.TrackBar19->value(), -30) << "the bars keep their positions";
  // The switch goes back on before the save, so the second page finds the controls enabled in the
  // store.
  page.CheckBox100->click();
  page.SaveOption();
  // Cleared so that the comparison below sees only what the second page sends.
  host.calls.clear();
  TConfigOverlayForm again(nullptr, &host);
  again.show();
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("colour 900 10000 -30 10000 5 1 flags 63")})
      << "an area with the controls on applies its colours once as it fills";
}

TEST_F(ConfigPicturePagesTest, TheExtensionListFollowsTheStoredRatios) {
  StoreRatios({4, 2.35}, {3, 1});
  {
    TStoreKeyBlock key(OptionAreaPath());
    // Entry 0 is "off" and each ratio then takes two entries, extend before cut. Ratio n, counted
    // from 0, sits at 1 + 2n and 2 + 2n, so mode 4 is the cut entry of the second ratio, 2.35 : 1.
    SettingsStore->WriteInteger(QStringLiteral("VideoExtendMode"), 4);
  }
  TConfigVidMarginForm page(nullptr, &host);
  page.show();
  ASSERT_EQ(page.ComboBox32->count(), 5);
  EXPECT_EQ(page.ComboBox32->itemText(0), QStringLiteral("확장 기능을 사용하지 않음"));
  EXPECT_EQ(page.ComboBox32->itemText(1), QStringLiteral("4 : 3") + ImageExtStr);
  EXPECT_EQ(page.ComboBox32->itemText(2), QStringLiteral("4 : 3") + ImageCutStr);
  EXPECT_EQ(page.ComboBox32->itemText(4), QStringLiteral("2.35 : 1") + ImageCutStr);
  EXPECT_EQ(page.ComboBox32->currentIndex(), 4);

  // Uneven lists: the entries both hold.
  {
    TStoreKeyBlock key(OptionAreaPath());
    // Three widths against two heights leave two complete ratios, so the list has 1 + 2 * 2 = 5
    // entries and 1.85 is dropped.
    const double x[3] = {4, 16, 1.85}, y[2] = {3, 9};
    SettingsStore->WriteBinaryData(QStringLiteral("ImageExtXScale"), x, sizeof x);
    SettingsStore->WriteBinaryData(QStringLiteral("ImageExtYScale"), y, sizeof y);
  }
  TConfigVidMarginForm uneven(nullptr, &host);
  uneven.show();
  EXPECT_EQ(uneven.ComboBox32->count(), 5);
  // Entry 3 is 1 + 2 * 1, the extend entry of the second ratio.
  EXPECT_EQ(uneven.ComboBox32->itemText(3), QStringLiteral("16 : 9") + ImageExtStr);
}

TEST_F(ConfigPicturePagesTest, TheRatioDialogStoresItsListHoweverItCloses) {
  StoreRatios({4, 2.35}, {3, 1});
  TConfigVidMarginForm page(nullptr, &host);
  page.show();
  // The handler takes the place of the modal run, so it calls FormShow itself to fill the list.
  // Checks in here are EXPECT because ASSERT returns without a value and would not compile in a
  // lambda that returns int.
  TImageExtUDForm::SetModalHandler([](TImageExtUDForm& d) {
    d.FormShow();
    EXPECT_EQ(d.TntListBox1->count(), 2);
    EXPECT_EQ(d.TntListBox1->item(1)->text(), QStringLiteral("2.35 : 1"));
    d.TntListBox1->setCurrentRow(1);
    // Selecting a row in code is not a click, so the click method is called to copy the ratio into
    // the edit fields.
    d.TntListBox1Click();
    EXPECT_EQ(d.TntEdit1->text(), QStringLiteral("2.35"));
    d.TntEdit1->setText(QStringLiteral("1.85"));
    // The second field still holds the 1 copied by the click, which is why the edited row reads
    // 1.85 : 1.
    d.TntButton3Click();  // edit
    EXPECT_EQ(d.TntListBox1->item(1)->text(), QStringLiteral("1.85 : 1"));
    d.TntEdit1->setText(QStringLiteral("0.5"));
    d.TntEdit2->setText(QStringLiteral("1"));
    // 0.5 : 1 is therefore added as 1 : 1, and the list is now 4 : 3, 1.85 : 1, 1 : 1.
    d.TntButton1Click();  // add: terms below 1 become 1
    d.TntEdit1->setText(QStringLiteral("wide"));
    d.TntButton1Click();  // no number: nothing added
    d.TntListBox1->setCurrentRow(0);
    d.TntButton2Click();  // delete 4 : 3
    return 2;             // closed without a choice: stored all the same
  });
  page.TntButton26Click();
  auto [x, y] = StoredRatios();
  // With 4 : 3 deleted, 1.85 : 1 and 1 : 1 remain, split into widths here and heights below.
  EXPECT_EQ(x, (std::vector<double>{1.85, 1}));
  EXPECT_EQ(y, (std::vector<double>{1, 1}));
  EXPECT_EQ(page.ComboBox32->count(), 5);
  EXPECT_EQ(page.ComboBox32->currentIndex(), 0);
  EXPECT_EQ(page.ComboBox32->itemText(3), QStringLiteral("1 : 1") + ImageExtStr);

  TImageExtUDForm::SetModalHandler([](TImageExtUDForm& d) {
    d.FormShow();
    while (d.TntListBox1->count()) {
      // The row is selected again on each pass because deleting works on the selected row, and the
      // loop ends only when rows really go away.
      d.TntListBox1->setCurrentRow(0);
      d.TntButton2Click();
    }
    d.TntButton2Click();  // nothing selected: nothing happens
    return 1;
  });
  page.TntButton26Click();
  // No stored value has a size of -1, so the 0 expected below must have come from the store.
  int bytes = -1;
  // x and y already exist as structured bindings, so std::tie assigns to them instead of declaring
  // new ones.
  std::tie(x, y) = StoredRatios(&bytes);
  EXPECT_EQ(bytes, 0);
  EXPECT_TRUE(x.empty() && y.empty());
  // Without ratios only the "off" entry is left.
  EXPECT_EQ(page.ComboBox32->count(), 1);
  page.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("VideoExtendMode"), false), 0);
}

TEST_F(ConfigPicturePagesTest, AutomaticPanAndScanCropsAgainOnlyWhileItIsOn) {
  TConfigVidMarginForm page(nullptr, &host);
  page.show();
  auto* size = Find<QSlider>(&page, "TrackBar67");
  size->setValue(50);
  EXPECT_EQ(AutoPanAndScanSize, 50);
  EXPECT_TRUE(host.calls.isEmpty()) << "off: only the value in memory";
  Find<QCheckBox>(&page, "TntCheckBox3")->click();
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("pan scan 1")});
  size->setValue(60);
  // Moving the slider from 50 to 60 crops again now that the switch is on.
  EXPECT_EQ(host.calls.size(), 2);
  Find<QPushButton>(&page, "TntButton4")->click();  // "R": 70, then once more
  EXPECT_EQ(size->value(), 70);
  // Two calls became four: the slider's move from 60 to 70 makes one and the button itself makes
  // the other.
  EXPECT_EQ(host.calls.size(), 4);
  Find<QCheckBox>(&page, "TntCheckBox3")->click();
  EXPECT_EQ(host.calls.back(), QStringLiteral("pan scan 0"));
  Find<QCheckBox>(&page, "TntCheckBox1")->click();
  EXPECT_EQ(host.calls.back(), QStringLiteral("pan scan 0")) << "the caption rule applies the current switch";
}

TEST_F(ConfigPicturePagesTest, TheVisualisationPageShowsItsDefaultsAndStoresTheFolderListAsAWhole) {
  // Held by pointer so that the page can be destroyed before the second one opens.
  std::unique_ptr<TConfigWMVisForm> page(new TConfigWMVisForm(nullptr, &host));
  page->show();
  EXPECT_TRUE(Find<QRadioButton>(page.get(), "RadioButton_AudioAlbumThumbnail")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(page.get(), "RadioButton115")->isChecked());
  EXPECT_FALSE(page->RadioButton47->isEnabled()) << "no Media Player effects here";
  EXPECT_EQ(Find<QComboBox>(page.get(), "FontComboBox1")->currentText(), QStringLiteral("Tahoma"));
  // The option separates lines with a carriage return and the edit field with a line feed, so the
  // text is converted in both directions.
  EXPECT_EQ(page->TntMemo1->toPlainText(), QString(DefaultAlbumText).replace(u'\r', u'\n'));
  page->TntMemo1->setPlainText(QStringLiteral("a\nb"));
  EXPECT_EQ(std::get<QString>(GetNamedOption(QStringLiteral("SVAlbumInfo"))), QStringLiteral("a\rb"));

  // One answer for each of the three presses below; takeFirst needs a non-empty list, so a further
  // press would need a further answer.
  QStringList answers = {QStringLiteral("D:\\Pics"), QStringLiteral("E:\\More"), QStringLiteral("D:\\Pics")};
  TBrowseFolderDialog::SetHandler([&](TBrowseFolderDialog& d) {
    d.Folder = answers.takeFirst();
    return true;
  });
  for (int i = 0; i < 3; ++i) page->Button4Click();
  page->SaveOption();
  // Reads the stored list back as folder to position: the value's name is the folder and its
  // number the position. A key that does not open gives an empty map.
  auto folders = [] {
    QMap<QString, int> stored;
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\SVAddFolderList"), false);
    QStringList names;
    if (key.Open()) SettingsStore->GetValueNames(names);
    for (const QString& n : names) stored[n] = SettingsStore->ReadInteger(n);
    return stored;
  };
  // The rows are D at 0, E at 1 and D at 2. Both D rows write the same value name, so 2 replaces
  // 0.
  EXPECT_EQ(folders(), (QMap<QString, int>{{QStringLiteral("D:\\Pics"), 2}, {QStringLiteral("E:\\More"), 1}}))
      << "a folder twice is stored once, the later position winning";
  page->TntTreeView1->setCurrentRow(0);
  page->Button5Click();
  // The first removal leaves E, D, so the second D is now at row 1.
  page->TntTreeView1->setCurrentRow(1);
  page->Button5Click();
  page->SaveOption();
  // The removed folder's value is gone and E moved from position 1 to 0, so a save must clear old
  // values as well as write new ones.
  EXPECT_EQ(folders(), (QMap<QString, int>{{QStringLiteral("E:\\More"), 0}}));
  page.reset();
  TConfigWMVisForm again(nullptr, &host);
  again.show();
  ASSERT_EQ(again.TntTreeView1->count(), 1);
  EXPECT_EQ(again.TntTreeView1->item(0)->text(), QStringLiteral("E:\\More"));
  EXPECT_EQ(again.TntMemo1->toPlainText(), QStringLiteral("a\nb"));
}

}  // namespace
