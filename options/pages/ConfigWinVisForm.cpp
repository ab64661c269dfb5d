/*
 * Lets the user pick a Winamp visualisation plug-in and one of its modules, start, stop or
 * configure it, and tune thread priority and frame rate. The plug-in list belongs to the host; the
 * tree nodes only carry pointers to its items, and BuildList recreates the nodes after a start, a
 * stop or a change of folder. Selecting a node fills the module box, whose position is then the
 * module number handed to the plug-in. Slider, spin box and folder act on the host's list at once,
 * while SaveOption only stores the values. Without a host or list the page still opens, with an
 * empty tree.
 */
#include "options/pages/ConfigWinVisForm.h"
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
#include "platform/win32/Path.h"
#include "sources/winamp/WinampPlugins.h"
#include "video/tools/DScalerHost.h"

namespace {

// Despite the name, this role holds the plug-in item's pointer, not a position.
constexpr int kIndexRole = Qt::UserRole;

// Indexed by the slider's position, 0 to 6. Position 3 is "Normal", which matches the label's
// first text and the fallback in LoadOption.
const char16_t* const kPriorities[7] = {u"Idle", u"Lowest", u"Lower", u"Normal", u"Higher", u"Highest", u"TimeCritical"};

QTreeWidget* PluginTree(QWidget* parent, QVBoxLayout* layout, const char* name) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  layout->addWidget(tree, 1);
  return tree;
}

}  // namespace

