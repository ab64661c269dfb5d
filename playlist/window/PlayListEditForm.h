#pragma once
// The album dialog: the album's name and, when it is kept in a playlist file, that file.
#include <QString>
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPlayListEditForm : public TModalDialog<TPlayListEditForm> {
 public:
  explicit TPlayListEditForm(QWidget* owner);
  QLabel* Label1;
  QLineEdit *NameEdit, *FileEdit;
  QCheckBox* FileCheck;
  QPushButton *BrowseButton, *OKButton, *CancelButton;
  // The file edit had no file part when the dialog showed: the name then proposes the file.
  bool FProposeFile = false;

  void NameChanged();
  void FileCheckChanged();
  void FileEditExit();
  void BrowseClick();

 private:
  QString FFileBefore;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the dialog; true on OK, with the name (unless locked) and the file (empty when the album
// keeps its items as values; ".vpl" added when it has no extension).
bool ShowAlbumEditDialog(QWidget* owner, bool NameLocked, const QString& Caption, QString& Name, bool FileForced,
                         QString& File);
