// The sound pages: rows at once or at the next open, the renderer lists, the jog shuttle and its
// tenths, the built-in decoder greying the output and reverb controls, the "기본" values that
// differ from the defaults, the automatic volume's algorithm rule, the band-pass slider and the
// equaliser's bars, hints and presets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include "controls/ImageSlider.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/settings/EqualizerPresets.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigABasicFilterForm.h"
#include "options/pages/ConfigAudDeviceForm.h"
#include "options/pages/ConfigEqulizerForm.h"
#include "options/pages/ConfigFreeverbForm.h"
#include "options/pages/ConfigNormalizerForm.h"
#include "options/pages/ConfigResampleForm.h"
#include "options/pages/ConfigXtalFilterForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"
#include "platform/vcl/Menus.h"

namespace {

// Every test starts with a new settings store and option variables reset from it, and talks to
// pages through one recording host. The option variables are globals that pages change directly,
// so tests read them to see what took effect before a save.
class ConfigAudioPagesTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    // Several expectations compare with message texts, which have to be filled before a page is
    // built.
    InitializeMessageTexts();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    // A fresh page at each call, all on the fixture's host. The function captures this, so it must
    // not be kept beyond the test.
    return [this] { return new Page(nullptr, &host); };
  }
  // Imitates a user's choice: setCurrentIndex() alone does not emit activated, and handlers tied
  // to that signal would not run.
  static void Activate(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  template <class T>
  static T* Find(QWidget* page, const char* name) {
    // Finds by object name and type and gives null if either differs. Most callers use the result
    // at once, so renaming a control shows up as a crash here.
    return page->findChild<T*>(QString::fromLatin1(name));
  }
  // Puts a value in the option area, normally before the page that reads it is made. The key is
  // closed again on return.
  static void Store(const char* name, int value) {
    TStoreKeyBlock key(OptionAreaPath());
    SettingsStore->WriteInteger(QString::fromLatin1(name), value);
  }
  TTestConfigHost host;
};

TEST_F(ConfigAudioPagesTest, TheSoundPagesRowsActAtOnceOrAtTheNextOpen) {
  // Each entry names a control, its value before and after the change, the option and the number
  // expected in the store; check boxes are stored as 1 or 0. The closing flag tells apart the two
  // kinds of row in the test's name.
  WalkPageRows(Maker<TConfigAudDeviceForm>(), {{"ComboBox35", 0, 1, "AudioTransType", 1, false},
                                               {"TntCheckBox59", false, true, "AudioUseSelfRender", 1, false},
                                               {"TntCheckBox60", true, false, "AudioUseSRAudioOnly", 0, false},
                                               {"TntCheckBox30", false, true, "UseDecoderRender", 1, false}});
  WalkPageRows(Maker<TConfigABasicFilterForm>(), {{"CheckBox50", false, true, "AudioRmLeft", 1, true},
                                                  {"CheckBox81", true, false, "Audio3DEffect", 0, true},
                                                  {"TrackBar37", 5000, 200, "Audio3DVolume", 200, true},
                                                  {"CheckBox174", true, false, "AudioUseDSPTempo", 0, true},
                                                  {"TntCheckBox1", true, false, "AudioPitchReset", 0, false}});
  WalkPageRows(Maker<TConfigResampleForm>(), {{"TntComboBox1", 0, 2, "AFResampleRate", 2, true},
                                              {"TntComboBox2", 2, 4, "AFResampleMode", 4, true},
                                              {"RadioButton2", false, true, "AFResampleIf", 1, true},
                                              {"SpinEdit3", 44100, 32000, "AFResampleIfVal", 32000, true},
                                              {"TntComboBox4", 0, 14, "AFOutputMode", 14, true}});
  WalkPageRows(Maker<TConfigXtalFilterForm>(), {{"TntCheckBox45", false, true, "AudioXtalUse", 1, true},
                                                {"StatusTrackBar5", 4, 50, "AudioXtalecho_level", 50, true},
                                                {"CheckBox212", false, true, "AudioUseBandPass", 1, true},
                                                {"StatusTrackBar1", 10, 20, "AudioDeNoiseVal", 20, true}});
  WalkPageRows(Maker<TConfigNormalizerForm>(), {{"TntCheckBox20", false, true, "AudioUseDynCompress", 1, true},
                                                {"TrackBar76", -1200, -3000, "AudioDynThreshold2", -3000, true},
                                                {"ComboBox14", 0, 2, "AudioAutoGainType", 2, true},
                                                {"CheckBox217", false, true, "AudioUseTrueBass", 1, true},
                                                {"TrackBar69", 0, 900, "AudioTrebleEnhance", 900, true}});
  WalkPageRows(Maker<TConfigFreeverbForm>(), {{"TntCheckBox45", false, true, "AudioFreeverbUse", 1, true},
                                              {"StatusTrackBar3", 250, 600, "AudioFreeverbDamping", 600, true},
                                              {"StatusTrackBar6", 1000, 10, "AudioFreeverbWidth", 10, true}});
  // Checking this radio button stores 0, not 1: the option holds the number of the chosen mode,
  // and the button stands for mode 0.
  WalkPageRows(Maker<TConfigEqulizerForm>(), {{"CheckBox49", false, true, "UseEqulizer", 1, true},
                                              {"RadioButton99", false, true, "EqulizerMode", 0, true}});
}

