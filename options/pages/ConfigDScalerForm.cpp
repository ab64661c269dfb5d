/*
 * Builds the page that lists the loaded DScaler plug-ins, switches them on and off and hosts the
 * settings of the selected one. The plug-ins live outside the page and are reached by number
 * through DScalerPluginAt, so the tree is only a picture of them that BuildList can redraw. A new
 * folder reloads the plug-ins and then the tree, and a ticked node goes through TogglePlugin
 * straight to the plug-in. FBuilding separates the page's own changes to the tree from the user's.
 */
#include "options/pages/ConfigDScalerForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "audio/visual/WinampVisPluginItem.h"
#include "audio/visual/WinampVisPlugins.h"
#include "foundation/files/DataFolder.h"
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "platform/vcl/WidgetWindow.h"
#include "sources/winamp/WinampPlugins.h"
#include "video/tools/DScalerHost.h"

namespace {

// Each node carries two numbers under these roles: the plug-in's number, which the tree's handlers
// read back, and the icon number that ImageOf returns.
constexpr int kIndexRole = Qt::UserRole, kImageRole = Qt::UserRole + 1;

}  // namespace

TConfigDScalerForm::TConfigDScalerForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigDScalerForm")) {
  MainPageControl->setTabText(0, QStringLiteral("DScaler 필터"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* form = new QFormLayout;
  v->addLayout(form);
  DirectoryEdit7 = PageDirectoryEdit(MainTabSheet, form, "DirectoryEdit7", u"경로:");
  CheckBox206 = PageCheckBox(MainTabSheet, v, "CheckBox206", u"플러그인을 사용합니다.");
  auto* split = new QHBoxLayout;
  v->addLayout(split, 1);
  TreeView8 = new QTreeWidget(MainTabSheet);
  TreeView8->setObjectName(QStringLiteral("TreeView8"));
  TreeView8->setHeaderHidden(true);
  TreeView8->setRootIsDecorated(false);
  split->addWidget(TreeView8, 1);
  ScrollBox1 = new QScrollArea(MainTabSheet);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(true);
  split->addWidget(ScrollBox1, 1);
  FRows.Check(QStringLiteral("UseDScalerFilter"), CheckBox206, TRowApply::InMemory);
  connect(TreeView8, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (!FBuilding && node) CreateDScalerSettingControls(node->data(0, kIndexRole).toInt(), ScrollBox1);
  });
  connect(TreeView8, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
    if (!FBuilding && node) TogglePlugin(node->data(0, kIndexRole).toInt());
  });
  connect(DirectoryEdit7, &QLineEdit::textChanged, this, [this](const QString& folder) {
    // LoadOption puts DScalerFilterPath itself into the edit, so the comparison ends the handler
    // there and merely showing the page does not reload the plug-ins.
    if (FIsLoading || folder == DScalerFilterPath) return;
    DScalerFilterPath = folder;
    LoadDScalerPlugins(ExpandProgramPath(folder), GetDScalerCpuFlags(ProgramCpuFlagBits()));
    // takeWidget hands ownership to the caller, so the old settings panel is deleted here. It was
    // made for a plug-in of the previous folder. With no panel shown the result is null, and
    // deleting null does nothing.
    delete ScrollBox1->takeWidget();
    BuildList();
  });
  FormCreate();
}

int TConfigDScalerForm::ImageOf(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }

// Icons: 3 not used, 0 a deinterlace method in use, 1 an effect in use; the check box is the icon.
void TConfigDScalerForm::BuildList() {
  // The node joins the tree as it is constructed, so the data and check state set below emit
  // itemChanged. Without the flag each plug-in would be toggled while its node is still being
  // filled.
  FBuilding = true;
  TreeView8->clear();
  for (int i = 0; i < DScalerPluginCount(); ++i) {
    const TDScalerFilter* f = DScalerPluginAt(i);
    if (!f) continue;
    // A plug-in counts as a deinterlacer when it supplies a DEINTERLACE_METHOD; otherwise it is
    // listed as an effect.
    const bool deinterlace = f->DEINTERLACE_METHOD != nullptr;
    auto* node = new QTreeWidgetItem(TreeView8, {(deinterlace ? QStringLiteral("Deinterlace  ") : QStringLiteral("Effect  ")) + f->szName});
    node->setData(0, kIndexRole, i);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, f->Use ? Qt::Checked : Qt::Unchecked);
    node->setData(0, kImageRole, f->Use ? (deinterlace ? 0 : 1) : 3);
  }
  FBuilding = false;
}

void TConfigDScalerForm::TogglePlugin(int index) {
  const TDScalerFilter* f = DScalerPluginAt(index);
  QTreeWidgetItem* node = TreeView8->topLevelItem(index);
  if (!f || !node) return;
  SetDScalerPluginUse(index, node->checkState(0) == Qt::Checked);
  // Writing the icon number emits itemChanged again, which would lead back into this method. The
  // icon is taken from f->Use after the switch, not from the check box.
  FBuilding = true;
  node->setData(0, kImageRole, f->Use ? (f->DEINTERLACE_METHOD ? 0 : 1) : 3);
  FBuilding = false;
}

void TConfigDScalerForm::LoadOption() {
  DirectoryEdit7->setText(DScalerFilterPath);
  TRowsConfigForm::LoadOption();
  BuildList();
}

void TConfigDScalerForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  // If the destination key can't be opened, neither the folder nor the rows are written.
  if (!key.Open()) return;
  SettingsStore->WriteString(QStringLiteral("DScalerFilterPath"), MakeProgramRelativePath(DScalerFilterPath));
  FRows.Save();
}

void RegisterConfigDScalerForm() {
  RegisterConfigPage(28, [](QWidget* owner, TConfigHost* host) { return new TConfigDScalerForm(owner, host); });
}
