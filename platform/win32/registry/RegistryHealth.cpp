#include "platform/win32/registry/RegistryHealth.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>

#include "platform/win32/registry/RegistryApi.h"
#include "platform/win32/registry/RegistryInMemory.h"
#include "platform/win32/registry/RegistryStore.h"

namespace {
std::atomic<int> busyTimeoutMs{10000};

bool damaged(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// quick_check's verdict: SQLITE_OK with "ok", SQLITE_CORRUPT for any other answer, or the error.
int quickCheck(sqlite3* db, QString& detail) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      detail = QString::fromUtf8(text ? text : "");
      rc = detail == QLatin1String("ok") ? SQLITE_OK : SQLITE_CORRUPT;
      // The first of its findings is enough for a message.
      detail = detail.section(u'\n', 0, 0).left(200);
    }
  }
  if (rc != SQLITE_OK && detail.isEmpty()) detail = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  return rc;
}

// Renames the database and its journal files to "<name>.corrupt-<date>"; the new name, or
// empty when it could not be moved.
QString moveAside(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = path + QStringLiteral(".corrupt-") + stamp;
  for (int n = 2; QFileInfo::exists(target); ++n) target = path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
  if (!QFile::rename(path, target)) return QString();
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString journal = path + QLatin1String(suffix);
    if (QFileInfo::exists(journal)) QFile::rename(journal, target + QLatin1String(suffix));
  }
  return target;
}
}  // namespace

int RegistryBusyTimeoutMs() { return busyTimeoutMs.load(std::memory_order_relaxed); }

namespace {
// The verdict on the file as it lies there: Ok also when there is none yet.
TRegistryCheck checkFile(int waitMs) {
  TRegistryCheck check;
  check.path = RegistryDatabasePath();
  if (!QFileInfo::exists(check.path)) return check;  // a first start makes it
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(check.path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, waitMs);
    sqlite3_extended_result_codes(db, 1);
    rc = quickCheck(db, check.detail);
  } else {
    check.detail = QString::fromUtf8(sqlite3_errstr(rc));
  }
  sqlite3_close(db);
  const int primary = rc & 0xFF;
  if (rc == SQLITE_OK) return check;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    check.health = TRegistryHealth::Locked;
    busyTimeoutMs.store(0, std::memory_order_relaxed);
    zuvreg::TRegistryStore::ForgetConnections();
    return check;
  }
  if (!damaged(rc)) {
    check.health = TRegistryHealth::Unusable;
    return check;
  }
  // Connections of this process to the damaged file must not be used again.
  zuvreg::TRegistryStore::ForgetConnections();
  check.movedTo = moveAside(check.path);
  check.health = check.movedTo.isEmpty() ? TRegistryHealth::Unusable : TRegistryHealth::Replaced;
  return check;
}
}  // namespace

TRegistryCheck CheckRegistryDatabase(int waitMs) {
  TRegistryCheck check = checkFile(waitMs);
  if (check.health == TRegistryHealth::Unusable || check.health == TRegistryHealth::Locked) {
    zuvreg::HoldInMemory(check.path, check.detail, true);
  } else if (check.health == TRegistryHealth::Ok) {
    // Opening makes the database on a first start, and finds a folder that cannot hold one.
    zuvreg::TRegistryStore::ForThread(check.path);
    if (zuvreg::HeldInMemory(check.path, &check.detail)) check.health = TRegistryHealth::Unusable;
  }
  return check;
}
