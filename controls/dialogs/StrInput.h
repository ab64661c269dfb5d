#pragma once
// The one-line input dialog: a caption, a prompt and a text the user edits. Tests answer it
// through a handler instead of the user.
#include <QString>
#include <functional>
#include "platform/vcl/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TStrInputForm : public TModalDialog<TStrInputForm> {
 public:
  explicit TStrInputForm(QWidget* owner);
  QLabel* TntLabel1;
  QLineEdit* TntEdit1;
  QPushButton *Button1, *Button2;
};

// True when the user confirmed; value holds the edited text then.
bool StrInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value);
bool StrInputQuery(const QString& caption, const QString& prompt, QString& value);

// The handler gets the caption, the prompt and the text and answers as the user would.
using TInputQueryHandler = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
void SetInputQueryHandler(TInputQueryHandler handler);
