// The picture filter pages: every control in memory at once, the resize method's shared
// parameter, the post-processing presets and limits, the two-thumb level sliders.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include "controls/ImageSlider.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigAWarpSharpenForm.h"
#include "options/pages/ConfigDeinterlaceForm.h"
#include "options/pages/ConfigNoiseForm.h"
#include "options/pages/ConfigPostProcessForm.h"
#include "options/pages/ConfigRareVFilterForm.h"
#include "options/pages/ConfigResizeForm.h"
#include "options/pages/ConfigSWColorCtrlForm.h"
#include "options/pages/ConfigSharpenForm.h"
#include "options/pages/ConfigSoftenForm.h"
#include "options/pages/ConfigVBasicFilterForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"
#include "codecs/link/VideoOptions.h"

namespace {

// Drives the picture filter pages through their real widgets, with a store and option variables
// set up anew before each test. One test hands rows of control name, shown value, new value,
// option name and expected value to the shared row walker. The others build a page themselves and
// compare the widgets, the global option variables and the store. A value the page should open
// with is written to the store before the page is built, and StoredValue is read only after
// SaveOption.
class ConfigEffectPagesTest : public SettingsTest {
 protected:
  // Runs once for the suite. Qt needs its application object before any widget is constructed, so
  // this cannot wait for the first page.
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    InitializeMessageTexts();
  }
  // The base set-up goes first and the store comes before the option variables. Variables such as
  // PPPreset are globals that outlive a page, so they are initialised again for every test.
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  // Returns a factory instead of a page, so that the row walker decides when a page is built. The
  // page comes from a plain new and passes to the caller. The lambda captures this to reach host,
  // so it must not outlive the fixture.
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    return [this] { return new Page(nullptr, &host); };
  }
  // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so the
  // signal is sent by hand. The index is set first, so a slot that reads currentIndex already sees
  // the new item.
  static void Activate(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // Looks a control up by object name and type; findChild gives null when either differs. Callers
  // use the result unchecked, so the names must match the page's object names exactly.
  template <class T>
  static T* Find(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
  }
  // Pages keep a pointer to this host. As a fixture member it outlives the pages that the test
  // bodies create as locals.
  TTestConfigHost host;
};

TEST_F(ConfigEffectPagesTest, TheFilterPagesRowsActAtOnce) {
  WalkPageRows(Maker<TConfigVBasicFilterForm>(), {{"CheckBox42", false, true, "GrayScaleFilter", 1, true},
                                                  {"CheckBox89", false, true, "MedianBlockFilter", 1, true},
                                                  {"TntComboBox26", 0, 3, "RotateImage", 3, true}});
  WalkPageRows(Maker<TConfigDeinterlaceForm>(), {{"RadioButton72", false, true, "DeInterlace", 6, true},
                                                 {"TrackBar54", 3, 12, "TomsMoSearchF", 12, true},
                                                 {"CheckBox120", false, true, "TomsMoVertF", 1, true}});
  // The vertical offset is signed: the slider is set to -7 and the same negative number is
  // expected back.
  WalkPageRows(Maker<TConfigSWColorCtrlForm>(), {{"TntCheckBox23", false, true, "ImageOffset", 1, true},
                                                 {"TrackBar79", 0, -7, "ChromOffsetY", -7, true}});
  WalkPageRows(Maker<TConfigRareVFilterForm>(), {{"CheckBox94", false, true, "HistogramFilter", 1, true}});
  WalkPageRows(Maker<TConfigSharpenForm>(), {{"RadioButton33", false, true, "SharpenMode", 4, true},
                                             {"StatusTrackBar6", 200, 350, "ASharpenStrength", 350, true},
                                             {"CheckBox83", true, false, "MsharpenHQ", 0, true}});
  // A radio button's row expects the number the button stands for, not its checked state: choosing
  // TntRadioButton1 gives WarSharpenMode 0.
  WalkPageRows(Maker<TConfigAWarpSharpenForm>(), {{"TntRadioButton1", false, true, "WarSharpenMode", 0, true},
                                                  {"TrackBar25", 1600, 3200, "AWarpsharpDepth", 3200, true},
                                                  {"TntComboBox21", 2, 1, "AwarpsharpBM", 1, true}});
  WalkPageRows(Maker<TConfigSoftenForm>(), {{"CheckBox86", false, true, "Soften", 1, true},
                                            {"ComboBox14", 0, 2, "LevelMode", 2, true},
                                            {"TrackBar47", 100, 150, "LevelGamma", 150, true}});
  WalkPageRows(Maker<TConfigNoiseForm>(), {{"CheckBox254", false, true, "Denoise3DUse", 1, true},
                                           {"TrackBar70", 200, 400, "Denoise3DLum", 400, true},
                                           {"StatusTrackBar1", 30, 60, "NoiseValue", 60, true}});
}

