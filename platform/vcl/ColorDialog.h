#pragma once
// The colour chooser: opened on a colour, it gives back the one the user chose. Tests answer it
// through a handler instead of the user.
#include <QColor>
#include <cstdint>
#include <functional>

class QWidget;

// Windows colour values: red in the low byte, then green, then blue.
inline QColor ColorOfValue(std::int32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline std::int32_t ValueOfColor(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

// True when the user confirmed; colour holds the chosen colour then.
bool ChooseColor(QWidget* owner, QColor& colour);

// The handler gets the colour the dialog opens on and answers as the user would.
using TColorDialogHandler = std::function<bool(QColor& colour)>;
void SetColorDialogHandler(TColorDialogHandler handler);
