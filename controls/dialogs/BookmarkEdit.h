#pragma once
// The bookmark editor: every file of the bookmark store with its bookmarks, their titles
// edited, bookmarks made at the playing position, deleted, or opened by a double click.
#include <QDialog>
#include <QPointer>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A bookmark's stored value: its whole seconds, then "*" and a title when it has one.
struct TBookmarkValue {
  QString seconds;
  QString title;
  bool titled = false;
  int Seconds() const { return seconds.trimmed().toInt(); }
};
TBookmarkValue SplitBookmarkValue(const QString& value);

class TBookmarkEditForm : public QDialog {
 public:
  explicit TBookmarkEditForm(QWidget* owner);
  // Refills the tree from the store.
  void Bookmark2Tree();
  // Selects a bookmark's node; false when the tree lacks it.
  bool SelectBookmark(const QString& section, const QString& key);
  void EditTitle();
  void CreateBookmark();
  void DeleteSelected();
  void OpenSelected();
  QTreeWidget* TreeView1;
  QPushButton *EditButton, *CreateButton, *DeleteButton, *CloseButton;

 protected:
  void closeEvent(class QCloseEvent* event) override;
};

extern QPointer<TBookmarkEditForm> BookmarkEditForm;
