// The DVD, theatre-mode, volume, problem-fix, media, source, splitter and multi-audio pages: each
// walked as a user does on a fresh option area, and what their lists and buttons reach.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include "demux/formats/DemuxFormats.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigDVDForm.h"
#include "options/pages/ConfigFixProblemForm.h"
#include "options/pages/ConfigMediaForm.h"
#include "options/pages/ConfigMultiAudioForm.h"
#include "options/pages/ConfigSplitterForm.h"
#include "options/pages/ConfigSrcFilterForm.h"
#include "options/pages/ConfigTVOutOpenForm.h"
#include "options/pages/ConfigVolumeForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"

namespace {

// Walks the media pages on a fresh option area and then checks what rows cannot express: list
// contents, dependent controls, default buttons and calls to the host. A walk runs first where a
// test has one, and later pages of the same test build on the values it left. External filters
// must be registered and stored before a page that lists them is built. The host records calls and
// shown filters for the whole test, so a test clears them before it counts again.
class ConfigMediaPagesTest : public SettingsTest {
 protected:
  // Runs once, ahead of the first page: widgets need the application object.
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    InitializeMessageTexts();
  }
  // Each test gets its own store and newly initialised option variables, so values saved by one
  // page do not show up in another test.
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  // The walker calls the factory whenever it needs a page and receives a plain pointer from new.
  // The captured this must still be alive then, as the page is given the fixture's host.
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    return [this] { return new Page(nullptr, &host); };
  }
  // External entries of one kind, each a registered filter found by its name.
  static void StoreRegistered(const QStringList& names, DWORD mask) {
    // The list reads the registered filters, so the platform and the formats have to be registered
    // before this helper is called.
    TSystemFilterList filters(CLSID_LegacyAmFilterCategory);
    int at = 0;
    for (const QString& name : names) {
      // Stays at -1 when no filter has the name, which the check below catches before the index is
      // used. With two filters of the same name the last one is taken.
      int found = -1;
      for (int i = 0; i < filters.Count(); ++i)
        if (filters.GetFilterName(i) == name) found = i;
      // A failed ASSERT returns from this helper only, not from the test that called it.
      ASSERT_GE(found, 0) << name.toStdString();
      TFakeFilter f;
      f.name = name;
      f.dispname = filters.GetDisplayName(found);
      f.clsid = filters.GetClassID(found);
      // The merit field carries the kind of the entry here. The pages choose by it which list an
      // entry appears in.
      f.dwMerit = mask;
      // Each entry gets a numbered key of five digits, \00000 and then \00001, in the order of the
      // names. The block must be open before the write, since WriteExtFilterEntry is given the
      // store but no path.
      TStoreKeyBlock key(ExtFilterListPath() + QString::asprintf("\\%.5d", at++));
      WriteExtFilterEntry(f, SettingsStore.get());
    }
  }
  // Imitates a user's choice: setCurrentIndex alone does not emit activated, which QComboBox keeps
  // for user input.
  static void Activate(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // Shared by the pages of one test, which is why its records of calls and shown filters are
  // cleared between checks.
  TTestConfigHost host;
};

