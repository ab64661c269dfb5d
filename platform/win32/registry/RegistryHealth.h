#pragma once
// The settings database's state at start-up: readable, held by another program, or damaged.
// A damaged one is moved aside (never deleted) and a fresh one takes its place; one that stays
// locked makes every later call of this process give up at once instead of waiting.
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
