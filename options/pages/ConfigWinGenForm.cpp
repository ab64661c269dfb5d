/*
 * Builds the page for the folder of Winamp general plug-ins, a path edit above a tree. The edit
 * and the shared variable WinampGPPlugInPath are kept in step: loading copies the variable into
 * the edit, and a change in the edit goes straight back to the variable and reloads the plug-ins.
 * Saving writes the variable, not the edit's text. The path is expanded before it is used for
 * loading and made relative to the program when stored.
 */
#include "options/pages/ConfigWinGenForm.h"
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

// The tree serves as a flat list, so header and expander marks are hidden; the stretch of 1 gives
// it the height the form rows leave over.
QTreeWidget* PluginTree(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  layout->addWidget(tree, 1);
  return tree;
}

}  // namespace

TConfigWinGenForm::TConfigWinGenForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigWinGenForm")) {
  MainPageControl->setTabText(0, QStringLiteral("범용 플러그인"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* form = new QFormLayout;
  v->addLayout(form);
  DirectoryEdit5 = PageDirectoryEdit(MainTabSheet, form, "DirectoryEdit5", u"경로:");
  TreeView6 = PluginTree(MainTabSheet, v, "TreeView6");
  connect(DirectoryEdit5, &QLineEdit::textChanged, this, [this](const QString& folder) {
    // LoadOption puts the variable's own value into the edit, so the comparison alone already
    // stops that change from loading the plug-ins a second time.
    if (FIsLoading || folder == WinampGPPlugInPath) return;
    WinampGPPlugInPath = folder;
    LoadWinampGenPlugins(ExpandProgramPath(folder));
    BuildList();
  });
  FormCreate();
}

// The general plug-ins' host loads none here (their interface is the Windows one), so the list
// stays empty.
void TConfigWinGenForm::BuildList() { TreeView6->clear(); }

void TConfigWinGenForm::LoadOption() {
  DirectoryEdit5->setText(WinampGPPlugInPath);
  // The edit's handler has returned early at this point, so the plug-ins must be loaded here
  // explicitly.
  LoadWinampGenPlugins(ExpandProgramPath(WinampGPPlugInPath));
  BuildList();
}

void TConfigWinGenForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  // If the key can't be opened, the stored path stays as it was.
  if (key.Open()) SettingsStore->WriteString(QStringLiteral("WinampGPPlugInPath"), MakeProgramRelativePath(WinampGPPlugInPath));
}

void RegisterConfigWinGenForm() {
  RegisterConfigPage(27, [](QWidget* owner, TConfigHost* host) { return new TConfigWinGenForm(owner, host); });
}
