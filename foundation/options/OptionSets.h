#pragma once
// Switching between named copies of the option area (below "OptionList").
#include <QString>

// "" or "_*_" goes back to "OptionArea". A set marked "__CopyThenSelect" is copied over the
// current area instead of becoming it; "__ReOpenOptionSelect" counts as a changed renderer.
void SelectOptionSet(const QString& Name, bool ReopenOnChange);
