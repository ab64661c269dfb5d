#pragma once
// The essential-files window: the libraries the player loads when it runs, each with what it
// serves and whether this system has it, so a user can see why a format does not play.
#include <vector>
#include "platform/vcl/ModalDialog.h"

class QTreeWidget;
class QPushButton;

struct TEssentialFile {
  QString File;     // a soname, or a file of the program folder when it starts with "./"
  QString UsedFor;
  bool Found = false;
  QString Location;  // where it was found
};

// Looks every essential file up.
std::vector<TEssentialFile> FindEssentialFiles();

class TEssFileMagForm : public TModalDialog<TEssFileMagForm> {
 public:
  explicit TEssFileMagForm(QWidget* owner);
  void Refresh();
  QTreeWidget* FileList;
  QPushButton* RefreshButton;
  QPushButton* CloseButton;
};