TEST_F(ConfigEffectPagesTest, LabelsButtonsAndChoicesOfTheFilterPages) {
  {
    // The inner scope ends the key block before the page is built, so the page opens on a stored
    // mode of 4.
    TStoreKeyBlock key(OptionAreaPath());
    SettingsStore->WriteInteger(QStringLiteral("DeInterlace"), 4);
  }
  TConfigDeinterlaceForm deinterlace(nullptr, &host);
  deinterlace.show();
  auto* cubicBlend = Find<QRadioButton>(&deinterlace, "RadioButton37");
  EXPECT_TRUE(cubicBlend->isChecked());
  // A stored mode whose button is disabled is still shown as chosen, and the save below writes the
  // same 4, so opening and saving the page does not change the user's mode.
  EXPECT_FALSE(cubicBlend->isEnabled());
  // The slider is moved off its starting 3 first; otherwise the button's reset to 3 would prove
  // nothing.
  Find<QSlider>(&deinterlace, "TrackBar54")->setValue(9);
  Find<QPushButton>(&deinterlace, "Button54")->click();
  EXPECT_EQ(TomsMoSearchF, 3);
  deinterlace.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("DeInterlace"), false), 4);

  TConfigSharpenForm sharpen(nullptr, &host);
  sharpen.show();
  // The slider counts in hundredths: its starting value of 200 appears in the label as 2.00.
  EXPECT_EQ(Find<QLabel>(&sharpen, "TntLabel6")->text(), QStringLiteral("필터세기(2.00):"));

  TConfigNoiseForm noise(nullptr, &host);
  noise.show();
  // These buttons do not bring back what a fresh page shows: the row walk finds Denoise3DLum at
  // 200, while its button leaves 100.
  for (const char* button : {"Button99", "Button100", "Button101"}) Find<QPushButton>(&noise, button)->click();
  EXPECT_EQ(Denoise3DLum, 100);
  EXPECT_EQ(Denoise3DTime, 100);
  noise.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("Denoise3DCrom"), false), 100);

  TConfigSoftenForm soften(nullptr, &host);
  soften.show();
  EXPECT_EQ(Find<QLabel>(&soften, "TntLabel2")->text(), QStringLiteral("입력(16/235):"));
  // Moves only the lower thumb, from 16 to 40. The upper one has to stay at 235, as the two limits
  // are separate options on one slider.
  soften.LevelSlider1->SetValue(40);
  EXPECT_EQ(LevelInMin, 40);
  EXPECT_EQ(LevelInMax, 235);
  soften.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("LevelInMin"), false), 40);
}

