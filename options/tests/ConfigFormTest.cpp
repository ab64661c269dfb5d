// The options window: its place and node, the page switch, the option-set selector, the resets,
// the back-up and the close.
#include <QApplication>
#include "options/tests/ConfigTestSupport.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ConfigForm.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/OptionPage.h"
#include "platform/vcl/MessageBox.h"

namespace {

QStringList Events;

// A page that says what happens to it and has two tabs.
class TTestPage : public TBaseConfigForm {
 public:
  TTestPage(QWidget* owner, TConfigHost* host, int id) : TBaseConfigForm(owner, host, QStringLiteral("TestPage%1").arg(id)), FId(id) {
    MainPageControl->addTab(new QWidget(MainPageControl), QStringLiteral("second"));
    FormCreate();
  }
  void LoadOption() override { Events << QStringLiteral("load %1 %2").arg(FId).arg(FSrcRegKey.section(u'\\', -1)); }
  void SaveOption() override { Events << QStringLiteral("save %1 shown=%2").arg(FId).arg(isVisible()); }
  int FId;
};


class ConfigFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
    for (int id : {0, 1, 8})
      RegisterConfigPage(id, [id](QWidget* owner, TConfigHost* host) { return new TTestPage(owner, host, id); });
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    Events.clear();
    FOldHandler = SetMessageBoxHandler([this](HWND, const QString&, const QString&, UINT) { return Answer; });
  }
  void TearDown() override {
    if (ConfigFormInstance) ConfigFormInstance->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBoxHandler(FOldHandler);
    SettingsTest::TearDown();
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  static void Write(const QString& key, const QString& name, int value) {
    TStoreKeyBlock k(key, true);
    SettingsStore->WriteInteger(name, value);
  }
  static bool Has(const QString& key, const QString& name = QString()) {
    TStoreKeyBlock k(key, false);
    return k.Open() && (name.isEmpty() || SettingsStore->ValueExists(name));
  }
  TConfigForm* Open() {
    auto* form = new TConfigForm(nullptr, &Host);
    form->show();
    return form;
  }
  TTestConfigHost Host;
  int Answer = IDYES;
  TMessageBoxHandler FOldHandler;
};

}  // namespace

TEST_F(ConfigFormTest, OpensOnTheStoredNodeWithinTheDesktop) {
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  Write(Area(), QStringLiteral("__ConfigureLeft"), -500);
  Write(Area(), QStringLiteral("__ConfigureTop"), desktop.height() + 40);
  Write(Area(), QStringLiteral("__ConfigTabIndex"), 1);
  TConfigForm* form = Open();
  EXPECT_EQ(form->geometry().x(), desktop.left());
  EXPECT_EQ(form->geometry().y(), desktop.height() - 60);
  EXPECT_EQ(form->NodeIndex(form->TreeView4->currentItem()), 1);
  ASSERT_NE(form->BaseConfig, nullptr);
  EXPECT_EQ(form->BaseConfig->Tag, 1);
  EXPECT_EQ(Events, (QStringList{"load 1 OptionArea"}));
  EXPECT_GE(Host.rebuilds, 1);
  // The branches of pages 8, 9 and 11 stay open.
  QTreeWidgetItem* media = form->NodeAt(10);
  ASSERT_EQ(TConfigForm::PageIdOf(media), 8);
  media->setExpanded(false);
  EXPECT_TRUE(media->isExpanded());
  form->close();
  // A stored node that does not exist opens the first.
  Write(Area(), QStringLiteral("__ConfigTabIndex"), 99);
  form = Open();
  EXPECT_EQ(form->NodeIndex(form->TreeView4->currentItem()), 0);
}

