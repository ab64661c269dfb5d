#pragma once
// The recycle bin: a file goes to the user's trash (the freedesktop trash of the data folder),
// where it can be restored; nothing happens to it when no trash can take it.
#include <QString>

// True when the file is in the trash now.
bool DeleteToRecycleBin(const QString& path);
