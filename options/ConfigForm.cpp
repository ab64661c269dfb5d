/*
 * Builds the options window and shows one settings page at a time beside the tree. A node change
 * reaches TreeView4Change, which replaces BaseConfig; the set selector and the resets take the
 * page down first, then switch or delete the stored area and load the options again. The shared
 * OptionAreaKey and SelectedOptionSet name the active area and have to change together. Order
 * matters: a page is saved before the active area changes, and is gone before its area is deleted.
 */
#include "options/ConfigForm.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/files/DataFolder.h"
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/OptionPage.h"
#include "options/SettingsBackup.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/WinTypes.h"

TConfigForm* ConfigFormInstance = nullptr;

namespace {

constexpr int kPageIdRole = Qt::UserRole + 1;
constexpr int kReplacedTag = -1000;

// Branches with these page ids are opened at each show, and the collapse handler opens them again
// at once.
bool KeepsExpanded(int pageId) { return pageId == 8 || pageId == 9 || pageId == 11; }

}  // namespace

TConfigForm::TConfigForm(QWidget* owner, TConfigHost* host) : QWidget(owner, Qt::Tool), FHost(host) {
  ConfigFormInstance = this;
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("ConfigForm"));
  setWindowTitle(QStringLiteral("환경 설정"));
  resize(670, 517);
  auto* layout = new QVBoxLayout(this);
  // A narrow edge leaves the page what the window's fixed height allows.
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setMaxVisibleItems(20);
  TreeView4 = new QTreeWidget(this);
  TreeView4->setObjectName(QStringLiteral("TreeView4"));
  TreeView4->setHeaderHidden(true);
  TreeView4->setIndentation(20);
  // A node's name is shown whole: the column takes its longest name and the tree scrolls to it.
  TreeView4->header()->setStretchLastSection(false);
  TreeView4->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  left->addWidget(TntComboBox1);
  left->addWidget(TreeView4, 1);
  body->addLayout(left, 1);
  ParentPanel = new QWidget(this);
  ParentPanel->setObjectName(QStringLiteral("ParentPanel"));
  ParentPanel->setMinimumSize(434, 465);
  body->addWidget(ParentPanel, 2);
  layout->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  TntButton1 = button("TntButton1", u"현재 환경 초기화(&R)");
  Button2 = button("Button2", u"전체 환경 초기화(&I)");
  TntButton36 = button("TntButton36", u"설정 백업(&S)");
  buttons->addStretch(1);
  Button1 = button("Button1", u"닫기(&C)");
  layout->addLayout(buttons);
  SaveDialog1.Filter = QStringLiteral("Registry File(*.reg)|*.reg");

  // The tree, by depth.
  std::vector<QTreeWidgetItem*> parents;
  for (const TConfigNode& n : ConfigTree()) {
    // Cuts the stack to the ancestors of this node. With depths 0, 1, 1 the third node finds two
    // entries, keeps one and so hangs under the first. A depth may exceed the previous one by at
    // most 1; a larger jump would pad the stack with null parents and leave the node outside the
    // tree.
    parents.resize(std::size_t(n.depth));
    auto* item = parents.empty() ? new QTreeWidgetItem(TreeView4) : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromUtf16(n.caption));
    item->setData(0, kPageIdRole, n.pageId);
    // The position in this list, nested nodes included, is what gets stored as __ConfigTabIndex,
    // so reordering ConfigTree changes which node a stored index opens.
    FNodes.push_back(item);
    parents.push_back(item);
  }
  if (FHost) FHost->TranslateForm(this);
  if (FHost && FHost->StayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, true);

  connect(TreeView4, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    // A chosen node opens its branch.
    if (node) node->setExpanded(true);
    TreeView4Change(true, node);
  });
  connect(TreeView4, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
    if (KeepsExpanded(PageIdOf(node))) node->setExpanded(true);
  });
  // The activated signal comes from a user's choice only, so setting the index in code does not
  // switch the option set.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int index) { SelectSet(index); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { ResetCurrentConfig(); });
  connect(Button2, &QPushButton::clicked, this, [this] { ResetAllConfig(); });
  connect(TntButton36, &QPushButton::clicked, this, [this] { BackupConfig(); });
  connect(Button1, &QPushButton::clicked, this, [this] { close(); });
}

