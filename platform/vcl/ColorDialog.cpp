/*
 * Asks an installed handler for a colour first and opens Qt's dialog only when there is none.
 */
#include "platform/vcl/ColorDialog.h"
#include <QColorDialog>

namespace {
TColorDialogHandler& handlerSlot() {
  static TColorDialogHandler handler;
  return handler;
}
}  // namespace

void SetColorDialogHandler(TColorDialogHandler handler) { handlerSlot() = std::move(handler); }

bool ChooseColor(QWidget* owner, QColor& colour) {
  if (handlerSlot()) return handlerSlot()(colour);
  const QColor chosen = QColorDialog::getColor(colour, owner);
  // Cancelling gives an invalid colour; the caller's stays.
  if (!chosen.isValid()) return false;
  colour = chosen;
  return true;
}
