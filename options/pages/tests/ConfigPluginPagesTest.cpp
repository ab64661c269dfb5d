// The plug-in pages: the DSP trees over the test modules and the main window's host, the
// visualisation host's settings, the input plug-in folder and the DScaler switch.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include "audio/dspplugins/DSPPlugIns.h"
#include "audio/visual/WinampVisPlugins.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Program.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/pages/ConfigAudDspForm.h"
#include "options/pages/ConfigDScalerForm.h"
#include "options/pages/ConfigInPluginForm.h"
#include "options/pages/ConfigVidDspForm.h"
#include "options/pages/ConfigWinGenForm.h"
#include "options/pages/ConfigWinVisForm.h"
#include "options/pages/tests/PageRowsTestSupport.h"
#include "options/tests/ConfigTestSupport.h"

namespace {

// Exercises the plug-in pages against real plug-in lists, with the sound DSP modules taken from
// this folder, which the build supplies. The fixture lends its audio list and visualisation list
// to the test host, and the pages work on them through it. Page actions are therefore checked on
// those shared lists as well as on the widgets. Stored results are read back separately, through a
// newly loaded list or by option name.
const QString kFolder = QStringLiteral(ZUV_TEST_DSP_FOLDER);

class ConfigPluginPagesTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    InitializeMessageTexts();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    // The host only receives pointers. The lists are declared before it and so are destroyed after
    // it, an order that must be kept.
    host.audioPlugIns = &audio;
    host.visual = &visual;
  }
  TDSPPlugInList audio{TDSPKind::Audio};
  TDCWAVisualPluginList visual;
  TTestConfigHost host;
};

TEST_F(ConfigPluginPagesTest, TheSoundDSPTreeLoadsOnPressAndItsIconsFollowTheModules) {
  {
    TStoreKeyBlock key(OptionAreaPath());
    // Stored before the page is built, as the page lists the folder it finds there.
    SettingsStore->WriteString(QStringLiteral("AudioPluginFolder"), kFolder);
  }
  TConfigAudDspForm page(nullptr, &host);
  page.show();
  ASSERT_EQ(page.Tree->topLevelItemCount(), 1);
  QTreeWidgetItem* file = page.Tree->topLevelItem(0);
  EXPECT_EQ(file->text(0), QStringLiteral("dsp_gain.so"));
  EXPECT_EQ(audio.Count(), 0) << "listing loads nothing";
  // Pressing the file's node loads it into the host's list and adds one child for each module it
  // offers.
  page.NodePressed(file);
  ASSERT_EQ(file->childCount(), 2);
  EXPECT_EQ(file->child(0)->text(0), QStringLiteral("Half gain"));
  // A file's icon sums up its modules: 3 when none is on, 2 when some are, 0 when all are. A
  // module's own icon is 1 when on and 3 when off.
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file), 3);
  page.IconPressed(file->child(0));
  EXPECT_TRUE(audio.ModuleEnabled(0, 0));
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file->child(0)), 1);
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file), 2) << "one of two on";
  page.IconPressed(file->child(1));
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file), 0);
  // Both modules are on at this point, so pressing the file's icon switches the two of them off.
  page.IconPressed(file);  // all off at once
  EXPECT_FALSE(audio.AnyEnabled());
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file->child(1)), 3);
  page.IconPressed(file->child(0));
  // The second press undoes the first, and the file's icon has to follow the module back to 3.
  page.IconPressed(file->child(0));
  EXPECT_EQ(TDSPPlugInPage::ImageOf(file), 3) << "the last module off";
  // Leaves the first module on, so the save has an enabled module to record.
  page.IconPressed(file->child(0));
  page.CheckBox248->click();
  EXPECT_FALSE(UseOnly16BPS) << "the switches act at once";
  page.SaveOption();
  // A separate list loaded from the store shows that the state was written, which the host's own
  // list could not prove.
  TDSPPlugInList reloaded(TDSPKind::Audio);
  reloaded.Load(OptionAreaPath() + QStringLiteral("\\BaseAudioPlugInList"));
  ASSERT_EQ(reloaded.Count(), 1);
  EXPECT_TRUE(reloaded.ModuleEnabled(0, 0));
  EXPECT_EQ(StoredValue(QStringLiteral("AudioPluginFolder"), true), kFolder) << "outside the program folder: absolute";
  // A new page shows the loaded file with its modules; unloading all empties the host.
  TConfigAudDspForm again(nullptr, &host);
  again.show();
  ASSERT_EQ(again.Tree->topLevelItemCount(), 1);
  // The host's list still holds the file from the first page, so the modules appear without a
  // press.
  EXPECT_EQ(again.Tree->topLevelItem(0)->childCount(), 2);
  again.FreeButton->click();
  EXPECT_EQ(audio.Count(), 0);
  // Unloading takes away the modules but the file's own node stays in the tree.
  EXPECT_EQ(again.Tree->topLevelItem(0)->childCount(), 0);
}

