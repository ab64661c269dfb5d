#pragma once
// Report windows where no user can see them (offscreen, tests without a handler) print
// "caption: text" on standard error and close, as message boxes do.
#include <QString>

// True when it printed: the caller then does not show its window.
bool ReportHeadless(bool hasModalHandler, const QString& caption, const QString& text);
