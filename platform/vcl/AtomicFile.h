#pragma once
// Whole-file replacement that a crash or a failed write cannot leave half done: the bytes go to
// a temporary file in the target's folder, are flushed to disk, and the temporary file is
// renamed over the target. On failure the old file is untouched and the temporary file removed.
#include <QByteArray>
#include <QString>
#include <functional>

// Returns false on failure with errno-style code in *error (when given). A link at fileName
// stays a link: the file it points to is the one replaced.
bool SaveFileAtomically(const QString& fileName, const QByteArray& bytes, int* error = nullptr);
// The same with the bytes made a piece at a time: write hands each piece to put (false when it
// could not be written) and answers whether all went, so that a long file is never held whole.
using TPiecePut = std::function<bool(QByteArrayView piece)>;
bool SaveFileAtomically(const QString& fileName, const std::function<bool(const TPiecePut& put)>& write,
                        int* error = nullptr);
// The same for a file written beside outside content (a downloaded folder, an archive's): no
// link is followed, a link at fileName is itself replaced by the new file.
bool SaveFileAtomicallyNoFollow(const QString& fileName, const QByteArray& bytes, int* error = nullptr);