TEST_F(ConfigPluginPagesTest, TheVisualisationPriorityActsAtOnceAndIsStored) {
  TConfigWinVisForm page(nullptr, &host);
  page.show();
  EXPECT_EQ(page.TrackBar65->value(), 3);
  EXPECT_EQ(page.Label211->text(), QStringLiteral("Normal"));
  page.TrackBar65->setValue(6);
  EXPECT_EQ(page.Label211->text(), QStringLiteral("TimeCritical"));
  // The page passes the new step straight to the host's list, before any save.
  EXPECT_EQ(visual.Priority(), 6);
  page.SpinEdit29->setValue(40);
  EXPECT_EQ(visual.FPS(), 40);
  page.SaveOption();
  // The name is spelled as it is stored; any other spelling would look up a different value.
  EXPECT_EQ(StoredValue(QStringLiteral("ThreadPrioty"), false), 6);
  EXPECT_EQ(StoredValue(QStringLiteral("VisFPS"), false), 40);
}

TEST_F(ConfigPluginPagesTest, ANewInputPluginFolderGivesWayToTheIdleVideoWhileAPluginPlays) {
  TConfigInPluginForm page(nullptr, &host);
  page.show();
  // Set before the folder changes, because the idle video is expected only while a plug-in plays.
  host.winampPlaying = true;
  page.DirectoryEdit4->setText(kFolder);
  EXPECT_EQ(host.calls, QStringList({"idle video"}));
  EXPECT_EQ(WinampInPlugInPath, kFolder);
  EXPECT_EQ(page.TreeView3->topLevelItemCount(), 0) << "no input plug-in in the folder";
  WalkPageRows([this] { return new TConfigDScalerForm(nullptr, &host); },
               {{"CheckBox206", false, true, "UseDScalerFilter", 1, true}});
}

// With nothing stored every plug-in page names one folder, spelled as the module loader spells
// it: on a file system that tells case apart "Plugins" would be another, empty folder.
TEST_F(ConfigPluginPagesTest, EveryPlugInPageNamesTheSameFolderByDefault) {
  const TOptionInfo* vis = FindOption(QStringLiteral("WinampVisPlugInPath"));
  ASSERT_NE(vis, nullptr);
  // The option's default is relative to the program, so it is expanded first to compare with the
  // absolute folder below.
  visual.SetDirectory(ExpandProgramPath(std::get<QString>(OptionDefault(*vis))));  // as the program's start does
  const QString folder = GetProgramFolder() + QStringLiteral("PlugIns");
  // Each entry pairs a factory with the name of the page's folder field, so pages are built in the
  // loop, after the visualisation folder is set.
  const std::pair<std::function<QWidget*()>, const char*> pages[] = {
      {[this] { return new TConfigInPluginForm(nullptr, &host); }, "DirectoryEdit4"},
      {[this] { return new TConfigVidDspForm(nullptr, &host); }, "DirectoryEdit2"},
      {[this] { return new TConfigAudDspForm(nullptr, &host); }, "DirectoryEdit3"},
      {[this] { return new TConfigWinVisForm(nullptr, &host); }, "DirectoryEdit6"},
      {[this] { return new TConfigWinGenForm(nullptr, &host); }, "DirectoryEdit5"}};
  for (const auto& [make, edit] : pages) {
    // Owns the page for one pass, so each is destroyed before the next is built.
    std::unique_ptr<QWidget> page(make());
    page->show();
    auto* box = page->findChild<QLineEdit*>(QString::fromLatin1(edit));
    // Stops the test before a missing field is used, and the message names the field.
    ASSERT_NE(box, nullptr) << edit;
    EXPECT_EQ(box->text(), folder) << edit;
  }
}

}  // namespace
