#pragma once
// Other running programs by executable file name ("name.exe" also finds "name").
#include <QString>
#include <cstdint>

bool IsProcessRunning(const QString& exeName);
std::int32_t CountProcessesByName(const QString& exeName);
// Ends the user's own processes of that name (never this process, never another user's);
// true when at least one was ended.
bool KillProcessByName(const QString& exeName);