TConfigWinVisForm::TConfigWinVisForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigWinVisForm")) {
  MainPageControl->setTabText(0, QStringLiteral("비주얼 플러그인"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* form = new QFormLayout;
  v->addLayout(form);
  DirectoryEdit6 = PageDirectoryEdit(MainTabSheet, form, "DirectoryEdit6", u"경로:");
  TreeView7 = PluginTree(MainTabSheet, v, "TreeView7");
  auto* modules = new QFormLayout;
  v->addLayout(modules);
  ComboBox13 = PageComboBox(MainTabSheet, modules, "ComboBox13", u"모듈:", {});
  auto* buttons = new QHBoxLayout;
  Button74 = PageButton(MainTabSheet, "Button74", u"시작");
  Button75 = PageButton(MainTabSheet, "Button75", u"중지");
  Button76 = PageButton(MainTabSheet, "Button76", u"설정");
  for (QPushButton* b : {Button74, Button75, Button76}) buttons->addWidget(b);
  buttons->addStretch(1);
  v->addLayout(buttons);
  auto* tuning = new QFormLayout;
  v->addLayout(tuning);
  auto* priority = new QHBoxLayout;
  TrackBar65 = PageSlider(MainTabSheet, "TrackBar65", 0, 6);
  Label211 = PageLabel(MainTabSheet, "Label211", u"Normal");
  priority->addWidget(TrackBar65, 1);
  priority->addWidget(Label211);
  tuning->addRow(PageLabel(MainTabSheet, "Label_TrackBar65", u"Thread 우선순위:"), priority);
  SpinEdit29 = PageSpinBox(MainTabSheet, tuning, "SpinEdit29", u"화면 갱신율(FPS):", 5, 100);

  // Turns the current node back into its plug-in item, or null when no node is selected. The node
  // does not own the item, so the pointer is good only as long as the host's list keeps that item;
  // a changed list needs BuildList.
  const auto item = [this]() -> TDCWAVisualPluginItem* {
    const QTreeWidgetItem* node = TreeView7->currentItem();
    return node ? static_cast<TDCWAVisualPluginItem*>(node->data(0, kIndexRole).value<void*>()) : nullptr;
  };
  connect(TreeView7, &QTreeWidget::currentItemChanged, this, [this] {
    // Clearing and refilling the tree can move the current item, and NodeSelected must not run on
    // a half-built tree.
    if (!FBuilding) NodeSelected();
  });
  connect(Button74, &QPushButton::clicked, this, [this, item] {
    // The module box is filled in module order, so its index is the module number; it is -1 when
    // the box is empty.
    if (TDCWAVisualPluginItem* i = item()) i->Init(ComboBox13->currentIndex());
    // Rebuilding brings the blue mark of running plug-ins up to date.
    BuildList();
  });
  connect(Button75, &QPushButton::clicked, this, [this, item] {
    if (TDCWAVisualPluginItem* i = item()) i->Quit();
    BuildList();
  });
  // Shared by the settings button and a double click on a node.
  const auto config = [this, item] {
    if (TDCWAVisualPluginItem* i = item()) i->Config(ComboBox13->currentIndex());
  };
  connect(Button76, &QPushButton::clicked, this, config);
  connect(TreeView7, &QTreeWidget::itemDoubleClicked, this, config);
  connect(TrackBar65, &QSlider::valueChanged, this, [this](int level) {
    Label211->setText(QString::fromUtf16(kPriorities[std::clamp(level, 0, 6)]));
    // This handler has no loading check, so a stored priority that moves the slider in LoadOption
    // also reaches the running list.
    if (FHost && FHost->VisualPlugins()) FHost->VisualPlugins()->SetPriority(level);
  });
  connect(SpinEdit29, qOverload<int>(&QSpinBox::valueChanged), this, [this](int fps) {
    if (FHost && FHost->VisualPlugins()) FHost->VisualPlugins()->SetFPS(fps);
  });
  connect(DirectoryEdit6, &QLineEdit::textChanged, this, [this](const QString& folder) {
    TDCWAVisualPluginList* list = FHost ? FHost->VisualPlugins() : nullptr;
    // Both paths are compared without their trailing separator, so "C:\Vis" and "C:\Vis\" count as
    // the same folder and the list is not reloaded for nothing. An empty edit is ignored and the
    // list keeps its folder.
    if (FIsLoading || !list || folder.isEmpty() ||
        ExcludeTrailingPathDelimiter(ExpandProgramPath(folder)) == ExcludeTrailingPathDelimiter(list->Directory()))
      return;
    list->SetDirectory(ExpandProgramPath(folder));
    BuildList();
  });
  FormCreate();
}

// Recreates the nodes from the host's list, each labelled as name and file name, for example "Name
// [vis_x.dll]". The selection is lost with the old nodes.
void TConfigWinVisForm::BuildList() {
  TDCWAVisualPluginList* list = FHost ? FHost->VisualPlugins() : nullptr;
  FBuilding = true;
  TreeView7->clear();
  for (int i = 0; list && i < list->Count(); ++i) {
    TDCWAVisualPluginItem* p = list->Items(i);
    if (!p) continue;
    auto* node = new QTreeWidgetItem(TreeView7, {p->PluginName() + QStringLiteral(" [") + QFileInfo(p->Filename()).fileName() + u']'});
    node->setData(0, kIndexRole, QVariant::fromValue<void*>(p));
    // Blue marks a plug-in whose thread runs with a module chosen; an index below 0 means none is.
    if (p->ThreadRunning() && p->PluginCurrentIndex() >= 0) node->setForeground(0, Qt::blue);
  }
  FBuilding = false;
}

void TConfigWinVisForm::NodeSelected() {
  // Cleared before the node is looked at, so that no selection leaves an empty box instead of
  // another plug-in's modules.
  ComboBox13->clear();
  const QTreeWidgetItem* node = TreeView7->currentItem();
  auto* p = node ? static_cast<TDCWAVisualPluginItem*>(node->data(0, kIndexRole).value<void*>()) : nullptr;
  if (!p) return;
  for (int i = 0; i < p->PluginCount(); ++i) ComboBox13->addItem(p->SubPluginName(i));
  ComboBox13->setCurrentIndex(ComboBox13->count() > 0 ? 0 : -1);
}

void TConfigWinVisForm::LoadOption() {
  TDCWAVisualPluginList* list = FHost ? FHost->VisualPlugins() : nullptr;
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  // A missing value falls back to what the list uses now, or to 3 (Normal) without a list. The
  // key's spelling must stay the same here and in SaveOption, or stored values are no longer
  // found.
  TrackBar65->setValue(ReadOptionInteger(QStringLiteral("ThreadPrioty"), list ? list->Priority() : 3));
  // The slider sends no signal when it already stands at the loaded value. With the slider at 0
  // and 0 stored, the label would go on showing "Normal" without this line.
  Label211->setText(QString::fromUtf16(kPriorities[std::clamp(TrackBar65->value(), 0, 6)]));
  SpinEdit29->setValue(ReadOptionInteger(QStringLiteral("VisFPS"), list ? list->FPS() : 20));
  // Shown as the other plug-in pages show their folders, without the list's trailing separator.
  DirectoryEdit6->setText(list ? ExcludeTrailingPathDelimiter(list->Directory()) : QString());
  BuildList();
}

void TConfigWinVisForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  SettingsStore->WriteInteger(QStringLiteral("ThreadPrioty"), TrackBar65->value());
  SettingsStore->WriteInteger(QStringLiteral("VisFPS"), SpinEdit29->value());
  // The folder is taken from the list rather than the edit, so an emptied edit, which the handler
  // ignores, does not overwrite the stored folder. Without a list that value is left untouched.
  if (TDCWAVisualPluginList* list = FHost ? FHost->VisualPlugins() : nullptr)
    SettingsStore->WriteString(QStringLiteral("WinampVisPlugInPath"), MakeProgramRelativePath(list->Directory()));
}

void RegisterConfigWinVisForm() {
  RegisterConfigPage(26, [](QWidget* owner, TConfigHost* host) { return new TConfigWinVisForm(owner, host); });
}
