/*
 * Edits the shortcut list in a tree whose rows are the only working copy: the text is the title,
 * and item data holds the path and the kind. The constructor fills the tree from the settings
 * store, and the buttons and drops change rows without touching the store. Closing goes through
 * done(), which replaces the stored list with the rows as they then stand.
 */
#include "playlist/window/DirectGoForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/Cursors.h"
#include "controls/dialogs/BrFolder.h"
#include "controls/dialogs/StrInput.h"

// Shared by every instance and empty until assigned; while it is empty the add-file button does
// nothing.
std::function<QStringList()> TDirectGoForm::SelectFiles;

namespace {

// Kept apart from the visible text, so editing a title leaves the path and the kind alone.
constexpr int PathRole = Qt::UserRole, ImageRole = Qt::UserRole + 1;

// Trailing separators go first, because QFileInfo gives an empty file name for "/home/music/";
// chopped, it yields "music". The loop stops at one character, so "/" survives and is returned
// whole.
QString lastPart(QString path) {
  while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) path.chop(1);
  return QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
}

}  // namespace

TDirectGoForm::TDirectGoForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("DirectGoForm"));
  setWindowTitle(QStringLiteral("바로가기 설정"));
  setMinimumWidth(200);
  resize(460, 360);
  setAcceptDrops(true);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto button = [this](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  Button1 = button("Button1", u"파일추가");
  Button2 = button("Button2", u"폴더추가");
  Button3 = button("Button3", u"삭제");
  Button4 = button("Button4", u"전체삭제");
  TntButton1 = button("TntButton1", u"위로");
  TntButton2 = button("TntButton2", u"아래로");
  TntButton3 = button("TntButton3", u"제목편집");
  Button5 = button("Button5", u"닫기");
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  auto* column = new QVBoxLayout;
  for (QPushButton* b : {Button1, Button2, Button3, Button4, TntButton1, TntButton2, TntButton3}) column->addWidget(b);
  column->addStretch();
  column->addWidget(Button5);
  auto* grid = new QGridLayout(this);
  grid->addWidget(TreeView1, 0, 0);
  grid->addLayout(column, 0, 1);
  grid->addWidget(StatusBar1, 1, 0, 1, 2);

  connect(Button1, &QPushButton::clicked, this, [this] {
    if (!SelectFiles) return;
    for (const QString& f : SelectFiles()) AddEntry(f, QFileInfo(f).fileName(), 1);
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    TBrowseFolderDialog dialog;
    dialog.Title = SelectFolderStr;
    if (dialog.Execute(this) && !dialog.Folder.isEmpty()) AddEntry(dialog.Folder, lastPart(dialog.Folder), 0);
  });
  // Deleting an item also takes it out of the tree, and with no current row this deletes null,
  // which does nothing.
  connect(Button3, &QPushButton::clicked, this, [this] { delete TreeView1->currentItem(); });
  connect(Button4, &QPushButton::clicked, this, [this] { TreeView1->clear(); });
  connect(Button5, &QPushButton::clicked, this, [this] { done(2); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { moveSelected(-1); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { moveSelected(1); });
  connect(TntButton3, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    QString title = item->text(0);
    if (StrInputQuery(this, ModifyTitleCaption, ModifyTitleName, title)) item->setText(0, title);
  });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Qt passes null when no row is current any more, as after the list is emptied.
    if (!item) return;
    const QString path = item->data(0, PathRole).toString();
    StatusBar1->setText(path.isEmpty() ? item->text(0) : path);
  });
  LoadList();
}

int TDirectGoForm::ImageOf(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return 0;
  if (info.isFile()) return 1;
  return path.contains(QLatin1String("://")) ? 3 : 2;
}

void TDirectGoForm::AddEntry(const QString& path, const QString& title, int image) {
  auto* item = new QTreeWidgetItem(TreeView1, {title});
  item->setData(0, PathRole, path);
  item->setData(0, ImageRole, image);
  static const QStyle::StandardPixmap icons[4] = {QStyle::SP_DirIcon, QStyle::SP_FileIcon, QStyle::SP_MessageBoxWarning,
                                                  QStyle::SP_DriveNetIcon};
  // The clamp protects only the icon lookup; the unclamped number stays in ImageRole.
  item->setIcon(0, style()->standardIcon(icons[std::clamp(image, 0, 3)]));
}

void TDirectGoForm::AddPath(const QString& path) {
  if (QFileInfo(path).isDir()) AddEntry(path, lastPart(path), 0);
  else AddEntry(path, QFileInfo(path).fileName(), 1);
}

int TDirectGoForm::Count() const { return TreeView1->topLevelItemCount(); }
QString TDirectGoForm::PathOf(int row) const { return TreeView1->topLevelItem(row)->data(0, PathRole).toString(); }
QString TDirectGoForm::TitleOf(int row) const { return TreeView1->topLevelItem(row)->text(0); }
int TDirectGoForm::ImageAt(int row) const { return TreeView1->topLevelItem(row)->data(0, ImageRole).toInt(); }

// Each stored value has the path as its name and the title as its data. The kind is not stored but
// worked out again from the path. Clearing first keeps a repeated call from doubling the rows.
void TDirectGoForm::LoadList() {
  TreeView1->clear();
  TStoreKeyBlock key(OpenListKeyPath(), false);
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  for (const QString& path : names) {
    QString title;
    // A value that is not a string, cannot be read or is empty still gets a row, titled with its
    // path.
    if (SettingsStore->GetDataType(path) != rdString || !SettingsStore->TryReadString(path, title) || title.isEmpty()) title = path;
    AddEntry(path, title, ImageOf(path));
  }
}

void TDirectGoForm::SaveList() {
  TStoreKeyBlock key(OpenListKeyPath(), true);
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  // The old values go first: otherwise removed shortcuts would come back at the next load, and the
  // rows' new order would not decide the order of writing.
  for (const QString& n : names) SettingsStore->DeleteValue(n);
  for (int i = 0; i < Count(); ++i) SettingsStore->WriteString(PathOf(i), TitleOf(i));
}

void TDirectGoForm::moveSelected(int by) {
  const int row = TreeView1->indexOfTopLevelItem(TreeView1->currentItem());
  const int target = row + by;
  // The row needs its own test: with no current item it is -1, and moving down would give target
  // 0, which passes the other two checks.
  if (row < 0 || target < 0 || target >= Count()) return;
  QTreeWidgetItem* item = TreeView1->takeTopLevelItem(row);
  // The target needs no correction after the removal: in A, B, C, moving B down takes out row 1,
  // leaving A, C, and inserting at 2 gives A, C, B.
  TreeView1->insertTopLevelItem(target, item);
  // Taking the item out made another row current; selecting it again lets repeated clicks keep
  // moving the same entry.
  TreeView1->setCurrentItem(item);
}

void TDirectGoForm::done(int result) {
  SaveList();
  TModalDialog::done(result);
}

void TDirectGoForm::dragEnterEvent(QDragEnterEvent* e) {
  // Qt delivers the drop only if the drag was accepted here, so dropEvent can count on URLs being
  // present.
  if (!e->mimeData()->hasUrls()) return;
  e->acceptProposedAction();
  if (auto cursor = ScreenCursor(crDragCopy)) setCursor(*cursor);
}

void TDirectGoForm::dropEvent(QDropEvent* e) {
  // Local URLs become plain file paths, which the disk checks in AddPath need; others keep their
  // full address text.
  for (const QUrl& url : e->mimeData()->urls()) AddPath(url.isLocalFile() ? url.toLocalFile() : url.toString());
  e->acceptProposedAction();
  unsetCursor();
}