TEST_F(ConfigMediaPagesTest, TheDvdPageRows) {
  int korean = 0;
  {
    TConfigDVDForm probe(nullptr, &host);
    // The position of a locale depends on the sorted list, so it is looked up by its data instead
    // of being fixed. The check for more than 0 rules out both a missing locale (-1) and the
    // default language at 0.
    korean = probe.TntComboBox2->findData(0x412);
    ASSERT_GT(korean, 0);
    // The default language first, then the locales by name.
    EXPECT_EQ(probe.TntComboBox1->itemText(0), QStringLiteral("기본 언어"));
    EXPECT_EQ(probe.TntComboBox1->itemData(0).toInt(), 0);
    // Starts at 2 because each step compares with the item before it; from 1 it would compare with
    // the default language, which stands outside the sorting.
    for (int i = 2; i < probe.TntComboBox1->count(); ++i)
      EXPECT_LE(QString::localeAwareCompare(probe.TntComboBox1->itemText(i - 1), probe.TntComboBox1->itemText(i)), 0);
    EXPECT_EQ(probe.TntComboBox3->count(), probe.TntComboBox1->count());
  }
  // The first row keeps an already chosen radio button and still expects a stored 0. The language
  // row expects the locale number 0x412 and not the list index, while the other lists store their
  // index.
  WalkPageRows(Maker<TConfigDVDForm>(),
               {{"TntRadioButton1", true, true, "DVDUsingPath", 0, false},
                {"TntRadioButton5", false, true, "DVDContinuePlay", 2, false},
                {"TntComboBox2", 0, korean, "DVDAudioLang", 0x412, false},
                {"TntComboBox4", 0, 2, "DVDNavigator", 2, false},
                {"TntCheckBox4", false, true, "DVDShowCaption", 1, false},
                {"ComboBox19", 0, 1, "DVDVideoDecoder", 1, false},
                {"CheckBox247", false, true, "UseAudioCodecDVD", 1, false},
                {"ComboBox11", 3, 5, "DVDVideoDevice", 5, false}});
}

TEST_F(ConfigMediaPagesTest, TheDvdPathTypedChoosesTheUsersPathAndOutOfRangeIndexesSaveTheFirstItem) {
  {
    TStoreKeyBlock key(OptionAreaPath());
    // None of these three values fits its control: 42 is past the end of the list, 7 is no known
    // choice and 0x7777 is no listed locale.
    SettingsStore->WriteInteger(QStringLiteral("DVDVideoDevice"), 42);
    SettingsStore->WriteInteger(QStringLiteral("DVDContinuePlay"), 7);
    SettingsStore->WriteInteger(QStringLiteral("DVDSubtitleLang"), 0x7777);
  }
  TConfigDVDForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.TntRadioButton1->isChecked());
  EXPECT_TRUE(page.TntRadioButton4->isChecked()) << "a value other than 0 and 2 shows 1";
  // An index out of range shows the first item, which differs from a missing value: the walk above
  // finds this list at 3 on a fresh area.
  EXPECT_EQ(page.ComboBox11->currentIndex(), 0);
  EXPECT_EQ(page.TntComboBox3->currentIndex(), 0) << "a locale no longer known shows the default";
  // Typing a path is enough to move the choice from the first radio button to the second, without
  // a click on it.
  page.DirectoryEdit1->setText(QStringLiteral("/media/DVD"));
  EXPECT_TRUE(page.TntRadioButton2->isChecked());
  page.SaveOption();
  // The save writes what the page shows, so the stored 42 is replaced by 0.
  EXPECT_EQ(StoredValue(QStringLiteral("DVDVideoDevice"), false), 0);
  EXPECT_EQ(StoredValue(QStringLiteral("DVDSubtitleLang"), false), 0);
  EXPECT_EQ(StoredValue(QStringLiteral("DVDUsingPath"), false), 1);
  EXPECT_EQ(StoredValue(QStringLiteral("DVDPathName"), true), QStringLiteral("/media/DVD"));
}

