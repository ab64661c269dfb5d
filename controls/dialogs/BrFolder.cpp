/*
 * Asks for a folder with Qt's own dialog, unless a handler is set, which then decides the result
 * and fills in Folder itself.
 */
#include "controls/dialogs/BrFolder.h"
#include <QFileDialog>

namespace {
TBrowseFolderDialog::THandler& handlerSlot() {
  static TBrowseFolderDialog::THandler handler;
  return handler;
}
}  // namespace

void TBrowseFolderDialog::SetHandler(THandler handler) { handlerSlot() = std::move(handler); }

bool TBrowseFolderDialog::Execute(QWidget* parent) {
  if (handlerSlot()) return handlerSlot()(*this);
  const QString chosen = QFileDialog::getExistingDirectory(parent, Title, Folder);
  // Cancelling returns an empty path; Folder keeps its starting value.
  if (chosen.isEmpty()) return false;
  Folder = chosen;
  return true;
}