TConfigForm::~TConfigForm() {
  // Deletion comes some time after the close, and a newer window may already have registered
  // itself; only the own entry is cleared.
  if (ConfigFormInstance == this) ConfigFormInstance = nullptr;
}

int TConfigForm::PageIdOf(const QTreeWidgetItem* node) { return node ? node->data(0, kPageIdRole).toInt() : -1; }

QTreeWidgetItem* TConfigForm::NodeAt(int index) const {
  return index >= 0 && index < int(FNodes.size()) ? FNodes[std::size_t(index)] : nullptr;
}

int TConfigForm::NodeIndex(const QTreeWidgetItem* node) const {
  const auto it = std::find(FNodes.begin(), FNodes.end(), node);
  return it == FNodes.end() ? -1 : int(it - FNodes.begin());
}

void TConfigForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  int left = x(), top = y(), index = 0;
  {
    TStoreKeyBlock key(OptionAreaPath(), true);
    if (key.Open()) {
      left = ReadOptionInteger(QStringLiteral("__ConfigureLeft"), (desktop.width() - width()) / 2);
      top = ReadOptionInteger(QStringLiteral("__ConfigureTop"), (desktop.height() - height()) / 2);
      index = ReadOptionInteger(QStringLiteral("__ConfigTabIndex"), 0);
    }
  }
  // Always reachable on the desktop.
  left = std::max(left, desktop.left());
  top = std::max(top, desktop.top());
  if (left + 60 > desktop.width()) left = desktop.width() - 60;
  if (top + 60 > desktop.height()) top = desktop.height() - 60;
  // The place is the client area's, so that reopening does not creep by the frame.
  setGeometry(QRect(QPoint(left, top), size()));
  for (QTreeWidgetItem* node : FNodes)
    if (KeepsExpanded(PageIdOf(node))) node->setExpanded(true);
  FitTreeToNames();
  ConfigListFill();
  if (FHost) FHost->MenuRebuildPending();
  // A stored index that names no node opens the first.
  QTreeWidgetItem* node = NodeAt(index) ? NodeAt(index) : NodeAt(0);
  // Setting a different current item emits the change signal, which creates the page. With the
  // same item no signal comes, so the page is asked for directly.
  if (TreeView4->currentItem() != node) TreeView4->setCurrentItem(node);
  else TreeView4Change(true, node);
  TreeView4Change(false, node);
}

void TConfigForm::FitTreeToNames() {
  // The tree is as wide as its longest name in the language in use, every branch open, up to a
  // limit past which it scrolls.
  const QFontMetrics fm(TreeView4->font());
  int widest = 0;
  for (QTreeWidgetItem* node : FNodes) {
    int depth = 0;
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++depth;
    // A top-level name needs one indentation step for its branch mark. At depth 2 with an
    // indentation of 20, a 100 pixel name takes 3 * 20 + 100 + 8 = 168.
    widest = std::max(widest, (depth + 1) * TreeView4->indentation() + fm.horizontalAdvance(node->text(0)) + 8);
  }
  // Room for both frame edges and a vertical scroll bar, so that names still fit when the bar
  // appears.
  const int chrome = 2 * TreeView4->frameWidth() + TreeView4->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  TreeView4->setMinimumWidth(std::min(widest + chrome, 320));
}

void TConfigForm::TreeView4Change(bool fromUser, QTreeWidgetItem* node) {
  if (!node) return;
  const int pageId = PageIdOf(node);
  // Choosing the page already on show does nothing, which keeps its unsaved edits.
  // BeforeResetConfig changes Tag to get past this test.
  if (BaseConfig && BaseConfig->Tag == pageId) return;
  TBaseConfigForm* old = BaseConfig;
  BaseConfig = nullptr;
  // Without fromUser no new page is made, so the call only takes the old one down. BaseConfig is
  // null while the new page is being created.
  if (fromUser) BaseConfig = CreateConfigPage(pageId, ParentPanel, FHost);
  if (old) {
    // A failed save must not stop the switch: LastProcess and the removal of the old page still
    // follow.
    try {
      old->SaveOption();
    } catch (...) {
    }
    old->LastProcess();
  }
  if (BaseConfig) {
    BaseConfig->setParent(ParentPanel);
    BaseConfig->setGeometry(0, 0, ParentPanel->width(), ParentPanel->height());
    // A page that left its first tab untitled takes the node's name; a title of its own stays.
    if (BaseConfig->MainPageControl->tabText(0).isEmpty()) BaseConfig->MainPageControl->setTabText(0, node->text(0));
    BaseConfig->Tag = pageId;
    BaseConfig->show();
    BaseConfig->setGeometry(0, 0, ParentPanel->width(), ParentPanel->height());
  }
  if (old) {
    old->hide();
    // Deferred, so that a handler of the old page still on the call stack can finish before the
    // object goes.
    old->deleteLater();
  }
  TreeView4->viewport()->update();
}