TEST_F(ConfigMediaPagesTest, ExternalDecodersAndSplittersAreListedByKindAndTheirButtonsShowThatEntry) {
  // Registration comes first because StoreRegistered looks the splitters up among the registered
  // filters.
  ASSERT_EQ(RegisterDirectShowPlatform(), S_OK);
  ASSERT_EQ(RegisterDemuxFormats(), S_OK);
  // Both entries get the same kind mask, so they appear together in one list and are absent from
  // the lists of other kinds.
  StoreRegistered({QStringLiteral("Zuv Matroska Splitter"), QStringLiteral("Zuv MP4/QuickTime Splitter")}, 0x20 | 0x800000);
  {
    TConfigDVDForm page(nullptr, &host);
    page.show();
    // One fixed item and the two external entries, which the list marks with a leading star.
    ASSERT_EQ(page.ComboBox23->count(), 3);
    EXPECT_EQ(page.ComboBox23->itemText(0), QStringLiteral("System 기본으로 재생"));
    EXPECT_EQ(page.ComboBox23->itemText(2), QStringLiteral("* Zuv MP4/QuickTime Splitter"));
    EXPECT_EQ(page.ComboBox24->count(), 1) << "no DTS entries";
    Activate(page.ComboBox23, 2);
    page.TntButton4->click();
    ASSERT_EQ(host.shownFilters.size(), 1u);
    // The button has to map the list index back to an entry: index 2 less the one fixed item is
    // the second entry stored, the MP4 one.
    EXPECT_EQ(host.shownFilters[0], CLSID_SplitterMOV);
  }
  host.shownFilters.clear();
  TConfigSplitterForm page(nullptr, &host);
  page.show();
  // Lists and SettingsButtons run in parallel, so the same index gives a list and its button.
  QComboBox* mkv = page.Lists[3];
  ASSERT_EQ(mkv->objectName(), QStringLiteral("ComboBox2"));
  // Three fixed items and the two external ones, which puts the first external entry at index 3.
  EXPECT_EQ(mkv->count(), 5);
  Activate(mkv, 3);
  page.SettingsButtons[3]->click();
  ASSERT_EQ(host.shownFilters.size(), 1u);
  EXPECT_EQ(host.shownFilters[0], CLSID_SplitterMKV) << "the fourth item is the first external entry";
  // The built-in splitters of the player's own have no settings here.
  Activate(mkv, 1);
  page.SettingsButtons[3]->click();
  // The count is still 1 from the click before, so this click showed nothing.
  EXPECT_EQ(host.shownFilters.size(), 1u);
  page.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("ExtMKVSplitter"), false), 1);
  EXPECT_EQ(page.Lists[8]->count(), 3) << "the MP4 list has no entry of its kind";
}

TEST_F(ConfigMediaPagesTest, TheTheatreModePageRowsAndItsImmediateExplorerChanges) {
  // These rows cover what the page stores for each control: the index for the size list, the text
  // itself for the extensions and a negative number for the offset.
  WalkPageRows(Maker<TConfigTVOutOpenForm>(),
               {{"RadioButton14", false, true, "FolderSearchMode", 1, false},
                {"TrackBar53", 200, 100, "FolderSearchAlpha", 100, false},
                {"TntComboBox19", 0, 4, "FolderSearchSize", 4, false},
                {"SpinEdit1", 85, 60, "FolderSearchUserSize", 60, false},
                {"SpinEdit2", 0, -20, "FolderSearchOffsetX", -20, false},
                {"TntEdit1", QStringLiteral(".AVI .MKV .MP4"), QStringLiteral(".MKV"), "FolderSearchAllExt", QStringLiteral(".MKV"), false},
                {"SpinEdit33", 20, 30, "FolderSearchFontSize", 30, false},
                {"TntCheckBox1", true, false, "FolderSearchBold", 0, false},
                {"TntCheckBox3", false, true, "FolderSearchEmbdded", 1, false}});
  TConfigTVOutOpenForm page(nullptr, &host);
  page.show();
  // Drops what the walk and the opening of this page recorded, so the list below holds only the
  // effect of the clicks.
  host.calls.clear();
  page.RadioButton13->click();
  page.TrackBar53->setValue(50);
  page.TntCheckBox3->click();  // waits for the next opening
  // Three controls were changed but only two calls are expected: the embedding box is stored for
  // later and does not reach the open explorer.
  EXPECT_EQ(host.calls, QStringList({"FolderSearchMode false", "FolderSearchAlpha 50"}));
  EXPECT_EQ(page.TntLabel1->text(), QStringLiteral("오버레이 투명도(50%):"));
  EXPECT_TRUE(page.SpinEdit1->isEnabled());
  // The user size field follows the size list: a choice other than the user's own size closes it.
  Activate(page.TntComboBox19, 1);
  EXPECT_FALSE(page.SpinEdit1->isEnabled());
  page.TntButton1->click();
  // The button takes the extension text from the host, replacing what the walk had typed.
  EXPECT_EQ(page.TntEdit1->text(), host.allExt);
  // The set-up offer, answered Yes: the idle screen starts again when nothing plays.
  host.calls.clear();
  page.Button3->click();
  // The order counts: the explorer is redrawn before the page asks to close.
  EXPECT_EQ(host.calls, QStringList({"explorer redraw", "close"}));
  EXPECT_TRUE(UseIdleOSC);
  // No SaveOption is called here, so the button itself has written these values to the store.
  EXPECT_EQ(StoredValue(QStringLiteral("VideoRenderDevice"), false), 7);
  EXPECT_EQ(StoredValue(QStringLiteral("WindowWidth"), false), 640);
  EXPECT_EQ(StoredValue(QStringLiteral("FollowBkgnd"), false), 0);
}

