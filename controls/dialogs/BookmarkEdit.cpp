/*
 * Presents the bookmark store as a two-level tree, a node for each section and a child for each of
 * its keys, and changes the store through it. Nodes keep their section and key in data roles, and
 * the operations look the bookmark up by those, not by the displayed text. The store is reached
 * through ToolDialogHost, and without it the operations do nothing. Bookmark2Tree rebuilds the
 * tree from scratch, so a node pointer taken before it is dead afterwards.
 */
#include "controls/dialogs/BookmarkEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <malloc.h>
#include <algorithm>
#include "controls/dialogs/StrInput.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/vcl/IniFiles.h"

// The form deletes itself on closing, and the guarded pointer then turns null by itself.
QPointer<TBookmarkEditForm> BookmarkEditForm;

TBookmarkValue SplitBookmarkValue(const QString& value) {
  // The first star separates the parts, so a title may contain more of them: "125*Part*2" gives
  // 125 and "Part*2". "125" has no title, while "125*" counts as titled with an empty one.
  const int star = value.indexOf(u'*');
  if (star < 0) return {value, QString(), false};
  return {value.left(star), value.mid(star + 1), true};
}

namespace {

constexpr int kSectionRole = Qt::UserRole, kKeyRole = Qt::UserRole + 1;

// Asked for anew on each use, not kept, and null when there is no host.
TCustomIniFile* store() { return ToolDialogHost ? ToolDialogHost->BookmarkIni() : nullptr; }

QString nodeText(const QString& key, const QString& value) {
  const TBookmarkValue v = SplitBookmarkValue(value);
  return v.titled ? key + QStringLiteral("  ") + v.title : key;
}

// File nodes have no parent and bookmarks do. A null item is accepted and counts as no child.
bool isChild(const QTreeWidgetItem* item) { return item && item->parent(); }

}  // namespace

