// The codec use, own and external video and audio codec pages, the audio decoder's settings
// dialog and the filter priority page.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include "audio/decoder/FFAudioCodec.h"
#include "demux/formats/DemuxFormats.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "options/pages/AudioCodecPropForm.h"
#include "options/pages/ConfigExtACodecForm.h"
#include "options/pages/ConfigExtVCodecForm.h"
#include "options/pages/ConfigFilterMeritForm.h"
#include "options/pages/ConfigIntACodecForm.h"
#include "options/pages/ConfigIntCodecForm.h"
#include "options/pages/ConfigIntVCodecForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "platform/dshow/system/DirectShowPlatform.h"

namespace {

// Lets a test decide which audio decoder the pages see as playing. It holds a plain pointer
// without a reference, and null means that nothing is playing.
class TCodecHost : public TTestConfigHost {
 public:
  TFFAudioCodec* PlayingAudioCodec() override { return playing; }
  TFFAudioCodec* playing = nullptr;
};

// The fixture serves two styles of test. For plain controls, Maker hands a page factory to
// WalkPageRows, which takes a table of rows; for rules that join several controls, a test makes
// the page itself and clicks through it. Dialogs are answered by modal handlers, which are removed
// after each test, and the pages share one host whose playing decoder a test can set.
class ConfigCodecPagesTest : public SettingsTest {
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
    // The handlers capture local variables of the test by reference, so they must not stay set
    // after it.
    TAudioCodecPropForm::SetModalHandler({});
    TAddFilterForm::SetModalHandler({});
    SettingsTest::TearDown();
  }
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    // The page is made without a parent, so whoever calls the factory has to delete it. It is also
    // tied to the fixture's host and must not outlive it.
    return [this] { return new Page(nullptr, &host); };
  }
  // Acts as a user's choice: setCurrentIndex alone does not emit activated. The index is set first
  // so that a handler reading the box finds the new one.
  static void Activate(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  TCodecHost host;
};

TEST_F(ConfigCodecPagesTest, TheCodecUseAndOwnVideoCodecRows) {
  // A row names a control, its value before and after the change, the option behind it and the
  // number stored. The control's index and the stored number can differ: ComboBoxWMV at index 3 is
  // stored as 1 in "CodecExtendWMVXIntel".
  WalkPageRows(Maker<TConfigIntCodecForm>(), {{"RadioButton83", false, true, "UseCodecMode", 0, false}});
  WalkPageRows(Maker<TConfigIntVCodecForm>(),
               {{"ComboBoxH264", 1, 0, "CodecH264", 0, false},
                {"ComboBoxWMV", 2, 3, "CodecExtendWMVXIntel", 1, false},
                {"ComboBoxTHEORA", 2, 1, "CodecTheoraDLL", 0, false},
                {"ComboBoxVP6", 2, 2, "CodecVP6DLL", 1, false},
                {"ComboBox15", 0, 4, "lavIDCT", 4, false, true},
                {"TntCheckBox2", false, true, "laFastH264Dec", 1, false, true},
                {"RadioButton122", false, true, "lm2Deinterlace", 2, false, true}});
}

