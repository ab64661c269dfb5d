#pragma once
// The per-file resume positions under "LastPosition": one value per medium, named by its path or
// address (a clip range keeps its prefix, so the tracks of one file keep apart), in 10-ms units.
#include "foundation/general/UrlHelpers.h"
#include <QString>
#include <cstdint>

// The value name of a medium: its clip prefix ("<30,90>", may be empty) and its path or address.
QString ResumeValueName(const QString& clipRange, const QString& source);
// Keeps the store at 100 values before writing; a position in the last 300 ms (or a medium
// without duration) deletes the medium's value instead. Times in 100-ns units.
void WriteResumePosition(const QString& name, std::int64_t position, std::int64_t duration);
// The stored position in 100-ns units, 0 when none.
std::int64_t ReadResumePosition(const QString& name);