void TConfigForm::BeforeResetConfig() {
  if (BaseConfig) {
    // The tag no longer matches the current node, so the next call saves and removes the page
    // instead of returning early.
    BaseConfig->Tag = kReplacedTag;
    if (QTreeWidgetItem* node = TreeView4->currentItem()) TreeView4Change(false, node);
  }
}

void TConfigForm::AfterResetConfig() {
  if (QTreeWidgetItem* node = TreeView4->currentItem()) TreeView4Change(true, node);
}

void TConfigForm::ConfigListFill() {
  std::vector<TOptionSetEntry> sets;
  // When the list cannot be read, the selector keeps its present entries.
  if (!ReadOptionSetList(sets, true)) return;
  const QSignalBlocker quiet(TntComboBox1);
  // An empty name and "_*_" both stand for the default area, which is entry 0; SelectSet relies on
  // that position.
  const QString remembered = SelectedOptionSet.isEmpty() || SelectedOptionSet == QStringLiteral("_*_")
                                 ? QString(ConfigDefaultName)
                                 : SelectedOptionSet;
  TntComboBox1->clear();
  TntComboBox1->addItem(ConfigDefaultName);
  for (const TOptionSetEntry& set : sets) TntComboBox1->addItem(set.name);
  // A remembered set that is no longer listed falls back to entry 0.
  const int at = TntComboBox1->findText(remembered);
  TntComboBox1->setCurrentIndex(at >= 0 ? at : 0);
}

void TConfigForm::SelectSet(int index) {
  if (!isVisible() || index < 0) return;
  if (BaseConfig) BaseConfig->SaveOption();
  // The page and the player state must be written while OptionAreaKey still names the old set;
  // after the switch they would land in the new one.
  BeforeResetConfig();
  {
    TStoreKeyBlock area(OptionAreaPath(), true);
    if (area.Open()) SavePlayerState();
  }
  if (index == 0) {
    OptionAreaKey = QStringLiteral("OptionArea");
    SelectedOptionSet = QStringLiteral("_*_");
  } else {
    // Choosing a set called Night gives the key OptionList\Night.
    OptionAreaKey = QStringLiteral("OptionList\\") + TntComboBox1->itemText(index);
    SelectedOptionSet = TntComboBox1->itemText(index);
  }
  // Loaded before AfterResetConfig, so that the new page is created with the chosen set's options
  // in force.
  LoadAllOptions();
  AfterResetConfig();
}

// Closes the page on show; with save its values are written first.
void TConfigForm::TakePageDown(bool save) {
  if (!BaseConfig) return;
  // The member is cleared before the save, so a nested call finds no page and cannot take this one
  // down twice.
  TBaseConfigForm* page = std::exchange(BaseConfig, nullptr);
  if (save) {
    try {
      page->SaveOption();
    } catch (...) {
    }
    page->LastProcess();
  }
  page->hide();
  page->deleteLater();
}

namespace {
// The fresh area after a reset: the background picture and the storage mode.
void WriteFreshArea(TConfigHost* host) {
  TStoreKeyBlock area(OptionAreaPath(), true);
  if (!area.Open()) return;
  QString background = host ? host->BackgroundImageName() : QString();
  // Without a picture name the stock file is used, and the host is told as well, since
  // ReloadAfterReset asks the host for the name.
  if (background.isEmpty()) {
    background = GetAlbumArtMoviePath() + QStringLiteral("zuv_album_art.swf");
    if (host) host->SetBackgroundImageName(background);
  }
  SettingsStore->WriteString(QStringLiteral("LogoImageName"), background);
  SettingsStore->WriteBool(QStringLiteral("ConfigUseIni"), UseIniSettings);
}

void ReloadAfterReset(TConfigHost* host) {
  LoadAllOptions();
  if (host && QFileInfo::exists(host->BackgroundImageName())) host->LoadCustomBackground(host->BackgroundImageName());
}
}  // namespace