TEST_F(ConfigCodecPagesTest, OwnVideoBindingsStoreTheirFlagsAndTheFamilyRulesThePage) {
  TConfigIntVCodecForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.rbZuv->isChecked());
  // The two negations cancel out: tab 1 is expected to be visible.
  EXPECT_FALSE(page.MainPageControl->isTabVisible(1) == false);
  EXPECT_EQ(page.ListViewRest->count(), 47);
  EXPECT_EQ(page.ListViewRest->item(46)->checkState(), Qt::Unchecked) << "RAW";
  EXPECT_EQ(page.ListViewRest->item(0)->checkState(), Qt::Checked);
  Activate(page.Bindings[2], 3);  // MPEG on the Intel library
  page.SaveOption();
  // One choice in the box is spread over several options. Index 3 for MPEG gives 1 for the codec
  // itself, 0 for the DLL flag and 1 for the Intel flag, so the three have to be written together.
  EXPECT_EQ(StoredValue(QStringLiteral("CodecMPEG"), false), 1);
  EXPECT_EQ(StoredValue(QStringLiteral("CodecMPEG1DLL"), false), 0);
  EXPECT_EQ(StoredValue(QStringLiteral("CodecExtendMPEGIntel"), false), 1);
  page.Button63->click();
  // Button63 does not give every binding the same index: Theora and VP6 go to 1, while binding 3
  // goes to 2.
  EXPECT_EQ(page.Bindings[5]->currentIndex(), 1) << "Theora to Libcodec";
  EXPECT_EQ(page.Bindings[6]->currentIndex(), 1) << "VP6 to Libcodec";
  EXPECT_EQ(page.Bindings[3]->currentIndex(), 2);
  // Disabling the family clears the page as well as locking it: all bindings go to 0, the 47 list
  // items are unticked and tab 1 disappears.
  page.rbDisable->click();
  for (QComboBox* b : page.Bindings) EXPECT_EQ(b->currentIndex(), 0);
  for (int k = 0; k < 47; ++k) EXPECT_EQ(page.ListViewRest->item(k)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(page.MainPageControl->isTabVisible(1));
  EXPECT_FALSE(page.Bindings[0]->isEnabled());
  page.rbLAV->click();
  EXPECT_TRUE(page.BtnLAVSet->isEnabled());
  // The bindings have gone to 0 since SaveOption ran, yet the store still holds 1, so clicks
  // change only the page until the next save.
  EXPECT_EQ(StoredValue(QStringLiteral("CodecH264"), false), 1) << "nothing stored before the save";
}

TEST_F(ConfigCodecPagesTest, ExternalCodecListsDefaultsAndEntries) {
  {
    TConfigExtVCodecForm page(nullptr, &host);
    page.show();
    // TntComboBox2 is the one box that starts at 1; the others start at 0.
    for (QComboBox* b : page.Choices().Combos)
      EXPECT_EQ(b->currentIndex(), b->objectName() == u"TntComboBox2" ? 1 : 0) << b->objectName().toStdString();
  }
  ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
  ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  {
    // The filter is stored before any audio page is made, as the page offers it as item 2 of its
    // AAC list. The row below that chooses index 2 for "ExtAACSound" depends on it.
    TStoreKeyBlock key(ExtFilterListPath() + QStringLiteral("\\00000"));
    TFakeFilter f;
    f.name = QStringLiteral("Outside AAC");
    f.dwMerit = 0x400;
    f.ftype = ftEXTERNAL;
    f.path = QStringLiteral("/opt/none/aac.ax");
    WriteExtFilterEntry(f, SettingsStore.get());
  }
  WalkPageRows(Maker<TConfigExtACodecForm>(),
               {{"ComboBox25", 1, 0, "ExtCodecMP3Audio", 0, false},
                {"TntComboBox33", 0, 2, "ExtAACSound", 2, false},
                {"CheckBox201", true, false, "AutoAlignIV", 0, false}});
  TConfigExtACodecForm page(nullptr, &host);
  page.show();
  QComboBox* aac = page.Choices().Combos[6];
  EXPECT_EQ(aac->itemText(2), QStringLiteral("* Outside AAC"));
  page.Choices().Buttons[6]->click();  // its module is not there: nothing
  EXPECT_TRUE(host.shownFilters.empty());
}