TEST_F(ConfigAudioPagesTest, TheRendererListsEndInTheNullRenderersAndALostDeviceFallsBackToTheDefault) {
  // 99 lies beyond the end of either list, as if the chosen device had since been removed.
  Store("AudioOutDevice_1", 99);
  Store("AltAudioOutDevice", 99);
  // Declared before the page, so it is destroyed after it and the host's pointer stays good for
  // the page's whole life.
  TMenuItem menu;
  for (const char* caption : {"기본 장치(권장)", "-", "Null Renderer(비압축 입력)"}) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = QString::fromUtf8(caption);
    menu.Add(std::move(item));
  }
  host.renderers = &menu;
  {
    TStoreKeyBlock key(OptionAreaPath());
    SettingsStore->WriteString(QStringLiteral("MonSoundRenderer2"), QStringLiteral("Speakers"));
  }
  TConfigAudDeviceForm page(nullptr, &host);
  page.show();
  // The number of real devices depends on the machine, so positions are counted from the end.
  // Three is the least: the default and the two null renderers.
  const int n = page.ComboBox2->count();
  ASSERT_GE(n, 3);
  EXPECT_EQ(page.ComboBox2->itemText(0), CfgDefSndRenMsg);
  EXPECT_EQ(page.ComboBox2->itemText(n - 2), UncompNullRenderer);
  EXPECT_EQ(page.ComboBox2->itemText(n - 1), CompNullRenderer);
  EXPECT_EQ(page.TntComboBox1->count(), n - 2) << "the second list has no null renderers";
  // The stored 99 matches no entry, so both lists show entry 0.
  EXPECT_EQ(page.ComboBox2->currentIndex(), 0);
  EXPECT_EQ(page.TntComboBox1->currentIndex(), 0);
  EXPECT_TRUE(page.CheckBox253->isEnabled());
  Activate(page.ComboBox2, n - 1);
  EXPECT_FALSE(page.CheckBox253->isEnabled()) << "S/PDIF goes with the default device only";
  Activate(page.ComboBox2, 0);
  EXPECT_TRUE(page.CheckBox253->isEnabled());
  page.ShowRendererSettings(n - 1);
  EXPECT_FALSE(host.calls.contains(QStringLiteral("property pages"))) << "a null renderer has no settings";

  // The monitor lists: the stored name, then the menu's renderers.
  EXPECT_EQ(page.MonitorLists[1]->count(), 3);
  EXPECT_EQ(page.MonitorLists[1]->currentText(), QStringLiteral("Speakers"));
  EXPECT_EQ(page.MonitorLists[1]->itemText(2), QStringLiteral("Null Renderer(비압축 입력)"));
  // Entry 0 is the slot of the stored name, so entry 1 is the menu's first renderer, whose caption
  // is expected in the store below.
  page.MonitorLists[0]->setCurrentIndex(1);
  Activate(page.ComboBox2, n - 1);
  page.Mon_CheckBox_Enable->click();  // stores the whole page at once
  EXPECT_TRUE(std::get<bool>(GetNamedOption(QStringLiteral("MonSoundRenderer"))));
  // The second argument asks for the value as text when true and as a number when false.
  EXPECT_EQ(StoredValue(QStringLiteral("MonSoundRenderer"), false), 1);
  EXPECT_EQ(StoredValue(QStringLiteral("MonSoundRenderer1"), true), QStringLiteral("기본 장치(권장)"));
  EXPECT_EQ(StoredValue(QStringLiteral("MonSoundRenderer2"), true), QStringLiteral("Speakers"));
  EXPECT_EQ(StoredValue(QStringLiteral("AudioOutDevice_1"), false), n - 1);
  // This list was never touched after opening; saving wrote the fallback 0 over the stored 99.
  EXPECT_EQ(StoredValue(QStringLiteral("AltAudioOutDevice"), false), 0) << "a lost device saves the default";

  Find<QPushButton>(&page, "TntButton37")->click();
  EXPECT_TRUE(host.calls.contains(QStringLiteral("modal SoundRenderConfigForm")));
}