TEST_F(ConfigMediaPagesTest, TheVolumePageRowsReachThePlayingSoundAtOnce) {
  // The amplification rows go down to 0 and up to 2500, both sides of the normal 1000. Only the
  // step row has a false last field, and the end of this test finds its variable unchanged.
  WalkPageRows(Maker<TConfigVolumeForm>(),
               {{"TrackBar14", 1000, 0, "AudioAmp", 0, true},
                {"CheckBox132", false, true, "UseSysVolume", 1, true},
                {"TntCheckBox1", false, true, "AudioUseAC3DTSAmp", 1, true},
                {"StatusTrackBar1", 200, 100, "AudioAC3DTSAmp", 100, true},
                {"TntCheckBox2", false, true, "AudioUsingSepaAmp", 1, true},
                {"StatusTrackBar3", 1000, 500, "AudioAmpSepa1", 500, true},
                {"StatusTrackBar5", 1000, 2500, "AudioAmpSepa3", 2500, true},
                {"SpinEdit33", 1, 4, "AudioVolumeSteps", 4, false}});
  TConfigVolumeForm page(nullptr, &host);
  page.show();
  // The walk stored 500 under AudioAmpSepa1, and the number at the end of the name is the index in
  // the array.
  EXPECT_EQ(AudioAmpSepa[1], 500);
  // Values count tenths of a percent, so 500 reads as 50.0% and 1000 as 100.0%.
  EXPECT_EQ(page.ChannelLabels[1]->text(), QStringLiteral("R 증폭도(50.0%):"));
  EXPECT_EQ(page.ChannelDefaults[1]->objectName(), QStringLiteral("TntButton4"));
  // The default buttons are held in channel order, so index 1 resets the same channel as the label
  // and the array element.
  page.ChannelDefaults[1]->click();
  EXPECT_EQ(AudioAmpSepa[1], 1000);
  EXPECT_EQ(page.ChannelLabels[1]->text(), QStringLiteral("R 증폭도(100.0%):"));
  page.Button10->click();
  EXPECT_EQ(AudioAmp, 1000);
  EXPECT_EQ(AudioVolumeSteps, 1) << "the step waits for the next reading";
}

TEST_F(ConfigMediaPagesTest, TheProblemFixPageRowsAndItsRepairMessage) {
  // The debug mode row is the only one here with a true last field; the flip and codec rows are
  // false.
  WalkPageRows(Maker<TConfigFixProblemForm>(),
               {{"CheckBox126", true, false, "OldMPEG4FlipFix", 0, false},
                {"CheckBox161", false, true, "DivxG400FlipFix", 1, false},
                {"ComboBox28", 0, 2, "FilterDebugMode", 2, true},
                {"CheckBox260", true, false, "FixWMVCodec", 0, false}});
  TConfigFixProblemForm page(nullptr, &host);
  // Capture must begin before the click, as the repair message is written to the error stream
  // while the click is handled.
  testing::internal::CaptureStderr();
  page.TntButton18->click();
  // Looks for one word only, so the test does not depend on the rest of the message.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DirectShow"), std::string::npos);
}