TEST_F(ConfigCodecPagesTest, TheOwnAudioCodecPageRowsAndItsSpeakerButtons) {
  WalkPageRows(Maker<TConfigIntACodecForm>(),
               {{"TntCheckBox10", false, true, "CodecA52DLL", 1, false},
                {"CheckBox200", false, true, "Codec16PCM", 1, false},
                {"ComboBox14", 2, 7, "CodecMPEGOutMode", 7, false},
                {"TntRadioButton3", false, true, "AudioOutputMode", 2, false},
                {"ComboBox2", 18, 4, "AudioAC3Encodebps", 4, false}});
  TConfigIntACodecForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.ComboBox20->count(), 22);
  // DTS is switched off first, so that the layout chosen next has something to switch back on.
  page.Box("CheckBox189")->click();
  EXPECT_FALSE(page.Box("CheckBox189")->isChecked());
  Activate(page.ComboBox20, 9);
  EXPECT_TRUE(page.Box("CheckBox189")->isChecked()) << "a DTS layout takes DTS on";
  page.Button68->click();
  EXPECT_FALSE(page.Box("TntCheckBox11")->isChecked());
  page.Button67->click();
  EXPECT_TRUE(page.Box("TntCheckBox11")->isChecked());
  // Button67 is not a plain "tick all": it ticks TntCheckBox11 but leaves TntCheckBox10 off.
  EXPECT_FALSE(page.Box("TntCheckBox10")->isChecked());

  // The AC-3 button binds the playing AC-3 decoder; with MP3 playing a temporary AC-3 decoder,
  // and the other formats' button the playing one.
  auto* playing = new TFFAudioCodec(QStringLiteral("playing"), false, CLSID_ZuvAudioCodec);
  // The test keeps its own reference, so the decoder survives whatever the page and the dialogs do
  // with theirs. It is given back at the end.
  playing->NonDelegatingAddRef();
  host.playing = playing;
  // The codec id is copied while the dialog is open, because a temporary decoder may be gone
  // afterwards. Its pointer is later only compared, not followed.
  std::vector<std::pair<TFFAudioCodec*, std::uint32_t>> bound;
  TAudioCodecPropForm::SetModalHandler([&](TAudioCodecPropForm& d) {
    bound.emplace_back(d.FZuvACodec, d.FZuvACodec ? d.FZuvACodec->FcodecId : 0);
    return 1;
  });
  // The extra bit on the id must not matter: the decoder still counts as AC-3 and is the one
  // bound.
  playing->FcodecId = kAudioIdAC3 | 0x800000;
  page.SpeakerButtons[0]->click();
  playing->FcodecId = 0x15001;  // MP3
  // The same button now has to bind another decoder, whose id is AC-3 although MP3 is playing.
  page.SpeakerButtons[0]->click();
  page.SpeakerButtons[2]->click();
  // ASSERT, because the checks below index the vector and need all three entries.
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_EQ(bound[0].first, playing);
  EXPECT_NE(bound[1].first, playing);
  EXPECT_EQ(bound[1].second, kAudioIdAC3);
  EXPECT_EQ(bound[2].first, playing);
  // The page lives until the end of the test, so the host lets go of the decoder before its last
  // reference here is released.
  host.playing = nullptr;
  playing->NonDelegatingRelease();
}

TEST_F(ConfigCodecPagesTest, TheAudioDecoderDialogEnablesByModeAndStoresItsOwnValuesOnClose) {
  { TStoreKeyBlock area(OptionAreaPath()); }  // the program's area exists from its first start
  auto* codec = new TFFAudioCodec(QStringLiteral("1"), false, CLSID_ZuvAudioCodec);
  // This reference keeps the decoder alive beyond the dialog, until the release at the end of the
  // test.
  codec->NonDelegatingAddRef();
  codec->FcodecId = kAudioIdAC3;
  codec->LoadSpeaker();
  {
    TAudioCodecPropForm dialog(nullptr, &host);
    // The decoder is handed over before FormShow, which the test calls directly, so that the
    // controls can be filled from it.
    dialog.FZuvACodec = codec;
    dialog.FormShow();
    EXPECT_EQ(dialog.ComboBox10->currentIndex(), 2);
    EXPECT_TRUE(dialog.Levels[0]->isEnabled());
    // Mode 0 locks the check box and the second level, and going back to 2 unlocks the box again,
    // so the state follows each choice and not just the first.
    Activate(dialog.ComboBox10, 0);
    EXPECT_EQ(codec->GetOutMode(), 0);
    EXPECT_FALSE(dialog.TntCheckBox5->isEnabled());
    EXPECT_FALSE(dialog.Levels[1]->isEnabled());
    Activate(dialog.ComboBox10, 2);
    EXPECT_TRUE(dialog.TntCheckBox5->isEnabled());
    Activate(dialog.ComboBox10, 21);
    EXPECT_FALSE(dialog.StatusTrackBar1->isEnabled()) << "headphone mode 2";
    // Mode 20 is left chosen on purpose: it is the layout looked for in the store at the end.
    Activate(dialog.ComboBox10, 20);
    EXPECT_TRUE(dialog.StatusTrackBar1->isEnabled());
    dialog.Levels[1]->setValue(150);
    // The slider counts in hundredths, so 150 becomes the factor 1.5.
    EXPECT_FLOAT_EQ(codec->FPcmMixer.Fslev, 1.5f);
    EXPECT_FALSE(dialog.StatusTrackBar3->isEnabled());
    // The gain slider is locked until this box is ticked, which is also what "AudioLFEUse" records
    // as 1.
    dialog.TntCheckBox1->click();
    EXPECT_TRUE(dialog.StatusTrackBar3->isEnabled());
    dialog.StatusTrackBar3->setValue(-150);
    EXPECT_EQ(AudioLFEgain, -150);
    dialog.StatusTrackBar3->setValue(-200);
    // The option keeps the slider's whole number, -200, and only the label divides it by 100 to
    // show -2.00 dB.
    EXPECT_EQ(dialog.LFEGainLabel->text(), QStringLiteral("Gain(-2.00 dB):"));
    // The store is read only after this block has ended, when the dialog has been both closed and
    // destroyed.
    dialog.Button1->click();
  }
  {
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OptionArea"), false);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("AudioLFEgain")), -200);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("AudioLFEUse")), 1);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("CodecAC3OutMode")), 20) << "the decoder stored its layout";
  }
  codec->NonDelegatingRelease();
}

