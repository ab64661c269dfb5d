// The filter manager over registrations of the test's own registry.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/diagnostics/FilterMag.h"
#include "pipeline/diagnostics/tests/DiagnosticsTestSupport.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/win32/Program.h"
#include "platform/win32/registry/Registry.h"

namespace {

constexpr GUID kAlpha = "{5A1D0000-0000-4000-8000-000000000001}"_guid;
constexpr GUID kBeta = "{5A1D0000-0000-4000-8000-000000000002}"_guid;
constexpr GUID kGamma = "{5A1D0000-0000-4000-8000-000000000003}"_guid;
constexpr GUID kAudioCompressors = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}"_guid;

// A filter data block: version 2, the merit, no pins.
std::vector<BYTE> filterData(DWORD merit) {
  std::vector<BYTE> d(16, 0);
  d[0] = 2;
  std::memcpy(d.data() + 4, &merit, 4);
  return d;
}

void writeInstance(REFGUID category, const QString& instance, const QString& name, const QString& clsid,
                   const std::vector<BYTE>& data) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\CLSID\\") + GuidToString(category) + QStringLiteral("\\Instance\\") + instance, true));
  reg.WriteString(QStringLiteral("FriendlyName"), name);
  if (!clsid.isEmpty()) reg.WriteString(QStringLiteral("CLSID"), clsid);
  if (!data.empty()) reg.WriteBinaryData(QStringLiteral("FilterData"), data.data(), int(data.size()));
}

void writeServer(REFGUID clsid, const QString& file) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\CLSID\\") + GuidToString(clsid) + QStringLiteral("\\InprocServer32"), true));
  reg.WriteString(QString(), file);
}