TEST_F(ConfigEffectPagesTest, EachResizeMethodKeepsItsOwnParameterAndTheFactorsAreHeldInRange) {
  {
    TStoreKeyBlock key(OptionAreaPath());
    // The factor is stored in thousandths, so 100 means 0.1, which is below the lowest factor the
    // page accepts.
    SettingsStore->WriteInteger(QStringLiteral("MpNewSizeMul"), 100);
  }
  TConfigResizeForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.ComboBox7->currentIndex(), 9) << "the page's own default";
  EXPECT_EQ(page.TrackBar53->maximum(), 10);
  EXPECT_EQ(page.TrackBar53->value(), 2);
  // The same slider serves several methods. Changing the method swaps its range and its value
  // together: 10 and 2 for item 9, a maximum of 400 for item 2.
  Activate(page.ComboBox7, 2);
  EXPECT_EQ(page.TrackBar53->maximum(), 400);
  page.TrackBar53->setValue(120);
  EXPECT_EQ(VideoOptions.MpBicubicParam.load(), 120);
  // Going to item 9 and back shows that 120 was kept for item 2 and did not leak into item 9,
  // which still shows its own 2.
  Activate(page.ComboBox7, 9);
  EXPECT_EQ(page.TrackBar53->value(), 2);
  Activate(page.ComboBox7, 2);
  EXPECT_EQ(page.TrackBar53->value(), 120);
  EXPECT_EQ(VideoOptions.ResizeMode.load(), 2);
  Activate(page.ComboBox7, 12);
  EXPECT_TRUE(page.TrackBar63->isEnabled());
  EXPECT_FALSE(page.TrackBar49->isEnabled());
  EXPECT_FALSE(page.TrackBar53->isEnabled());
  Activate(page.ComboBox7, 11);
  EXPECT_FALSE(page.TrackBar63->isEnabled());
  EXPECT_FALSE(page.TrackBar49->isEnabled());
  // The stored 0.1 was raised to the lower limit of 0.4 on opening, and the save below therefore
  // writes 400.
  EXPECT_EQ(page.Edit1->text(), QStringLiteral("0.4"));
  EXPECT_EQ(page.Edit2->text(), QStringLiteral("4"));
  page.Edit3->setText(QStringLiteral("12.5"));
  page.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("MpNewSizeMul"), false), 400);
  EXPECT_EQ(StoredValue(QStringLiteral("MpNewRateHeight"), false), 12500);
  // The same text that Edit3 kept as 12500 is cut here to 5000, so the upper limit of 5 belongs to
  // the size factor and not to the height.
  page.Edit1->setText(QStringLiteral("12.5"));
  page.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("MpNewSizeMul"), false), 5000);
  // The parameter of item 2 is saved although item 11 is the current method.
  EXPECT_EQ(StoredValue(QStringLiteral("MpBicubicParam"), false), 120);
  EXPECT_EQ(StoredValue(QStringLiteral("ResizeMode"), false), 11);
}

TEST_F(ConfigEffectPagesTest, ThePostProcessingPresetLevelAndTheOrderedNoiseLimits) {
  TConfigPostProcessForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(page.Modes[0]->isChecked());
  // With the first mode chosen, both the preset slider and the single boxes are disabled; the
  // second mode opens the slider and the third opens the boxes.
  EXPECT_FALSE(page.Grid[0]->isEnabled());
  EXPECT_FALSE(page.TrackBar27->isEnabled());
  page.Modes[1]->click();
  EXPECT_TRUE(page.TrackBar27->isEnabled());
  EXPECT_EQ(PostProcessMode, 1);
  page.TrackBar27->setValue(3);
  EXPECT_EQ(PPPreset, 3);
  // A preset level is spread over the separate flags: level 3 sets the first three and leaves the
  // other three clear.
  EXPECT_TRUE(LumHoriLock && LumVertLock && ChromHoriLock);
  EXPECT_FALSE(ChromVertLock || LumDering || ChromDering);
  page.Modes[2]->click();
  EXPECT_TRUE(page.Grid[5]->isEnabled());
  EXPECT_FALSE(page.Grid[5]->isChecked()) << "the boxes keep their states";
  // Qt keeps only user input away from a disabled slider; setValue still changes it and signals.
  // The page itself has to ignore the signal in this mode.
  page.TrackBar27->setValue(6);
  EXPECT_FALSE(page.Grid[5]->isChecked()) << "the disabled preset changes nothing";
  page.TrackBar55->setValue(2000);
  EXPECT_EQ(page.TrackBar55->value(), 1500) << "held at the second limit";
  // The variable receives the limited 1500 as well, not the 2000 that was asked for.
  EXPECT_EQ(MaxTmpNoise1, 1500);
  auto* pp7Force = page.findChild<QCheckBox*>(QStringLiteral("TntCheckBox6"));
  auto* fastForce = page.findChild<QCheckBox*>(QStringLiteral("TntCheckBox5"));
  // Both boxes are ticked so that the button can be seen to clear only the first one.
  pp7Force->click();
  fastForce->click();
  page.TntButton3->click();
  EXPECT_FALSE(pp7Force->isChecked());
  EXPECT_TRUE(fastForce->isChecked());
  EXPECT_FALSE(PP7ForceQuant);
}

}  // namespace