// The old page saves while it still shows, and the new one loads; the shown node again does
// nothing; a page without a class here leaves the host empty; the tab comes back per page.
TEST_F(ConfigFormTest, PagesSwitchSavingTheOldOneFirstAndKeepTheirTab) {
  TConfigForm* form = Open();
  ASSERT_EQ(form->BaseConfig->Tag, 0);
  form->BaseConfig->MainPageControl->setCurrentIndex(1);
  Events.clear();
  form->TreeView4->setCurrentItem(form->NodeAt(1));
  EXPECT_EQ(Events, (QStringList{"save 0 shown=1", "load 1 OptionArea"}));
  Events.clear();
  form->TreeView4Change(true, form->NodeAt(1));
  EXPECT_TRUE(Events.isEmpty());
  form->TreeView4->setCurrentItem(form->NodeAt(2));  // no page class
  EXPECT_EQ(form->BaseConfig, nullptr);
  form->TreeView4->setCurrentItem(form->NodeAt(0));
  EXPECT_EQ(form->BaseConfig->MainPageControl->currentIndex(), 1);
  EXPECT_EQ(form->BaseConfig->MainPageControl->tabText(0), QStringLiteral("기본 설정"));
  form->close();
  {
    TStoreKeyBlock k(Area(), false);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("__ConfigTabIndex")), 0);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("TestPage0")), 1);
  }
}

TEST_F(ConfigFormTest, TheSelectorListsTheSetsInTheirOrderAndSwitchesThePage) {
  const QString list = SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionList\\");
  Write(list + QStringLiteral("Movie"), QString(), 2);
  Write(list + QStringLiteral("Music"), QString(), 1);
  TConfigForm* form = Open();
  ASSERT_EQ(form->TntComboBox1->count(), 3);
  EXPECT_EQ(form->TntComboBox1->itemText(0), ConfigDefaultName);
  EXPECT_EQ(form->TntComboBox1->itemText(1), QStringLiteral("Music"));
  EXPECT_EQ(form->TntComboBox1->currentIndex(), 0);
  Events.clear();
  form->SelectSet(2);
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionList\\Movie"));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Movie"));
  EXPECT_EQ(Events, (QStringList{"save 0 shown=1", "save 0 shown=1", "load 0 Movie"}));
  EXPECT_EQ(form->NodeIndex(form->TreeView4->currentItem()), 0);
  form->close();
  OptionAreaKey = QStringLiteral("OptionArea");
  SelectedOptionSet.clear();
}

TEST_F(ConfigFormTest, ResetsDeleteTheirAreaAndCloseTheWindow) {
  const QString list = SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionList\\");
  Write(Area(), QStringLiteral("Volume"), 5);
  Write(list + QStringLiteral("Movie"), QStringLiteral("Volume"), 7);
  Answer = IDNO;
  Open()->TntButton1->click();
  EXPECT_TRUE(Has(Area(), QStringLiteral("Volume"))) << "a No changes nothing";
  ASSERT_NE(ConfigFormInstance, nullptr);
  Answer = IDYES;
  ConfigFormInstance->TntButton1->click();
  EXPECT_EQ(ConfigFormInstance, nullptr);
  EXPECT_FALSE(Has(Area(), QStringLiteral("Volume")));
  EXPECT_TRUE(Has(list + QStringLiteral("Movie"), QStringLiteral("Volume"))) << "other sets stay";
  {
    TStoreKeyBlock k(Area(), false);
    QStringList names;
    SettingsStore->GetValueNames(names);
    for (const char* name : {"ConfigUseIni", "LogoImageName", "__ConfigTabIndex", "__ConfigureLeft", "__ConfigureTop"})
      EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
  }
  Open()->Button2->click();
  EXPECT_FALSE(Has(list + QStringLiteral("Movie")));
}

TEST_F(ConfigFormTest, TheBackUpGetsItsExtensionAndTheCloseTakesTheScale) {
  TConfigForm* form = Open();
  const QString folder = programFolder();
  QString chosen;
  TSaveDialog::SetHandler([&](TSaveDialog& d) {
    d.FileName = chosen;
    return true;
  });
  for (const QString& name : {QStringLiteral("plain"), QStringLiteral("upper.REG")}) {
    chosen = folder + name;
    form->TntButton36->click();
  }
  TSaveDialog::SetHandler(nullptr);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("plain.reg")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("upper.REG")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("upper.REG.reg")));
  const int before = FormScaleValue;
  form->FFormScaleVal = 49;
  form->close();
  EXPECT_EQ(FormScaleValue, before);
  form = Open();
  form->FFormScaleVal = 125;
  form->close();
  EXPECT_EQ(FormScaleValue, 125);
  FormScaleValue = before;
}