TEST_F(ConfigAudioPagesTest, TheJogShuttleShowsItsSpeedAndTheUserValueKeepsTenths) {
  // The option counts in thousandths of normal speed, the edit in whole percent: 1235 is shown as
  // 123.
  Store("AudioPitchConfig", 1235);
  TConfigABasicFilterForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(host.calls.isEmpty()) << "normal speed shows nothing as the page fills";
  EXPECT_EQ(page.SpinEdit1->value(), 123);
  // 1500 thousandths make the 150% in the message.
  page.TrackBar16->setValue(1500);
  EXPECT_EQ(AudioPitch, 1500) << "the speed changes before the save";
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("message 조그셔틀 속도 : 150%")});
  Find<QPushButton>(&page, "Button25")->click();
  // The button returns to normal speed, 1000.
  EXPECT_EQ(AudioPitch, 1000);
  page.SaveOption();
  // The edit's 123 is saved as 123 * 10 = 1230, so the last digit of 1235 is gone after a save.
  EXPECT_EQ(StoredValue(QStringLiteral("AudioPitchConfig"), false), 1230);
  page.SpinEdit1->setValue(250);
  // Memory follows the edit at once, 250 * 10 = 2500, with no save in between.
  EXPECT_EQ(AudioPitchConfig, 2500);
}

TEST_F(ConfigAudioPagesTest, TheBuiltInDecoderGreysTheOutputAndReverbControlsWhichKeepTheirValues) {
  // Kind 0 is the case that greys the controls. The two values stored with it are there to show
  // that a disabled control still loads and saves.
  Store("UseAudioCodecKind", 0);
  Store("AFOutputBits", 3);
  Store("AudioFreeverbRoomSize", 640);
  {
    TConfigResampleForm page(nullptr, &host);
    page.show();
    EXPECT_FALSE(page.TntComboBox3->isEnabled());
    EXPECT_FALSE(page.TntComboBox4->isEnabled());
    EXPECT_EQ(page.TntComboBox3->currentIndex(), 3);
    // A save that skipped disabled controls or wrote their defaults would lose the 3.
    page.SaveOption();
    EXPECT_EQ(StoredValue(QStringLiteral("AFOutputBits"), false), 3);
  }
  TConfigFreeverbForm reverb(nullptr, &host);
  reverb.show();
  EXPECT_FALSE(reverb.GroupBox1->isEnabled());
  EXPECT_EQ(Find<QSlider>(&reverb, "StatusTrackBar2")->value(), 640);
  reverb.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("AudioFreeverbRoomSize"), false), 640);
  // With the other kind stored, a newly built page has its output controls enabled.
  Store("UseAudioCodecKind", 1);
  TConfigResampleForm own(nullptr, &host);
  own.show();
  EXPECT_TRUE(own.TntComboBox3->isEnabled());
}