TEST_F(ConfigCodecPagesTest, TheFilterPriorityListEntriesModesAndMerits) {
  ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
  ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  QString pick = QStringLiteral("Zuv Matroska Splitter");
  // The handler holds pick by reference, so assigning a new name to it later changes what the next
  // dialog selects.
  TAddFilterForm::SetModalHandler([&pick](TAddFilterForm& f) {
    const auto found = f.Filters->findItems(pick, Qt::MatchExactly);
    // A missing filter gives 2 in place of the accepting 1, so the count check after the button
    // shows the failure.
    if (found.isEmpty()) return 2;
    f.Filters->setCurrentItem(found.front());
    return 1;
  });
  {
    TConfigFilterMeritForm page(nullptr, &host);
    page.show();
    page.Button90->click();
    ASSERT_EQ(page.CheckListBox2->count(), 1);
    TFakeFilter* e = page.CurrentEntry();
    EXPECT_EQ(e->iLoadType, mtMERIT) << "a splitter takes a stream";
    EXPECT_TRUE(page.Modes[2]->isChecked());
    page.Edit8->setText(QStringLiteral("G00"));
    // The field is read as hexadecimal. G is no such digit, so the merit becomes 0, while "600000"
    // becomes 0x600000 and not the decimal number.
    EXPECT_EQ(e->dwMerit, 0u);
    page.Edit8->setText(QStringLiteral("600000"));
    EXPECT_EQ(e->dwMerit, 0x600000u);
    // The mode changes the first entry, still the current one; its button index, 3, is the number
    // later stored as "LoadType".
    page.Modes[3]->click();
    page.Edit1->setText(QStringLiteral(".mkv;.MP4"));
    pick = QStringLiteral("File Source (Async.)");
    page.Button90->click();
    ASSERT_EQ(page.CheckListBox2->count(), 2);
    EXPECT_EQ(page.CurrentEntry()->iLoadType, mtSource) << "a filter without inputs is a source";
    // Unticking keeps the entry in the list. It is still saved, with "Disabled" set to 1.
    page.CheckListBox2->SetChecked(1, false);
    page.SaveOption();
  }
  // Each entry has a subkey of its own, named by its place in the list with five digits, so the
  // second one is "00001".
  const QString list = IdentityKeyPath() + u'\\' + UseFilterListKey;
  {
    TStoreKeyBlock key(list + QStringLiteral("\\00000"), false);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("Merit")), 0x600000);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("LoadType")), 3);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("ext")), QStringLiteral(".mkv;.MP4"));
  }
  {
    TStoreKeyBlock key(list + QStringLiteral("\\00001"), false);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("Disabled")), 1);
  }
  // A second page shows that the entries can be read back. It opens with the first one shown, its
  // merit padded to eight hexadecimal digits.
  TConfigFilterMeritForm again(nullptr, &host);
  again.show();
  ASSERT_EQ(again.CheckListBox2->count(), 2);
  EXPECT_EQ(again.Edit8->text(), QStringLiteral("00600000"));
  EXPECT_TRUE(again.Modes[3]->isChecked());
}

}  // namespace
