#pragma once
// Whole-file replacement that a crash or a failed write cannot leave half done: the bytes go to
// a temporary file in the target's folder, are flushed to disk, and the temporary file is
// renamed over the target. On failure the old file is untouched and the temporary file removed.
#include <QByteArray>
#include <QString>

// Returns false on failure with errno-style code in *error (when given).
bool SaveFileAtomically(const QString& fileName, const QByteArray& bytes, int* error = nullptr);
