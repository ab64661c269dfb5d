#pragma once
// The one-line input dialog: a caption, a prompt and a text the user edits. Tests answer it
// through a handler instead of the user.
#include <QString>
#include <functional>

class QWidget;

// True when the user confirmed; value holds the edited text then.
bool StrInputQuery(QWidget* owner, const QString& caption, const QString& prompt, QString& value);

// The handler gets the caption, the prompt and the text and answers as the user would.
using TInputQueryHandler = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
void SetInputQueryHandler(TInputQueryHandler handler);
