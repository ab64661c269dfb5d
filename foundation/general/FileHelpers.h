#pragma once
// File helpers: version text of the program, 64-bit sizes, appending, pointer lists.
#include <QString>
#include <cstdint>
#include <vector>

// The file version of an executable; only the program itself carries one here.
QString GetFileVersionText(const QString& executable);
std::int64_t GetFileSize64(const QString& fileName);
// Creates the file when missing; failures are silent.
void AppendToFile(const QString& fileName, const void* buffer, std::int32_t count);
void FreePointerList(std::vector<void*>& list);