TBookmarkEditForm::TBookmarkEditForm(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("BookmarkEditForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("책갈피 편집"));
  resize(431, 396);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  // The user cannot fold a file; Bookmark2Tree expands the tree after each refill.
  TreeView1->setItemsExpandable(false);
  TreeView1->setRootIsDecorated(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog otherwise react to Enter, which here has to reach the tree to open the
    // selected bookmark.
    b->setAutoDefault(false);
    return b;
  };
  EditButton = button("EditButton", QStringLiteral("제목 수정(&E)..."));
  CreateButton = button("CreateButton", QStringLiteral("책갈피 작성(&P)..."));
  DeleteButton = button("DeleteButton", QStringLiteral("삭제(&D)"));
  CloseButton = button("CloseButton", QStringLiteral("닫기(&C)"));
  connect(EditButton, &QPushButton::clicked, this, &TBookmarkEditForm::EditTitle);
  connect(CreateButton, &QPushButton::clicked, this, &TBookmarkEditForm::CreateBookmark);
  connect(DeleteButton, &QPushButton::clicked, this, &TBookmarkEditForm::DeleteSelected);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  // A double click activates the item too: one handler, or the bookmark opens twice.
  connect(TreeView1, &QTreeWidget::itemActivated, this, [this] { OpenSelected(); });
  // The tree fills the window above the button row; the row is as wide as its captions need in
  // the language in use.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(TreeView1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  for (QPushButton* b : {EditButton, CreateButton, DeleteButton}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  // The layout's own minimum keeps the row whole; the tree has a least width of its own.
  TreeView1->setMinimumSize(324, 150);
  ApplyToolLanguage(this);
  // Each button at least its old width and never less than its caption needs: in a layout an
  // explicit least width overrides the caption's.
  for (QPushButton* b : {EditButton, CreateButton, DeleteButton}) b->setMinimumWidth(std::max(100, b->sizeHint().width()));
  CloseButton->setMinimumWidth(std::max(75, CloseButton->sizeHint().width()));
  Bookmark2Tree();
}

void TBookmarkEditForm::Bookmark2Tree() {
  TCustomIniFile* ini = store();
  if (!ini) return;
  // Cleared only after the store is known to exist, so the nodes stay when there is none. The old
  // items are deleted here.
  TreeView1->clear();
  QStringList sections;
  ini->ReadSections(sections);
  const QString playing = ToolDialogHost ? ToolDialogHost->CurrentMediaFile() : QString();
  QTreeWidgetItem* current = nullptr;
  for (const QString& section : sections) {
    const QString file = NameOfIniEntry(section);
    // The later of the two separators counts, so both path styles shorten: "C:\Films\a.avi" and
    // "/films/a.avi" give "a.avi". With neither present the result is -1 and the whole name is
    // shown.
    const int cut = std::max(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/'));
    auto* top = new QTreeWidgetItem(TreeView1, {cut >= 0 ? file.mid(cut + 1) : file});
    // The section name is kept exactly as stored, because later reads and deletions need it in
    // that form and not as the shortened file name.
    top->setData(0, kSectionRole, section);
    QStringList keys;
    ini->ReadSection(section, keys);
    for (const QString& key : keys) {
      auto* child = new QTreeWidgetItem(top, {nodeText(key, ini->ReadString(section, key, QString()))});
      child->setData(0, kSectionRole, section);
      child->setData(0, kKeyRole, key);
    }
    // The first section whose file is the one playing is selected; the comparison is exact,
    // including case.
    if (!current && !playing.isEmpty() && file == playing) current = top;
  }
  TreeView1->expandAll();
  if (current) {
    TreeView1->setCurrentItem(current);
    TreeView1->scrollToItem(current);
  }
}

bool TBookmarkEditForm::SelectBookmark(const QString& section, const QString& key) {
  // Searches the nodes as they are and does not read the store, so a bookmark just added is found
  // only after a refill.
  for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = TreeView1->topLevelItem(i);
    if (top->data(0, kSectionRole).toString() != section) continue;
    for (int k = 0; k < top->childCount(); ++k)
      if (top->child(k)->data(0, kKeyRole).toString() == key) {
        TreeView1->setCurrentItem(top->child(k));
        TreeView1->scrollToItem(top->child(k));
        return true;
      }
  }
  return false;
}

void TBookmarkEditForm::EditTitle() {
  TCustomIniFile* ini = store();
  QTreeWidgetItem* item = TreeView1->currentItem();
  if (!ini || !isChild(item)) return;
  const QString section = item->data(0, kSectionRole).toString(), key = item->data(0, kKeyRole).toString();
  // Read from the store, because the node's text joins key and title and lacks the seconds.
  const TBookmarkValue value = SplitBookmarkValue(ini->ReadString(section, key, QString()));
  QString title = value.title;
  // Cancelling leaves both store and node as they were.
  if (!StrInputQuery(this, QStringLiteral("북마크의 제목을 입력 하세요"), QStringLiteral("제목:"), title)) return;
  // The seconds go back as the text they were read as. The star is written even for an empty
  // title, and a star typed into the title survives, since splitting stops at the first.
  ini->WriteString(section, key, value.seconds + u'*' + title);
  item->setText(0, key + QStringLiteral("  ") + title);
}

void TBookmarkEditForm::CreateBookmark() {
  if (!store() || !ToolDialogHost) return;
  ToolDialogHost->AddBookmark();  // refreshes this tree and selects the new bookmark
  QTreeWidgetItem* made = TreeView1->currentItem();
  // A title is asked for only when a bookmark is selected, not when the current node is a file or
  // there is none.
  if (isChild(made)) EditTitle();
}

void TBookmarkEditForm::DeleteSelected() {
  TCustomIniFile* ini = store();
  QTreeWidgetItem* item = TreeView1->currentItem();
  if (!ini || !item) return;
  if (ToolDialogHost) ToolDialogHost->BookmarkChanged();
  const QString section = item->data(0, kSectionRole).toString();
  // A bookmark loses its one key, while a file node takes its whole section and so all its
  // bookmarks with it.
  if (isChild(item)) ini->DeleteKey(section, item->data(0, kKeyRole).toString());
  else ini->EraseSection(section);
  // The refill deletes the nodes, so item must not be used after this.
  Bookmark2Tree();
}

void TBookmarkEditForm::OpenSelected() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  TCustomIniFile* ini = store();
  // File nodes can be activated too; they have no position to open and are ignored.
  if (!ini || !isChild(item) || !ToolDialogHost) return;
  ToolDialogHost->BookmarkChanged();
  const QString section = item->data(0, kSectionRole).toString();
  const TBookmarkValue value = SplitBookmarkValue(ini->ReadString(section, item->data(0, kKeyRole).toString(), QString()));
  // Text that is not a number converts to 0, which asks for the start of the file.
  ToolDialogHost->OpenBookmarkFile(NameOfIniEntry(section), value.Seconds());
}

void TBookmarkEditForm::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  malloc_trim(0);  // the working set given back, as on closing every tool window of this size
}
