/*
 * Shows the DSP plug-in files of a folder as a two-level tree, files above their modules, and
 * passes each click on to the host's plug-in list for sound or pictures. SearchPlugInFile creates
 * the file nodes; NodePressed loads a file and adds its module nodes; IconPressed switches modules
 * and then recomputes the file's icon. The state shown lives in the nodes' data roles, which later
 * clicks read back, so role and icon must change together through SetImage. Loading and switching
 * take effect in the host immediately, before anything is saved.
 */
#include "options/pages/DSPPlugInPage.h"
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "audio/dspplugins/DSPPlugIns.h"
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/pages/PageControls.h"
#include "platform/win32/Program.h"

namespace {

// The index role means two things: on a file node the file's index in the list, or -1 while not
// loaded, and on a module node the module's number within its file. The file role holds the full
// path and is set on file nodes only.
constexpr int kIndexRole = Qt::UserRole, kImageRole = Qt::UserRole + 1, kFileRole = Qt::UserRole + 2;

// The four icons: all on, module on, some on, off.
QIcon StateIcon(int image) {
  static const QColor colours[4] = {QColor(0, 160, 0), QColor(0, 160, 0), QColor(220, 160, 0), QColor(150, 150, 150)};
  QPixmap p(12, 12);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setBrush(colours[std::clamp(image, 0, 3)]);
  g.setPen(Qt::black);
  // Images 0 and 1 share their green, so the shape tells them apart: a square for a file, a circle
  // for a module.
  if (image == 1 || image == 3) g.drawEllipse(1, 1, 10, 10);
  else g.drawRect(1, 1, 10, 10);
  return QIcon(p);
}

}  // namespace

TDSPPlugInPage::TDSPPlugInPage(QWidget* owner, TConfigHost* host, const QString& formName, bool audio, const char* tree,
                               const char* folderEdit, const char* freeButton)
    : TBaseConfigForm(owner, host, formName), FRows(this), FAudio(audio) {
  QWidget* t = MainTabSheet;
  FLayout = new QVBoxLayout(t);
  auto* form = new QFormLayout;
  FLayout->addLayout(form);
  FolderEdit = PageDirectoryEdit(t, form, folderEdit, u"경로:");
  Tree = new QTreeWidget(t);
  Tree->setObjectName(QString::fromLatin1(tree));
  Tree->setHeaderHidden(true);
  FLayout->addWidget(Tree, 1);
  FreeButton = PageButton(t, freeButton, u"플러그인 모두 해제");
  FLayout->addWidget(FreeButton, 0, Qt::AlignLeft);
  connect(Tree, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* node, int) {
    // A press on the icon toggles; elsewhere it loads a file node.
    const QRect r = Tree->visualItemRect(node);
    // The signal carries no position, so the cursor is mapped into the tree's viewport. With an
    // icon 16 pixels wide, the first 20 pixels of the row count as the icon.
    const QPoint at = Tree->viewport()->mapFromGlobal(QCursor::pos());
    if (at.x() - r.left() < Tree->iconSize().width() + 4 && r.contains(at)) IconPressed(node);
    else NodePressed(node);
  });
  connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node, int) { NodeDoubleClicked(node); });
  connect(FreeButton, &QPushButton::clicked, this, [this] { FreeAllClick(); });
  // Typed or browsed folders list at once; a folder set by the page's filling waits.
  connect(FolderEdit, &QLineEdit::textChanged, this, [this] {
    if (!FIsLoading && !FFilling) SearchPlugInFile();
  });
}

// Null without a host; callers check for that before using the list.
TDSPPlugInList* TDSPPlugInPage::List() const { return FHost ? FHost->DSPPlugIns(FAudio) : nullptr; }

int TDSPPlugInPage::ImageOf(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }

void TDSPPlugInPage::SetImage(QTreeWidgetItem* node, int image) {
  node->setData(0, kImageRole, image);
  node->setIcon(0, StateIcon(image));
}

// With three modules, none on gives 3, one or two on give 2, and all three give 0. None is tested
// first, so a file without modules shows 3 and not "all on".
void TDSPPlugInPage::TestParent(QTreeWidgetItem* file) {
  int on = 0;
  for (int i = 0; i < file->childCount(); ++i) on += ImageOf(file->child(i)) == 1;
  SetImage(file, on == 0 ? 3 : on == file->childCount() ? 0 : 2);
}