TEST_F(ConfigAudioPagesTest, DefaultButtonsSetTheirOwnValuesAndTheAlgorithmRuleGreysTheFirstAlgorithmsControls) {
  TConfigFreeverbForm reverb(nullptr, &host);
  reverb.show();
  auto* damping = Find<QSlider>(&reverb, "StatusTrackBar3");
  // The bar counts in thousandths, so 250 is shown as 0.250.
  EXPECT_EQ(Find<QLabel>(&reverb, "Label_StatusTrackBar3")->text(), QStringLiteral("Damping(0.250):"));
  Find<QPushButton>(&reverb, "TntButton21")->click();
  // The button's value is its own: the page opened at 250, yet the button sets 200.
  EXPECT_EQ(damping->value(), 200);
  EXPECT_EQ(Find<QLabel>(&reverb, "Label_StatusTrackBar3")->text(), QStringLiteral("Damping(0.200):"));
  EXPECT_EQ(AudioFreeverbDamping, 200);

  TConfigXtalFilterForm xtal(nullptr, &host);
  xtal.show();
  // Here too the button's value, 11, is not the one a fresh page starts with, which is 4.
  Find<QPushButton>(&xtal, "TntButton23")->click();
  EXPECT_EQ(AudioXtalecho_level, 11);
  Find<QPushButton>(&xtal, "TntButton24")->click();
  EXPECT_EQ(AudioXtalfeedback_level, 30);

  TConfigNormalizerForm norm(nullptr, &host);
  norm.show();
  auto* gain = Find<QSlider>(&norm, "TrackBar66");
  EXPECT_TRUE(gain->isEnabled());
  // A value set while the bar is still enabled, so the later save can show that greying does not
  // drop it.
  gain->setValue(60);
  Activate(norm.ComboBox14, 1);
  EXPECT_EQ(AudioAutoGainType, 1);
  // The rule covers the bars with their buttons and label, not just the bars, so they are looked
  // up as plain widgets.
  for (const char* name : {"TrackBar66", "TrackBar67", "Button77", "Button78", "CheckBox215", "CheckBox216", "Label_TrackBar66"})
    EXPECT_FALSE(Find<QWidget>(&norm, name)->isEnabled()) << name;
  // Belongs to no single algorithm's group and has to stay usable after the switch.
  EXPECT_TRUE(Find<QWidget>(&norm, "TrackBar74")->isEnabled());
  norm.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("AudioAutoGain"), false), 60) << "greyed values are still saved";
  // Nobody activates the combo box on this second page; the stored type alone has to grey the bar.
  TConfigNormalizerForm again(nullptr, &host);
  again.show();
  EXPECT_FALSE(Find<QWidget>(&again, "TrackBar66")->isEnabled()) << "the rule runs as the page fills";
}

TEST_F(ConfigAudioPagesTest, TheCrystalityShowsWhatMemoryHoldsAndTheBandPassSliderSetsBothCutoffs) {
  AudioXtalecho_level = 60;  // changed from the effect menu before the page opened
  AudioXtalUse = true;
  TConfigXtalFilterForm page(nullptr, &host);
  page.show();
  // Nothing was stored, so a page reading the settings store would show the default instead of 60.
  EXPECT_EQ(Find<QSlider>(&page, "StatusTrackBar5")->value(), 60);
  EXPECT_TRUE(Find<QCheckBox>(&page, "TntCheckBox45")->isChecked());
  EXPECT_EQ(Find<QLabel>(&page, "Label_StatusTrackBar5")->text(), QStringLiteral("Echo volume(60):"));
  // A value the slider does not hold: if moving the lower end wrote only its own cutoff, 1234
  // would survive.
  AudioLowPassCutoff = 1234;  // rewritten with the slider's value
  page.LevelSlider3->SetValue(300);
  EXPECT_EQ(AudioHighPassCutoff, 300);
  // The upper end has not been moved and still stands at 10000, which is written along with the
  // lower one.
  EXPECT_EQ(AudioLowPassCutoff, 10000);
  // Moves the upper end away from its limit so that the button below has both ends to put back.
  page.LevelSlider3->SetValue2(8000);
  Find<QPushButton>(&page, "Button61")->click();
  EXPECT_EQ(AudioHighPassCutoff, 1);
  EXPECT_EQ(AudioLowPassCutoff, 10000);
}

