// The video processing, input and output colour-space pages and the renderer replacement dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigInCSPForm.h"
#include "options/pages/ConfigOutCSPForm.h"
#include "options/pages/ConfigVidDeviceForm.h"
#include "options/pages/VideoRenSelForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"
#include "codecs/link/VideoOptions.h"

namespace {

// Checks the video processing and colour-space pages and the renderer replacement dialog, mostly
// as tables that pair a control with the setting it stores. WalkPageRows gets a page factory from
// Maker() and such a table; the remaining tests store values first, open a page and work it
// directly. Results are read back from the store, since a page's choices count only once written,
// and in two cases also from the host's calls and the global VideoOptions.
class ConfigVideoPagesTest : public SettingsTest {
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
  // Returns a factory and not a page, so the walker can make a new page whenever it needs one. The
  // lambda holds this for the fixture's host, so it must not outlive the test.
  template <class Page>
  std::function<TBaseConfigForm*()> Maker() {
    return [this] { return new Page(nullptr, &host); };
  }
  static void Store(const char* name, const QVariant& v) {
    TStoreKeyBlock key(OptionAreaPath());
    // The variant's type decides how the value is stored: only a QString is written as text,
    // anything else goes through toInt().
    if (v.typeId() == QMetaType::QString) SettingsStore->WriteString(QString::fromLatin1(name), v.toString());
    else SettingsStore->WriteInteger(QString::fromLatin1(name), v.toInt());
  }
  TTestConfigHost host;
};

TEST_F(ConfigVideoPagesTest, TheVideoProcessingPageRows) {
  // Each row gives a control, two of its values, the setting and what ends up stored for the
  // second value. Two text boxes differ here: VideoNotUseFSP is stored as the text "50",
  // Auto_V_A_SyncValue as the number 250.
  WalkPageRows(Maker<TConfigVidDeviceForm>(),
               {{"TntComboBox6", 0, 1, "VideoTransType", 1, false},
                {"TntCheckBox5", false, true, "UseVideoNotUseFSP", 1, false},
                {"TntEdit1", QStringLiteral("60"), QStringLiteral("50"), "VideoNotUseFSP", QStringLiteral("50"), false},
                {"SpinEdit1", 1920, 1280, "VideoNotUseWidth", 1280, false},
                {"TntComboBox2", 0, 1, "VideoNotUseOp", 1, false},
                {"CheckBox_Auto_V_A_Sync", false, true, "Auto_V_A_Sync", 1, false},
                {"MaskEdit_Auto_V_A_Sync", QStringLiteral("100"), QStringLiteral("250"), "Auto_V_A_SyncValue", 250, false},
                {"ComboBox11", 5, 16, "VideoRenderDevice", 16, false},
                {"TntComboBox1", 1, 3, "VMR9ResizerMode", 3, true},
                {"TntCheckBox51", false, true, "VMRForceRGB", 1, false}});
}

TEST_F(ConfigVideoPagesTest, TheConditionControlsFollowTheUseConditionAndTypingTakesAConditionOn) {
  Store("VideoNotUseExt", QStringLiteral(".mkv"));
  // The list has 20 entries, so 42 matches none of them. The page must select entry 0, and saving
  // must then write 0 and not the -1 of an empty selection.
  Store("VideoRenderDevice", 42);
  TConfigVidDeviceForm page(nullptr, &host);
  page.show();
  EXPECT_FALSE(page.Edit1->isEnabled());
  EXPECT_FALSE(page.TntCheckBox3->isEnabled());
  EXPECT_TRUE(page.TntCheckBox9->isEnabled());
  EXPECT_EQ(page.TntComboBox6->currentIndex(), 0) << "a fresh area's DXVA box switches no condition";
  EXPECT_EQ(page.SpinEdit2->value(), 1080);
  EXPECT_EQ(page.ComboBox11->count(), 20);
  EXPECT_EQ(page.ComboBox11->itemText(18), UncompNullRenderer);
  EXPECT_EQ(page.ComboBox11->currentIndex(), 0) << "a stored renderer outside the list";
  EXPECT_EQ(page.Edit2->text(), QStringLiteral(".mkv"));
  // Filling Edit2 from the store must not count as typing, or opening the page would switch the
  // condition on.
  EXPECT_FALSE(page.TntCheckBox4->isChecked());
  page.TntComboBox6->setCurrentIndex(1);
  // The controls follow activated, which Qt does not emit when code sets the index.
  emit page.TntComboBox6->activated(1);
  EXPECT_TRUE(page.Edit1->isEnabled());
  page.Edit2->setText(QStringLiteral(".mkvx"));
  EXPECT_TRUE(page.TntCheckBox4->isChecked());
  // A text that is no whole number keeps the last one; every other value is written.
  page.MaskEdit_Auto_V_A_Sync->setText(QStringLiteral("12x"));
  page.SaveOption();
  // "12x" is rejected and 100, the value from before the edit, is stored.
  EXPECT_EQ(StoredValue(QStringLiteral("Auto_V_A_SyncValue"), false), 100);
  EXPECT_EQ(StoredValue(QStringLiteral("VideoRenderDevice"), false), 0) << "never -1";
  EXPECT_EQ(StoredValue(QStringLiteral("UseVideoNotUseExt"), false), 1);
  EXPECT_EQ(StoredValue(QStringLiteral("UseOutputQueue"), false), 0);
  // Automatic rotation is stored at once and undone when switched off.
  page.CheckBox_AutoRotation->click();
  // Read without a second SaveOption, so the click itself wrote the 0. The host also has to be
  // told, to undo a rotation already in effect.
  EXPECT_EQ(StoredValue(QStringLiteral("AutoVideoRotation"), false), 0);
  EXPECT_EQ(host.calls, QStringList({"rotation off"}));
}

TEST_F(ConfigVideoPagesTest, TheRendererReplacementDialogStoresItsChoiceOnOkOnly) {
  {
    TVideoRenSelForm dialog(nullptr, &host);
    // The dialog is never shown, so the test calls the step that fills its buttons itself.
    dialog.FormShow();
    EXPECT_TRUE(dialog.Renderers[0]->isChecked());
    EXPECT_TRUE(dialog.TntCheckBox1->isChecked());
    dialog.Renderers[9]->setChecked(true);
    dialog.TntButton2->click();
  }
  // An invalid value means that nothing was written at all, which a comparison with the default
  // could not show.
  EXPECT_FALSE(StoredValue(QStringLiteral("ReplaceOverlayMixerRen"), false).isValid());
  {
    TVideoRenSelForm dialog(nullptr, &host);
    dialog.FormShow();
    dialog.Renderers[9]->setChecked(true);
    dialog.TntButton1->click();
    EXPECT_EQ(dialog.FSelVal, 9);
  }
  EXPECT_EQ(StoredValue(QStringLiteral("ReplaceOverlayMixerRen"), false), 9);
  TVideoRenSelForm again(nullptr, &host);
  // A new dialog has no memory of the last one, so button 9 can only come from the store.
  again.FormShow();
  EXPECT_TRUE(again.Renderers[9]->isChecked());
}

TEST_F(ConfigVideoPagesTest, TheColourSpacePagesAndTheRowAlignment) {
  WalkPageRows(Maker<TConfigInCSPForm>(),
               {{"CheckBox10", false, true, "InputIYUV", 1, false},
                {"CheckBox14", true, false, "InputRGB24", 0, false},
                {"RadioButton11", false, true, "VideoAlign", 32, false}});
  EXPECT_EQ(VideoOptions.VideoAlign.load(), 32) << "the alignment acts at once";
  WalkPageRows(Maker<TConfigOutCSPForm>(),
               {{"TntCheckBox5", false, true, "Output_NV12", 1, false},
                {"CheckBox128", true, false, "OutputRGB32BF", 0, false},
                {"TntCheckBox1", true, false, "HQYV12RGB", 0, true},
                {"TntCheckBox3", false, true, "OutVIH2Header", 1, false}});
  Store("VideoAlign", 24);
  TConfigInCSPForm page(nullptr, &host);
  page.show();
  // No button stands for 24, so the first one is taken, and saving replaces the 24 with that
  // button's 4.
  EXPECT_TRUE(page.Alignments[0]->isChecked());
  page.SaveOption();
  EXPECT_EQ(StoredValue(QStringLiteral("VideoAlign"), false), 4);
}

}  // namespace
