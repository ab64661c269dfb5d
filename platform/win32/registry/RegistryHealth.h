#pragma once
// The settings database's state at start-up: readable, held by another program, damaged, or
// unusable. A damaged one is moved aside (never deleted) and a fresh one takes its place; one that
// stays locked or is unusable (or a folder where none can be made or written) leaves the settings
// in memory until the process ends.
#include <QString>

enum class TRegistryHealth { Ok, Locked, Replaced, Unusable };

struct TRegistryCheck {
  TRegistryHealth health = TRegistryHealth::Ok;
  QString path;     // the database
  QString movedTo;  // Replaced: where the damaged file now is
  QString detail;   // SQLite's words, for the log
};

// Waits at most waitMs for another program's lock.
TRegistryCheck CheckRegistryDatabase(int waitMs);

// Milliseconds a call waits for another connection's lock (10 s until a check found the
// database held).
int RegistryBusyTimeoutMs();
