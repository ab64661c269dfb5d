/*
 * Shows the plug-ins held in the shared WinampInPlugIns list and opens their own dialogs. The list
 * and its folder, WinampInPlugInPath, live outside the page, so a folder entered here takes effect
 * before the page is saved, and saving stores just the path. Each tree row carries its plug-in's
 * index, which the buttons and a double click use to find the module, so the tree has to be
 * rebuilt whenever the list is loaded again.
 */
#include "options/pages/ConfigInPluginForm.h"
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

constexpr int kIndexRole = Qt::UserRole;

QTreeWidget* PluginTree(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  layout->addWidget(tree, 1);
  return tree;
}

// Gives -1 when no row is current, which the caller must test before indexing.
int SelectedIndex(const QTreeWidget* tree) {
  const QTreeWidgetItem* node = tree->currentItem();
  return node ? node->data(0, kIndexRole).toInt() : -1;
}

}  // namespace

TConfigInPluginForm::TConfigInPluginForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigInPluginForm")) {
  MainPageControl->setTabText(0, QStringLiteral("입력 플러그인"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* form = new QFormLayout;
  v->addLayout(form);
  DirectoryEdit4 = PageDirectoryEdit(MainTabSheet, form, "DirectoryEdit4", u"경로:");
  TreeView3 = PluginTree(MainTabSheet, v, "TreeView3");
  auto* buttons = new QHBoxLayout;
  Button38 = PageButton(MainTabSheet, "Button38", u"설정");
  Button40 = PageButton(MainTabSheet, "Button40", u"정보");
  buttons->addWidget(Button38);
  buttons->addWidget(Button40);
  buttons->addStretch(1);
  v->addLayout(buttons);
  // The range test covers a tree that no longer matches the list. The module and its Config or
  // About pointer may also be null; in those cases the click does nothing. The window handle lets
  // the plug-in attach its dialog to this page.
  const auto call = [this](bool config) {
    const int i = SelectedIndex(TreeView3);
    if (i < 0 || i >= int(WinampInPlugIns.size()) || !WinampInPlugIns[size_t(i)].FIn_Module) return;
    WinampInModule* m = WinampInPlugIns[size_t(i)].FIn_Module;
    const auto handle = reinterpret_cast<WA_HWND>(WidgetWindow(this));
    if (config && m->Config) m->Config(handle);
    if (!config && m->About) m->About(handle);
  };
  connect(Button38, &QPushButton::clicked, this, [call] { call(true); });
  connect(Button40, &QPushButton::clicked, this, [call] { call(false); });
  connect(TreeView3, &QTreeWidget::itemDoubleClicked, this, [call] { call(true); });
  // textChanged is sent for every edit, typed or set by code, so a folder is tried at each
  // keystroke.
  connect(DirectoryEdit4, &QLineEdit::textChanged, this, [this](const QString& text) { FolderChanged(text); });
  FormCreate();
}

void TConfigInPluginForm::BuildList() {
  TreeView3->clear();
  for (size_t i = 0; i < WinampInPlugIns.size(); ++i) {
    const TWinampPlugInBuf& p = WinampInPlugIns[i];
    // An entry without a module still gets a row, showing just " [file name]".
    const QString description = p.FIn_Module ? QString::fromLocal8Bit(p.FIn_Module->description) : QString();
    auto* node = new QTreeWidgetItem(TreeView3, {description + QStringLiteral(" [") + QFileInfo(p.DLLName).fileName() + u']'});
    node->setData(0, kIndexRole, int(i));
  }
}

// A new folder: a playing input plug-in gives way to the idle video, then the folder's plug-ins load.
void TConfigInPluginForm::FolderChanged(const QString& folder) {
  // The text set by LoadOption stops here too, since it equals the current path.
  if (FIsLoading || folder == WinampInPlugInPath) return;
  if (FHost && FHost->WinampSourcePlaying()) FHost->StartIdleVideo();
  WinampInPlugInPath = folder;
  LoadWinampInPlugins(ExpandProgramPath(folder));
  BuildList();
}

void TConfigInPluginForm::LoadOption() {
  DirectoryEdit4->setText(WinampInPlugInPath);
  // Loads only into an empty list, so opening the page does not reload plug-ins that are already
  // there.
  if (WinampInPlugIns.empty()) LoadWinampInPlugins(ExpandProgramPath(WinampInPlugInPath));
  BuildList();
}

void TConfigInPluginForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  // The path is held in memory as entered, expanded for loading and made relative to the program
  // for storage.
  if (key.Open()) SettingsStore->WriteString(QStringLiteral("WinampInPlugInPath"), MakeProgramRelativePath(WinampInPlugInPath));
}

void RegisterConfigInPluginForm() {
  RegisterConfigPage(23, [](QWidget* owner, TConfigHost* host) { return new TConfigInPluginForm(owner, host); });
}