TEST_F(ConfigMediaPagesTest, TheMediaSourceAndMultiAudioPagesRows) {
  // The first two rows replace whole extension lists. The expected string is the typed text,
  // without the old list being merged in.
  WalkPageRows(Maker<TConfigMediaForm>(),
               {{"Edit4", QStringLiteral(".AVI .MPG MMS:// MMST:// .RMVB .RM .RAM .MP3 .AAC .MOV .MP4"), QStringLiteral(".AVI"),
                 "DirectShowBaseString_", QStringLiteral(".AVI"), false},
                {"Edit13", QStringLiteral(".NRG DVD://"), QStringLiteral(".NRG"), "MPlayerString", QStringLiteral(".NRG"), false},
                {"TntCheckBox39", false, true, "ShoucastToWinamp", 1, false},
                {"TntCheckBox40", true, false, "UseSmartConnect", 0, true},
                {"CheckBox61", true, false, "RemoveCaptionFilter", 0, true}});
  {
    TConfigMediaForm page(nullptr, &host);
    page.show();
    // This box depends on CheckBox61. It is disabled on opening, after a walk that ended with
    // RemoveCaptionFilter at 0, and a single click on CheckBox61 enables it.
    EXPECT_FALSE(page.chkBuiltinSubtitlesFilter->isEnabled());
    page.CheckBox61->click();
    EXPECT_TRUE(page.chkBuiltinSubtitlesFilter->isEnabled());
  }
  // The reader rows have a true last field and the source, cache and splitter rows a false one.
  // RadioButton118 stands for 0, so choosing it stores 0.
  WalkPageRows(Maker<TConfigSrcFilterForm>(),
               {{"CheckBox183", true, false, "UseShoutcast", 0, false},
                {"TntCheckBox62", true, false, "UseImageSource", 0, false},
                {"TrackBar70", 10, 30, "UseCacheSize", 30, false},
                {"TntComboBox1", 2, 3, "sAVISplitter", 3, false},
                {"CheckBox60", true, false, "RegisterWMF", 0, true},
                {"RadioButton118", false, true, "ASFFileReaderMode", 0, true},
                {"TntComboBox24", 0, 4, "ASFURLReaderMode", 4, true}});
  {
    TConfigSrcFilterForm page(nullptr, &host);
    page.show();
    // Ticked before the default button is pressed, to show that the button resets the size and
    // leaves this box as it is.
    page.Box("TntCheckBox3")->click();
    page.Button46->click();
    // The walk had set the cache to 30, so 10 shows a real reset, and the label has to follow the
    // slider.
    EXPECT_EQ(page.TrackBar70->value(), 10);
    EXPECT_EQ(page.TntLabel1->text(), QStringLiteral("캐쉬 메모리 크기(10MB):"));
    EXPECT_TRUE(page.Box("TntCheckBox3")->isChecked()) << "the default button leaves the cache boxes";
  }
  // RadioButton128 stands for the value 3. The language text and the stream index have rows of
  // their own, separate from the selector.
  WalkPageRows(Maker<TConfigMultiAudioForm>(),
               {{"RadioButton128", false, true, "AudioStreamSelector", 3, false},
                {"TntCheckBox1", false, true, "AudioStreamUsingLang", 1, false},
                {"TntEdit1", QString(), QStringLiteral("kor"), "AudioStreamLang", QStringLiteral("kor"), false},
                {"SpinEdit1", 1, 3, "AudioStreamIndex", 3, false}});
}

TEST_F(ConfigMediaPagesTest, TheSplitterPageRowsWithItsSecondTabHidden) {
  // The lists do not start at the same item: a fresh area shows 1, 0 and 2 in these three, so each
  // row names its own starting index.
  WalkPageRows(Maker<TConfigSplitterForm>(),
               {{"TntComboBox16", 1, 2, "MPEG4Splitter", 2, false},
                {"ComboEtc", 0, 1, "ExtEtcSplitter", 1, false},
                {"TntComboBox4", 2, 4, "ExtMP3Splitter", 4, false}});
  TConfigSplitterForm page(nullptr, &host);
  page.show();
  // Tabs count from 0, so this is the second one; it stays in the page control and is only hidden.
  EXPECT_FALSE(page.MainPageControl->isTabVisible(1));
  EXPECT_FALSE(page.TntCheckBox44->isEnabled()) << "no Dirac splitter beside the program";
  EXPECT_TRUE(page.CheckBox182->isChecked());
}

}  // namespace