std::vector<BYTE> registryFilterData(REFGUID clsid) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  if (!reg.OpenKey(QStringLiteral("\\CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\") + GuidToString(clsid), false))
    return {};
  std::vector<BYTE> d(64);
  d.resize(std::size_t(std::max(0, reg.ReadBinaryData(QStringLiteral("FilterData"), d.data(), int(d.size())))));
  return d;
}

class FilterMagTest : public DiagnosticsWindowTest {
 protected:
  void SetUp() override {
    DiagnosticsWindowTest::SetUp();
    // The program folder stands for the system folder, its parent for the program files.
    QDir(FDir.path()).mkpath(QStringLiteral("programs/app"));
    SetProgramFolder(FDir.filePath(QStringLiteral("programs/app")) + u'/');
    QFile(FDir.filePath(QStringLiteral("programs/app/alpha.ax"))).open(QIODevice::WriteOnly);
    QFile(FDir.filePath(QStringLiteral("programs/gamma.ax"))).open(QIODevice::WriteOnly);
    const GUID legacy = CLSID_LegacyAmFilterCategory;
    writeInstance(legacy, GuidToString(kAlpha), QStringLiteral("Alpha Found"), GuidToString(kAlpha), filterData(0x600000));
    writeServer(kAlpha, QStringLiteral("alpha.ax"));
    writeInstance(legacy, GuidToString(kBeta), QStringLiteral("Beta Missing"), GuidToString(kBeta), filterData(0x200000));
    writeServer(kBeta, QStringLiteral("/nonexistent/beta.ax"));
    writeInstance(legacy, GuidToString(kGamma), QStringLiteral("Gamma Program Files"), GuidToString(kGamma), {});
    writeServer(kGamma, QStringLiteral("%PROGRAMFILES%\\gamma.ax"));
    writeInstance(legacy, QStringLiteral("{5A1D0000-0000-4000-8000-000000000004}"), QStringLiteral("Delta No Id"), QString(), {});
  }
  void TearDown() override {
    SetProgramFolder(QString());
    DiagnosticsWindowTest::TearDown();
  }
  // The filter node of that name under the DirectShow filters.
  static QTreeWidgetItem* filterNode(TFilterMagForm& form, const QString& name) {
    for (QTreeWidgetItemIterator it(form.TVFilters); *it; ++it)
      if ((*it)->text(0) == name && form.NodeItem(*it)) return *it;
    return nullptr;
  }
  static void select(TFilterMagForm& form, const QString& name) {
    QTreeWidgetItem* n = filterNode(form, name);
    ASSERT_TRUE(n) << name.toStdString();
    form.TVFilters->setCurrentItem(n);
  }
};

TEST_F(FilterMagTest, ListsEveryFilterWithItsRegistryDetailsAndFileState) {
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  // The selection starts on the DirectShow filters, expanded; nothing there is a filter.
  ASSERT_TRUE(form.TVFilters->currentItem());
  EXPECT_EQ(form.TVFilters->currentItem()->text(0), QStringLiteral("DirectShow Filters"));
  EXPECT_FALSE(form.FCurrentFilter);
  EXPECT_FALSE(form.BUnregister->isEnabled());

  QTreeWidgetItem* alpha = filterNode(form, QStringLiteral("Alpha Found"));
  ASSERT_TRUE(alpha);
  ASSERT_EQ(alpha->childCount(), 5);
  EXPECT_EQ(alpha->child(0)->text(0), QStringLiteral("CLSID : ") + GuidToString(kAlpha));
  EXPECT_TRUE(alpha->child(1)->text(0).startsWith(QStringLiteral("DisplayName : @device:sw:")));
  EXPECT_EQ(alpha->child(2)->text(0), QStringLiteral("File Name : alpha.ax"));
  EXPECT_EQ(alpha->child(3)->text(0), QStringLiteral("Merit : 0x00600000"));
  EXPECT_EQ(alpha->child(4)->text(0), QStringLiteral("Version : 2"));
  const QTreeWidgetItem* delta = filterNode(form, QStringLiteral("Delta No Id"));
  ASSERT_TRUE(delta);
  EXPECT_EQ(delta->child(0)->text(0), QStringLiteral("CLSID : {00000000-0000-0000-0000-000000000000}"));

  const QColor navy(0, 0, 128), red(Qt::red);
  EXPECT_EQ(TFilterMagForm::NodeColour(alpha), navy);  // a bare name in the system folder
  EXPECT_EQ(TFilterMagForm::NodeColour(filterNode(form, QStringLiteral("Beta Missing"))), red);
  EXPECT_EQ(TFilterMagForm::NodeColour(filterNode(form, QStringLiteral("Gamma Program Files"))), navy);
  // Served by the program itself: found.
  EXPECT_EQ(TFilterMagForm::NodeColour(filterNode(form, QStringLiteral("DirectSound Renderer"))), navy);
  EXPECT_EQ(TFilterMagForm::NodeColour(alpha->child(0)), red);
  TFilterItem dmo;
  dmo.DisplayName = QStringLiteral("@device:dmo:{5A1D0000-0000-4000-8000-000000000009}{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}");
  EXPECT_EQ(FilterFileState(dmo), ffsDmo);

  // An information line selects its filter.
  form.TVFilters->setCurrentItem(alpha->child(2));
  EXPECT_EQ(form.FCurrentFilter, alpha);
  EXPECT_TRUE(form.BUnregister->isEnabled());
  EXPECT_EQ(form.EMerit->text(), QStringLiteral("00600000"));
  EXPECT_EQ(form.StatusBar1->currentMessage(), GuidToString(kAlpha));
  EXPECT_EQ(form.StatusBar2->currentMessage(), QStringLiteral("alpha.ax"));
}

TEST_F(FilterMagTest, TheMeritFieldTakesHexAndApplyWritesTheFilterData) {
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  select(form, QStringLiteral("Alpha Found"));
  form.EMerit->clear();
  QTest::keyClicks(form.EMerit, QStringLiteral("0x12"));
  EXPECT_EQ(form.EMerit->text(), QStringLiteral("012"));
  form.EMerit->setText(QStringLiteral("0012"));
  form.BSetValueClick();
  const std::vector<BYTE> data = registryFilterData(kAlpha);
  ASSERT_GE(data.size(), 8u);
  DWORD merit = 0;
  std::memcpy(&merit, data.data() + 4, 4);
  EXPECT_EQ(merit, 0x12u);
  EXPECT_EQ(form.FCurrentFilter->child(3)->text(0), QStringLiteral("Merit : 0x00000012"));
  // A preset fills the field.
  form.CBMerit->setCurrentIndex(0);
  emit form.CBMerit->activated(0);
  EXPECT_EQ(form.EMerit->text(), QStringLiteral("008000FF"));
  EXPECT_EQ(HexTextToCardinal(QStringLiteral("00x12")), 0x12u);
}

TEST_F(FilterMagTest, UnregisteringMovesTheSelectionToTheNextFilter) {
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  select(form, QStringLiteral("Beta Missing"));
  // The file cannot unregister itself: the question, then the registry entry goes.
  form.BUnregisterClick();
  ASSERT_EQ(Host.Messages, QStringList({CannotUnRegisterFilter}));
  EXPECT_FALSE(filterNode(form, QStringLiteral("Beta Missing")));
  ASSERT_TRUE(form.FCurrentFilter);
  EXPECT_EQ(form.FCurrentFilter->text(0), QStringLiteral("Delta No Id"));
  // Answered No: nothing changes.
  Host.Answer = false;
  select(form, QStringLiteral("Alpha Found"));
  form.BUnregisterClick();
  EXPECT_TRUE(filterNode(form, QStringLiteral("Alpha Found")));
}

TEST_F(FilterMagTest, DisableAndEnableRewriteTheClassId) {
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  select(form, QStringLiteral("Alpha Found"));
  form.DisableClick(true);
  form.FillFilterTree();
  QTreeWidgetItem* alpha = filterNode(form, QStringLiteral("Alpha Found"));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->child(0)->text(0), QStringLiteral("CLSID : {00000000-0000-0000-0000-000000000000}"));
  form.TVFilters->setCurrentItem(alpha);
  form.DisableClick(false);
  form.FillFilterTree();
  EXPECT_EQ(filterNode(form, QStringLiteral("Alpha Found"))->child(0)->text(0), QStringLiteral("CLSID : ") + GuidToString(kAlpha));
}

TEST_F(FilterMagTest, CheckAndPropertyPages) {
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  const std::pair<const char*, QString> checks[] = {{"Alpha Found", FilterFileExist},
                                                    {"DirectSound Renderer", FilterAbleCreate},
                                                    {"Beta Missing", FilterUnable}};
  for (const auto& [name, text] : checks) {
    Host.Messages.clear();
    select(form, QLatin1String(name));
    form.CheckClick();
    EXPECT_EQ(Host.Messages, QStringList({text})) << name;
  }
  Host.Messages.clear();
  form.BPropertyPageClick();
  EXPECT_EQ(Host.Messages, QStringList({CannotCreateFilter}));
  select(form, QStringLiteral("DirectSound Renderer"));
  form.BPropertyPageClick();
  EXPECT_EQ(Host.Calls, QStringList({QStringLiteral("pages")}));
  EXPECT_TRUE(Host.PagesOf);
}

TEST_F(FilterMagTest, ARegisteredModulesFilterIsSelected) {
  FilterHooksInstalled = true;
  TOpenDialog::SetHandler([](TOpenDialog& d) {
    d.FileName = QStringLiteral(ZUV_REGISTERING_MODULE);
    return true;
  });
  TFilterMagForm form(nullptr);
  form.FillFilterTree();
  form.RegisterClick();
  TOpenDialog::SetHandler(nullptr);
  EXPECT_TRUE(Host.Messages.isEmpty());
  ASSERT_TRUE(form.FCurrentFilter);
  EXPECT_EQ(form.FCurrentFilter->text(0), QStringLiteral("Test V1 Decoder"));
  EXPECT_TRUE(form.TVFilters->currentItem()->text(0).startsWith(QStringLiteral("CLSID : ")));
  // Not a module of this program: no registration, the message.
  EXPECT_EQ(RegisterFilterFile(FDir.filePath(QStringLiteral("programs/app/alpha.ax"))), E_FAIL);
  EXPECT_EQ(RegisterFilterFile(QStringLiteral("relative.so")), E_FAIL);
}

TEST_F(FilterMagTest, AddFilterListsACategoryByNameAndHandsBackThePick) {
  writeInstance(kAudioCompressors, QStringLiteral("zeta"), QStringLiteral("Zeta Codec"), GuidToString(CLSID_NullRenderer), {});
  writeInstance(kAudioCompressors, QStringLiteral("alpha"), QStringLiteral("Alpha Codec"), GuidToString(CLSID_DSoundRender),
                filterData(0x600000));
  TAddFilterForm form(nullptr);
  const auto lines = [&form] {
    QStringList l;
    for (int i = 0; i < form.Filters->count(); ++i) l << form.Filters->item(i)->text();
    return l;
  };
  form.TntComboBox1->setCurrentIndex(3);
  form.TntComboBox1Select();
  const QStringList dmoEncoders = lines();
  EXPECT_EQ(dmoEncoders, QStringList({QStringLiteral("Alpha Codec"), QStringLiteral("Zeta Codec")}));
  form.TntComboBox1->setCurrentIndex(11);
  form.TntComboBox1Select();
  EXPECT_EQ(lines(), dmoEncoders);
  EXPECT_FALSE(form.GetFakeFilter());
  // The second line is the entry enumerated first: the pick follows the line.
  form.Filters->setCurrentRow(1);
  std::unique_ptr<TFakeFilter> zeta = form.GetFakeFilter();
  ASSERT_TRUE(zeta);
  EXPECT_EQ(zeta->name, QStringLiteral("Zeta Codec"));
  EXPECT_EQ(zeta->clsid, CLSID_NullRenderer);
  EXPECT_EQ(zeta->dwMerit, 0x200001u);
  EXPECT_EQ(zeta->iLoadType, mtMERIT);
  EXPECT_TRUE(zeta->dispname.endsWith(QStringLiteral("\\zeta")));
  form.Filters->setCurrentRow(0);
  std::unique_ptr<TFakeFilter> alpha = form.GetFakeFilter();
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->dwMerit, 0x600000u);
}

}  // namespace
