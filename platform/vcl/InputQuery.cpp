/*
 * Gets one line of text from the installed handler if there is one, and otherwise from Qt's modal
 * input dialog.
 */
#include "platform/vcl/InputQuery.h"
#include <QInputDialog>

namespace {
TInputQueryHandler& handlerSlot() {
  static TInputQueryHandler handler;
  return handler;
}
}  // namespace

void SetInputQueryHandler(TInputQueryHandler handler) { handlerSlot() = std::move(handler); }

bool StrInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value) {
  if (handlerSlot()) return handlerSlot()(caption, prompt, value);
  bool ok = false;
  const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
  // After a cancel the caller's value keeps its old text.
  if (ok) value = text;
  return ok;
}