// Rebuilds the tree from the folder in the edit. File nodes start blue, childless and with index
// -1, which is the state NodePressed expects.
void TDSPPlugInPage::SearchPlugInFile() {
  TDSPPlugInList* list = List();
  Tree->clear();
  if (!list) return;
  for (const QString& path : list->PlugInFilesIn(ExpandProgramPath(FolderEdit->text()))) {
    auto* node = new QTreeWidgetItem(Tree, {QFileInfo(path).fileName()});
    node->setData(0, kFileRole, path);
    node->setData(0, kIndexRole, -1);
    node->setForeground(0, Qt::blue);
    SetImage(node, 3);
    // A file the host has loaded shows its modules again.
    if (list->IndexOf(path) >= 0) NodePressed(node);
  }
}

void TDSPPlugInPage::NodePressed(QTreeWidgetItem* node) {
  TDSPPlugInList* list = List();
  // Only a file node without children goes on; one with children has its modules listed already,
  // and a second pass would add them twice.
  if (!list || !node || node->parent() || node->childCount() > 0) return;
  const QString path = node->data(0, kFileRole).toString();
  const int index = list->Add(path);
  node->setData(0, kIndexRole, index);
  // A file that fails to load stays blue and childless, so pressing it again makes another
  // attempt.
  if (index < 0) return;
  for (int m = 0; m < list->ModuleCount(index); ++m) {
    auto* child = new QTreeWidgetItem(node, {list->ModuleName(index, m)});
    child->setData(0, kIndexRole, m);
    SetImage(child, list->ModuleEnabled(index, m) ? 1 : 3);
  }
  node->setText(0, QStringLiteral(" ") + list->Description(index) + QStringLiteral("[") + QFileInfo(path).fileName() + u']');
  node->setForeground(0, Qt::red);
  // Needs the module nodes in place, since the file's icon is counted from their images.
  TestParent(node);
  node->setExpanded(true);
}

void TDSPPlugInPage::IconPressed(QTreeWidgetItem* node) {
  TDSPPlugInList* list = List();
  if (!list || !node) return;
  if (QTreeWidgetItem* file = node->parent()) {
    const bool on = ImageOf(node) == 3;
    list->Enable(file->data(0, kFileRole).toString(), node->data(0, kIndexRole).toInt(), on);
    // Asks the list again after switching on, so a module that did not become enabled is shown as
    // off.
    SetImage(node, on && list->ModuleEnabled(file->data(0, kIndexRole).toInt(), node->data(0, kIndexRole).toInt()) ? 1 : 3);
    TestParent(file);
    return;
  }
  // A file's icon works in one direction only: it switches modules off. With nothing on, or the
  // file not loaded, the press does nothing.
  if (ImageOf(node) == 3) return;
  SetImage(node, 3);
  for (int i = 0; i < node->childCount(); ++i) {
    list->Enable(node->data(0, kFileRole).toString(), node->child(i)->data(0, kIndexRole).toInt(), false);
    SetImage(node->child(i), 3);
  }
}

void TDSPPlugInPage::NodeDoubleClicked(QTreeWidgetItem* node) {
  TDSPPlugInList* list = List();
  // Only module nodes have a setup; the path comes from the parent and the module number from the
  // node itself.
  if (list && node && node->parent()) list->Setup(node->parent()->data(0, kFileRole).toString(), node->data(0, kIndexRole).toInt());
}

void TDSPPlugInPage::FreeAllClick() {
  if (TDSPPlugInList* list = List()) list->FreeAll();
  Tree->clear();
  // The old nodes held indexes from before the release, so the tree is built anew.
  SearchPlugInFile();
}

void TDSPPlugInPage::LoadOption() {
  const QString option = FAudio ? QStringLiteral("AudioPluginFolder") : QStringLiteral("VideoPluginFolder");
  // Keeps the edit's handler from scanning while the folder is filled in; one scan follows at the
  // end. Exceptions are swallowed below, so the flag is reset and the scan runs even if reading
  // fails.
  FFilling = true;
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) {
      FolderEdit->setText(ExpandProgramPath(ReadOptionString(option, GetProgramFolder() + QStringLiteral("PlugIns"))));
      FRows.Load();
    }
  } catch (...) {
  }
  FFilling = false;
  SearchPlugInFile();
}

void TDSPPlugInPage::SaveOption() {
  {
    // The inner block ends this key's scope before the list saves itself under its own subkey. If
    // the key can't be opened, the method returns and the list is not saved either.
    TStoreKeyBlock key(FDstRegKey, true);
    if (!key.Open()) return;
    SettingsStore->WriteString(FAudio ? QStringLiteral("AudioPluginFolder") : QStringLiteral("VideoPluginFolder"),
                               MakeProgramRelativePath(FolderEdit->text()));
    FRows.Save();
  }
  if (TDSPPlugInList* list = List())
    list->Save(FDstRegKey + (FAudio ? QStringLiteral("\\BaseAudioPlugInList") : QStringLiteral("\\BaseVideoPlugInList")));
}
