// The automatic visualisation choice over the built-in effect: the stored list shown and emptied,
// choosing an entry, adding from the pop-up, reordering, and what the close stores.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include "audio/visual/VisualizerManager.h"
#include "controls/dialogs/AutoVis.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/tests/SettingsTestSupport.h"

namespace {

// Chooses preset `Preset` of the first effect, as a user's click in the pop-up would.
class TPresetChooser : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu& menu, QPoint) override {
    ++Shown;
    if (menu.Items.Count() == 0 || menu.Items.Items(0)->Count() <= Preset) return nullptr;
    return menu.Items.Items(0)->Items(Preset);
  }
  int Preset = 2;
  int Shown = 0;
};

class AutoVis : public DialogSettingsTest {
 protected:
  void SetUp() override {
    DialogSettingsTest::SetUp();
    SetMenuPresenter(&Chooser);
  }
  void TearDown() override {
    SetMenuPresenter(nullptr);
    SettingsTest::TearDown();
  }
  static QStringList rows(const TAutoVisForm& form) {
    QStringList out;
    for (int i = 0; i < form.XPListView1->topLevelItemCount(); ++i) out << form.XPListView1->topLevelItem(i)->text(0);
    return out;
  }
  TPresetChooser Chooser;
};

TEST_F(AutoVis, TheStoredListIsEditedAndStoredBackInOrder) {
  TVisualizerManager manager;
  ASSERT_GE(manager.Count(), 1);
  QString effect, p0, p1, p2;
  ASSERT_TRUE(manager.EffectTitle(0, -1, effect));
  manager.EffectTitle(0, 0, p0), manager.EffectTitle(0, 1, p1), manager.EffectTitle(0, 2, p2);
  // A negative entry and one of an effect that is not there are passed over.
  AutoVisList = {1, -1, 40 << 16, 0};
  AutoVisListIndex = 1;
  VisUseMode = 2, VisSelMode = 1, VisTimeMode = 1, VisTimeVal = 42;

  TAutoVisForm form(nullptr, manager);
  form.show();
  EXPECT_EQ(rows(form), (QStringList{effect + "->" + p1, effect + "->" + p0}));
  EXPECT_TRUE(AutoVisList.empty());
  EXPECT_EQ(VisUseMode, 0) << "the timed change rests while the window is open";
  EXPECT_TRUE(form.UseButtons[2]->isChecked());
  EXPECT_TRUE(form.SelButtons[1]->isChecked());
  EXPECT_TRUE(form.TimeButtons[1]->isChecked());
  EXPECT_EQ(form.SpinEdit1->value(), 42);
  EXPECT_EQ(form.XPListView1->indexOfTopLevelItem(form.XPListView1->currentItem()), 1);

  // Choosing an entry shows it.
  form.XPListView1->setCurrentItem(form.XPListView1->topLevelItem(0));
  EXPECT_EQ(manager.CurrentIndex(), 0);
  EXPECT_EQ(manager.CurrentSubIndex(), 1);

  // Add: the pop-up's choice becomes current and is appended, selected.
  form.AddButton->click();
  EXPECT_EQ(Chooser.Shown, 1);
  EXPECT_EQ(manager.CurrentSubIndex(), 2);
  ASSERT_EQ(rows(form).size(), 3);
  EXPECT_EQ(rows(form)[2], effect + "->" + p2);
  EXPECT_EQ(form.XPListView1->indexOfTopLevelItem(form.XPListView1->currentItem()), 2);

  // Up moves it before the second; remove drops the first.
  form.UpButton->click();
  form.UpButton->click();
  form.UpButton->click();  // at the top already
  EXPECT_EQ(rows(form)[0], effect + "->" + p2);
  form.XPListView1->setCurrentItem(form.XPListView1->topLevelItem(1));
  form.RemoveButton->click();
  EXPECT_EQ(rows(form), (QStringList{effect + "->" + p2, effect + "->" + p0}));

  form.SelButtons[2]->setChecked(true);
  form.SpinEdit1->setValue(7);
  form.OKButton->click();
  EXPECT_EQ(AutoVisList, (std::vector<std::int32_t>{2, 0}));
  EXPECT_EQ(VisUseMode, 2) << "the window's choice comes back";
  EXPECT_EQ(VisSelMode, 2);
  EXPECT_EQ(VisTimeVal, 7);
  // What the next start reads.
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\AutoVisList"), false);
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  EXPECT_EQ(names.size(), 2);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("0")), 2);
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("1")), 0);
}

}  // namespace