TEST_F(ConfigAudioPagesTest, TheEqualiserBarsEditTheGainsInMemoryAndThePresetsAreShared) {
  WriteDefaultEqualizerPresets(true);
  // Rounding halves up would give 21; to even gives 20. Bars hold the gain with its sign turned,
  // so the expected value is -20.
  EqualizerBands[2] = 20.5f;  // halves round to even
  host.lastEqualizer = QStringLiteral("Rock");
  TConfigEqulizerForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.Bars[2]->value(), -20);
  EXPECT_EQ(page.ComboBox4->currentText(), QStringLiteral("Rock"));
  // Cleared after the page has filled, so that the flag seen below can only come from moving the
  // bar.
  EQParamsChanged = false;
  // The sign is turned back and the unit is a tenth of a decibel: -35 gives a gain of 35, or 3.5
  // dB.
  page.Bars[4]->setValue(-35);  // the 1K bar
  EXPECT_FLOAT_EQ(EqualizerBands[4], 35.0f);
  EXPECT_FLOAT_EQ(EqualizerBandsDB[4], 3.5f);
  EXPECT_TRUE(EQParamsChanged);
  EXPECT_EQ(page.Bars[4]->toolTip(), QStringLiteral("3.5dB"));

  // Changed elsewhere (the control box) while another page showed.
  page.hide();
  EqualizerBands[0] = -60;
  // Showing the page again reads the gains from memory: -60 puts the bar at 60.
  page.show();
  EXPECT_EQ(page.Bars[0]->value(), 60);

  page.Button8Click();  // 0 dB
  // All bars at 0 give the preset saved below a known content apart from its first band.
  for (QSlider* bar : page.Bars) EXPECT_EQ(bar->value(), 0);
  page.Bars[0]->setValue(-100);
  page.ComboBox4->setEditText(QStringLiteral("Mine"));
  // Saves the current gains under the typed name; the first band is stored as a gain, 100, not as
  // the bar's -100.
  page.Button6Click();
  int bands[10];
  ASSERT_TRUE(ReadEqualizerPreset(QStringLiteral("Mine"), bands));
  EXPECT_EQ(bands[0], 100);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(bands[i], 0);
  // Opening the list fills it from the stored presets, so the new name shows without rebuilding
  // the page.
  page.ComboBox4DropDown();
  EXPECT_GE(page.ComboBox4->findText(QStringLiteral("Mine")), 0);

  // Choosing a preset moves the bars, the gains in memory and the host's remembered name together.
  page.ComboBox4Select(QStringLiteral("Classical"));
  EXPECT_EQ(page.Bars[9]->value(), 50);
  EXPECT_FLOAT_EQ(EqualizerBands[9], -50.0f);
  EXPECT_EQ(host.lastEqualizer, QStringLiteral("Classical"));
  page.ComboBox4Select(QStringLiteral("Nothing"));
  EXPECT_EQ(page.Bars[9]->value(), 50) << "a name without a preset moves no bar";
  // The name is remembered even though no preset was found for it.
  EXPECT_EQ(host.lastEqualizer, QStringLiteral("Nothing"));
  page.ComboBox4->setEditText(QStringLiteral("Mine"));
  // Deletes the preset named in the edit and also clears the remembered name, so the host is not
  // left pointing at a preset that is gone.
  page.Button7Click();
  EXPECT_FALSE(ReadEqualizerPreset(QStringLiteral("Mine"), bands));
  EXPECT_TRUE(host.lastEqualizer.isEmpty());

  // Cleared first so the flag proves that this click raised it.
  EQCoefsChanged = false;
  Find<QRadioButton>(&page, "RadioButton32")->click();
  EXPECT_EQ(EqulizerMode, 1);
  EXPECT_TRUE(EQCoefsChanged) << "the running transform changes implementation";
}

}  // namespace