void TConfigForm::ResetCurrentConfig() {
  ResetConfig([] {
    // The default area lies directly under the identity key, a named set under its OptionList
    // branch. Either is deleted only if it exists.
    if (OptionAreaKey == QStringLiteral("OptionArea")) {
      TStoreKeyBlock identity(IdentityKeyPath(), false);
      if (identity.Open() && SettingsStore->KeyExists(OptionAreaPath())) SettingsStore->DeleteKey(OptionAreaPath());
    } else {
      TStoreKeyBlock list(IdentityKeyPath() + QStringLiteral("\\OptionList"), false);
      const QString set = OptionSetKeyPath(SelectedOptionSet);
      if (list.Open() && SettingsStore->KeyExists(set)) SettingsStore->DeleteKey(set);
    }
  });
}

// The identity key also holds the OptionList branch, so every named set goes along with the
// default area.
void TConfigForm::ResetAllConfig() {
  ResetConfig([] {
    TStoreKeyBlock root(SettingsRegistryKey, false);
    if (root.Open() && SettingsStore->KeyExists(IdentityKeyPath())) SettingsStore->DeleteKey(IdentityKeyPath());
  });
}

// Asked first; the page goes unsaved, the settings named go, the fresh area gets its two values,
// the window closes and the options are read again.
void TConfigForm::ResetConfig(const std::function<void()>& deleteSettings) {
  if (ShowMessageBox(CfgQueryInitConfigMsg, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
  // With the page already gone, the close below finds nothing to save and cannot write the old
  // values back into the fresh area.
  TakePageDown(false);
  deleteSettings();
  // Copied because the window deletes itself once closed; the last step then needs no member.
  TConfigHost* host = FHost;
  WriteFreshArea(host);
  // Closing stores the window's place and node in the area just written, so these outlive the
  // reset.
  close();
  ReloadAfterReset(host);
}

void TConfigForm::BackupConfig() {
  // Saved first, so that the export contains the values now on the page.
  if (BaseConfig) BaseConfig->SaveOption();
  if (!SaveDialog1.Execute(this)) return;
  QString file = SaveDialog1.FileName;
  // The test ignores case: A.REG stays, while backup becomes backup.reg and a.txt becomes
  // a.txt.reg.
  if (QFileInfo(file).suffix().compare(QStringLiteral("reg"), Qt::CaseInsensitive) != 0 || !file.contains(u'.'))
    file += QStringLiteral(".reg");
  QString path = SettingsRegistryKey;
  if (path.startsWith(u'\\')) path.remove(0, 1);
  if (path.endsWith(u'\\')) path.chop(1);
  ExportRegistryBranch(file, HKEY_CURRENT_USER, path);
}

void TConfigForm::StoreWindowState() {
  if (SettingsStore) SettingsStore->CloseKey();
  TStoreKeyBlock area(OptionAreaPath(), true);
  if (!area.Open()) return;
  // The client area's position is stored because showEvent restores it with setGeometry.
  SettingsStore->WriteInteger(QStringLiteral("__ConfigureLeft"), geometry().x());
  SettingsStore->WriteInteger(QStringLiteral("__ConfigureTop"), geometry().y());
  // With no current node the index stored earlier stays.
  if (QTreeWidgetItem* node = TreeView4->currentItem()) SettingsStore->WriteInteger(QStringLiteral("__ConfigTabIndex"), NodeIndex(node));
}

void TConfigForm::closeEvent(QCloseEvent* event) {
  // A repeated close is only accepted; storing and saving happen once.
  if (FClosing) {
    event->accept();
    return;
  }
  FClosing = true;
  StoreWindowState();
  TakePageDown(true);
  // Cleared now, since the object lives on until its deferred deletion and must not be found as
  // the open window.
  ConfigFormInstance = nullptr;
  TrimWorkingSet();
  // The initial 0, like any value below 50, leaves the program's scale unchanged.
  if (FFormScaleVal >= 50) FormScaleValue = FFormScaleVal;
  if (FHost) FHost->MenuRebuildPending();
  event->accept();
}
