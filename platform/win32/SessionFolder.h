#pragma once
// The folder of this user's login session where processes meet (their window-message sockets),
// and a short tag of it for names that other kinds of objects of the session share.
#include <QString>

// "$XDG_RUNTIME_DIR/rerudoza" when the runtime folder is set, else "/tmp/rerudoza-<uid>".
QString SessionFolder();
// Eight hex digits that differ between two such folders.
QString SessionTag();
