#pragma once
// Where the running program lives. Everything the program loads or ships is found relative to it.
#include <QString>

// Full native path of the executable (from /proc/self/exe).
QString GetProgramFileName();
// Folder of the executable with a trailing '/'.
QString GetProgramFolder();
// Replaces the program folder (tests); an empty text restores the real one.
void SetProgramFolder(const QString& folder);
