#pragma once
// Whole-file replacement that a crash or a failed write cannot leave half done: the bytes go to
// a temporary file in the target's folder, are flushed to disk, and the temporary file is
// renamed over the target. On failure the old file is untouched and the temporary file removed.
#include <QByteArray>
#include <QString>

// Returns false on failure with errno-style code in *error (when given). A link at fileName
// stays a link: the file it points to is the one replaced.
bool SaveFileAtomically(const QString& fileName, const QByteArray& bytes, int* error = nullptr);
// The same for a file written beside outside content (a downloaded folder, an archive's): no
// link is followed, a link at fileName is itself replaced by the new file.
bool SaveFileAtomicallyNoFollow(const QString& fileName, const QByteArray& bytes, int* error = nullptr);
