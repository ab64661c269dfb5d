#pragma once
// Where this process keeps a settings database: in its file, or, when the file cannot be opened
// or written, in memory until the process ends, so that the settings and the registrations made
// meanwhile still hold. The choice is made once per database: a store that worked from its file
// answers a later fault with errors, never by starting over empty.
#include <QByteArray>
#include <QString>

namespace zuvreg {

// Whether path's store uses its file; from the first true on, memory is only chosen by force.
bool SettleOnFile(const QString& path);
// Chooses memory for path, for the reason given, unless its file served already (force: even
// then, and every open connection is dropped). True when path's store is in memory now.
bool HoldInMemory(const QString& path, const QString& reason, bool force);
// Whether path's store is held in memory, and why.
bool HeldInMemory(const QString& path, QString* reason = nullptr);
// The URI SQLite opens path's database in memory by.
QByteArray InMemoryUri(const QString& path);

}  // namespace zuvreg
