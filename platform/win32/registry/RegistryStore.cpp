/*
 * Keeps a registry tree in an SQLite database and answers key and value operations with Win32
 * error codes. ForThread gives each thread its own connection, to the file or, when that cannot
 * serve, to a memory database the threads share; opening it also sets up the tables and loads the
 * root ids. The operations take key ids, work inside a Transaction and run cached Statements, and
 * within a batch a Transaction becomes a savepoint. Connections that must be dropped are
 * recognised by their epoch, while changeStamp combines writeGeneration with SQLite's data_version
 * to tell callers that something changed.
 */
#include "platform/win32/registry/RegistryStore.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

#include "platform/win32/registry/RegistryHealth.h"
#include "platform/win32/registry/RegistryInMemory.h"

namespace zuvreg {
namespace {

// Written to user_version only where that is still 0, SQLite's value for a new database; any other
// number is left as found.
constexpr int kSchemaVersion = 1;
// Moved on when the database file was replaced under the open connections.
std::atomic<std::uint64_t> connectionEpoch{0};

// AUTOINCREMENT keeps the id of a deleted key from being given out again, so a stale KeyId finds
// no row instead of some newer key. UNIQUE(parent, fold) allows one spelling of a name per parent,
// and the root keys have parent 0. Nothing cascades, so whoever deletes a key must delete its
// values too.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " hive INTEGER NOT NULL,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " class TEXT NOT NULL DEFAULT '',"
    " mtime INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS key_values("
    " key_id INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " seq INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key_id, fold));"
    "CREATE INDEX IF NOT EXISTS key_values_seq ON key_values(key_id, seq);";

struct RootDef {
  Hive hive;
  const char* name;
};
// ClassesRoot has no row of its own: loadRoots points it at a key below LocalMachine.
const RootDef kRoots[] = {
    {Hive::CurrentUser, "HKEY_CURRENT_USER"},
    {Hive::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Hive::Users, "HKEY_USERS"},
    {Hive::CurrentConfig, "HKEY_CURRENT_CONFIG"},
};

std::int64_t NowFileTime() {
  using namespace std::chrono;
  // FILETIME counts 100 ns ticks from 1601, the system clock counts from 1970. One second after
  // the 1970 epoch gives 10000000 ticks plus the offset, 116444736010000000.
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return ns / 100 + 116444736000000000LL;
}

// The text is fetched before its size, because the first call may convert the column to UTF-16 and
// so change the byte count. Six bytes make three QChars; NULL and empty text both come back as a
// null QString.
QString ColumnText(sqlite3_stmt* stmt, int col) {
  const void* text = sqlite3_column_text16(stmt, col);
  const int bytes = sqlite3_column_bytes16(stmt, col);
  if (!text || bytes <= 0) return QString();
  return QString(reinterpret_cast<const QChar*>(text), bytes / 2);
}

QByteArray ColumnBlob(sqlite3_stmt* stmt, int col) {
  const void* data = sqlite3_column_blob(stmt, col);
  const int bytes = sqlite3_column_bytes(stmt, col);
  if (!data || bytes <= 0) return QByteArray();
  return QByteArray(static_cast<const char*>(data), bytes);
}

DWORD Utf16Length(const QString& s) { return static_cast<DWORD>(s.size()); }

// Moved on by every write transaction of this process and by every change another connection is
// seen to have made; see changeStamp().
std::atomic<std::uint64_t> writeGeneration{1};

// Only this process waits on a memory database, and never for long.
constexpr int kMemoryBusyTimeoutMs = 10000;

// A failure that no retry or repair at start-up mends: the database goes to memory for the run.
// Another program's lock passes, and a damaged file is moved aside at start-up.
bool MayHoldInMemory(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xFF is 5, SQLITE_BUSY.
  const int primary = rc & 0xFF;
  return primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB;
}

}  // namespace

// Gives the form stored in the fold columns and used for lookups, which makes names
// case-insensitive: "Software" and "SOFTWARE" meet in one row. Stored and searched names must both
// pass through here, or they will not match.
QString FoldName(const QString& name) {
  // Simple (one-to-one) upper-casing per code point, so folding never changes a name's length.
  QList<uint> ucs = name.toUcs4();
  for (uint& c : ucs) c = QChar::toUpper(c);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size());
}

// A cached prepared statement, reset and unbound when it goes out of scope.
class TRegistryStore::Statement {
 public:
  Statement(TRegistryStore& store, const char* sql) : FStore(store), FStmt(store.prepare(sql)) {}
  // The statement stays in the cache, so a SELECT left on a row would keep its read open, and old
  // bindings would leak into the next use.
  ~Statement() {
    if (FStmt) {
      sqlite3_reset(FStmt);
      sqlite3_clear_bindings(FStmt);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return FStmt != nullptr; }
  sqlite3_stmt* get() const { return FStmt; }
  Statement& bind(int i, std::int64_t v) {
    if (FStmt) sqlite3_bind_int64(FStmt, i, v);
    return *this;
  }
  Statement& bind(int i, const QString& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers can bind temporaries such
    // as FoldName(name).
    if (FStmt) sqlite3_bind_text16(FStmt, i, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, const QByteArray& v) {
    if (FStmt) {
      // An empty value is bound as a zero-length blob and not as NULL, which the NOT NULL data
      // column would refuse.
      if (v.isEmpty())
        sqlite3_bind_zeroblob(FStmt, i, 0);
      else
        sqlite3_bind_blob(FStmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    return *this;
  }
  int step() {
    if (!FStmt) return SQLITE_ERROR;  // prepare() kept the reason
    const int rc = sqlite3_step(FStmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) FStore.FLastError = rc;
    return rc;
  }
  bool done() { return step() == SQLITE_DONE; }
  std::int64_t int64(int col) const { return sqlite3_column_int64(FStmt, col); }
  QString text(int col) const { return ColumnText(FStmt, col); }
  QByteArray blob(int col) const { return ColumnBlob(FStmt, col); }
  // Steps once over a (name, type, data) query.
  LONG readValue(ValueData* value, LONG whenNone) {
    const int rc = step();
    // No row means a missing name to queryValue, but the end of the list to enumValue, hence the
    // caller's own code.
    if (rc == SQLITE_DONE) return whenNone;
    if (rc != SQLITE_ROW) return ERROR_READ_FAULT;
    value->name = text(0);
    value->type = DWORD(int64(1));
    value->data = blob(2);
    return ERROR_SUCCESS;
  }

 private:
  TRegistryStore& FStore;
  sqlite3_stmt* FStmt;
};

// One transaction; rolled back unless committed. Writers take the write lock at once, so two
// processes never deadlock upgrading a read lock.
class TRegistryStore::Transaction {
 public:
  // Whether this is a savepoint is settled here from FBatchOpen, because SQLite does not allow
  // BEGIN inside an open transaction. Outside a batch, for the same reason, one Transaction must
  // end before the next begins on this store.
  Transaction(TRegistryStore& store, bool write) : FStore(store), FWrite(write), FNested(store.FBatchOpen) {
    Statement begin(store, FNested ? "SAVEPOINT op" : write ? "BEGIN IMMEDIATE" : "BEGIN");
    FActive = begin.done();
  }
  // Read transactions are never committed and end here as well. ROLLBACK TO undoes the savepoint's
  // work but leaves it on the stack, so RELEASE must follow; earlier work in the batch is kept.
  ~Transaction() {
    if (FActive) {
      Statement rollback(FStore, FNested ? "ROLLBACK TO op" : "ROLLBACK");
      rollback.step();
      if (FNested) {
        Statement release(FStore, "RELEASE op");
        release.step();
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool active() const { return FActive; }
  bool commit() {
    if (!FActive) return false;
    Statement commit(FStore, FNested ? "RELEASE op" : "COMMIT");
    const bool done = commit.done();
    // Moved on once the change is visible, and after a failed commit too: a cache refilled for
    // nothing costs less than a stale one.
    if (FWrite) writeGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (!done) return false;  // the destructor rolls back
    FActive = false;
    return true;
  }

 private:
  TRegistryStore& FStore;
  bool FWrite;
  bool FNested;  // a savepoint inside the thread's write batch
  bool FActive = false;
};

// The depth goes up even when this returns false, so every call needs its endBatch. Inner calls
// report whether the outermost one got the write lock; if it did not, operations run in
// transactions of their own.
bool TRegistryStore::beginBatch() {
  if (FBatchDepth++ > 0) return FBatchOpen;
  if (!FDb && !open()) return false;
  Statement begin(*this, "BEGIN IMMEDIATE");
  FBatchOpen = begin.done();
  return FBatchOpen;
}

// Only the outermost call commits: with two batches open, the first endBatch takes the depth from
// 2 to 1 and returns.
void TRegistryStore::endBatch() {
  if (FBatchDepth == 0 || --FBatchDepth > 0 || !FBatchOpen) return;
  FBatchOpen = false;
  // A COMMIT that fails can leave the transaction open, and the ROLLBACK ends it so that a later
  // BEGIN can succeed.
  if (!exec("COMMIT")) exec("ROLLBACK");
  writeGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Each thread holds one store at a time. Asking for another path, or asking after the epoch moved,
// destroys the previous store, so a reference should not be kept across such a call.
TRegistryStore& TRegistryStore::ForThread(const QString& path) {
  thread_local std::unique_ptr<TRegistryStore> store;
  if (store && store->FPid != getpid()) {
    // A connection inherited through fork must not be used or closed by the child.
    (void)store.release();
  }
  // Read before the connection is opened: if ForgetConnections runs during the opening, the store
  // carries the older epoch and is replaced on the next call.
  const std::uint64_t epoch = connectionEpoch.load(std::memory_order_acquire);
  if (!store || store->FPath != path || store->FEpoch != epoch) {
    store.reset(new TRegistryStore(path));
    store->FEpoch = epoch;
  }
  // A failed open leaves FDb null, so each later call tries again. The store is returned even
  // then, and its operations answer with errors.
  if (!store->FDb) store->open();
  return *store;
}

// Closes nothing itself, since the connections belong to other threads and are opened without
// SQLite's mutex; each thread drops its own at its next ForThread.
void TRegistryStore::ForgetConnections() { connectionEpoch.fetch_add(1, std::memory_order_acq_rel); }

TRegistryStore::TRegistryStore(const QString& path) : FPath(path), FPid(getpid()) {}

TRegistryStore::~TRegistryStore() { close(); }

void TRegistryStore::close() {
  // Statements go first, because sqlite3_close refuses with SQLITE_BUSY while any of them is
  // unfinalized.
  for (const Cached& c : FStatements) sqlite3_finalize(c.stmt);
  FStatements.clear();
  if (FDb) sqlite3_close(FDb);
  FDb = nullptr;
  // Values of data_version can only be compared within one connection, so the remembered one is
  // void now.
  FSeenVersion = false;
}

// Tries the file first unless the path is already held in memory. FInMemory and the choice
// recorded for the path must agree, which is why a file connection counts only after SettleOnFile
// confirms it.
bool TRegistryStore::open() {
  if (!HeldInMemory(FPath)) {
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    if (connect(FPath.toUtf8(), 0, RegistryBusyTimeoutMs())) {
      if (SettleOnFile(FPath)) return true;
      close();  // another thread found the file unusable meanwhile
    } else if (!MayHoldInMemory(FLastError) || !HoldInMemory(FPath, FFailure, false)) {
      // The file is locked or damaged, it already served this process, or no memory database could
      // be opened. The store stays closed instead of starting over empty.
      return false;
    }
  }
  // Set before connecting, because initSchema reads it to skip the WAL step.
  FInMemory = true;
  return connect(InMemoryUri(FPath), SQLITE_OPEN_URI, kMemoryBusyTimeoutMs);
}

// Leaves FDb open only when the schema is ready too. On failure FLastError and FFailure keep the
// reason; open passes FFailure on as the reason for going to memory.
bool TRegistryStore::connect(const QByteArray& name, int flags, int busyTimeoutMs) {
  int rc = sqlite3_open_v2(name.constData(), &FDb,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | flags, nullptr);
  // A file SQLite could only open for reading is as unusable as one it could not open.
  if (rc == SQLITE_OK && sqlite3_db_readonly(FDb, "main") == 1) rc = SQLITE_READONLY;
  if (rc == SQLITE_OK) rc = startSchema(busyTimeoutMs);
  if (rc == SQLITE_OK) return true;
  FLastError = rc;
  FFailure = QString::fromUtf8(sqlite3_errstr(rc));
  // Needed even when the open itself failed, since SQLite usually returns a handle then that must
  // still be closed.
  close();
  return false;
}

// Returns SQLITE_OK or the error that stopped the set-up. Busy and locked are retried every 5 ms
// up to the deadline, anything else ends the loop at once. With a time-out of 0, which
// RegistryBusyTimeoutMs gives after a check found the database locked, a busy start fails almost
// immediately.
int TRegistryStore::startSchema(int busyTimeoutMs) {
  sqlite3_busy_timeout(FDb, busyTimeoutMs);
  sqlite3_extended_result_codes(FDb, 1);
  // Turning a new file to WAL mode, or reading another process's half-made one, can report "busy"
  // without waiting for the busy handler; such a start is tried again until the usual time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  for (;;) {
    // Cleared for each try, so that an error left by an earlier one is not taken for the cause of
    // this one.
    FLastError = SQLITE_OK;
    if (initSchema()) return SQLITE_OK;
    const int error = FLastError & 0xFF;
    if ((error != SQLITE_BUSY && error != SQLITE_LOCKED) || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FLastError != SQLITE_OK ? FLastError : SQLITE_CANTOPEN;  // OK: the file refused WAL mode
}

// Runs all statements in the text, as kSchema needs; a prepared Statement would take only the
// first.
bool TRegistryStore::exec(const char* sql) {
  const int rc = sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) FLastError = rc;
  return rc == SQLITE_OK;
}

bool TRegistryStore::initSchema() {
  // journal_mode is persistent in the file; setting it again is cheap. A memory database has none.
  if (!FInMemory) {
    Statement wal(*this, "PRAGMA journal_mode=WAL");
    if (wal.step() != SQLITE_ROW || wal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
      return false;
  }
  if (!exec("PRAGMA synchronous=NORMAL")) return false;
  // A database that is already set up is only read, so opening never waits for another writer.
  if (loadRoots()) return true;

  // Two processes can both find the database unprepared. The write lock lets them through one by
  // one, and IF NOT EXISTS, OR IGNORE and the lookups below leave the second with nothing to add.
  Transaction txn(*this, true);
  if (!txn.active()) return false;
  if (!exec(kSchema)) return false;
  {
    Statement version(*this, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) return false;
    if (version.int64(0) == 0) {
      const QByteArray set = "PRAGMA user_version=" + QByteArray::number(kSchemaVersion);
      if (!exec(set.constData())) return false;
    }
  }
  for (const RootDef& r : kRoots) {
    // The root names are upper-case ASCII already, so the same text serves as name and fold.
    Statement ins(*this, "INSERT OR IGNORE INTO keys(hive, parent, name, fold) VALUES(?1, 0, ?2, ?2)");
    ins.bind(1, std::int64_t(r.hive)).bind(2, QString::fromLatin1(r.name));
    if (!ins.done()) return false;
  }
  // HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes.
  KeyId parent = 0;
  bool failed = false;
  // Looked up and not taken from the last insert, because an ignored INSERT yields no new row id.
  if (childOf(0, QString::fromLatin1("HKEY_LOCAL_MACHINE"), &parent, &failed) != ERROR_SUCCESS) return false;
  for (const char* name : {"SOFTWARE", "Classes"}) {
    const QString n = QString::fromLatin1(name);
    KeyId child = 0;
    if (childOf(parent, n, &child, &failed) != ERROR_SUCCESS) {
      // A missing key is created below, but a failed read must not be mistaken for one.
      if (failed) return false;
      Statement ins(*this, "INSERT INTO keys(hive, parent, name, fold, mtime) VALUES(?1, ?2, ?3, ?4, ?5)");
      ins.bind(1, std::int64_t(Hive::LocalMachine)).bind(2, parent).bind(3, n).bind(4, FoldName(n));
      ins.bind(5, NowFileTime());
      if (!ins.done()) return false;
      child = sqlite3_last_insert_rowid(FDb);
    }
    parent = child;
  }
  // loadRoots begins a transaction of its own, so the commit has to come first.
  return txn.commit() && loadRoots();
}

// Also the test for a finished set-up: in an empty file the first lookup fails for want of a keys
// table, and the result is false. One read transaction makes all ids come from the same state;
// after a failure FRoots may be partly filled.
bool TRegistryStore::loadRoots() {
  Transaction txn(*this, false);
  if (!txn.active()) return false;
  bool failed = false;
  for (const RootDef& r : kRoots)
    if (childOf(0, QString::fromLatin1(r.name), &FRoots[int(r.hive)], &failed) != ERROR_SUCCESS) return false;
  KeyId classes = FRoots[int(Hive::LocalMachine)];
  for (const char* name : {"SOFTWARE", "Classes"})
    if (childOf(classes, QString::fromLatin1(name), &classes, &failed) != ERROR_SUCCESS) return false;
  FRoots[int(Hive::ClassesRoot)] = classes;
  return true;
}

// Statements live until close, and a second request for the same SQL gets the same sqlite3_stmt,
// so two Statements with equal SQL must not be in use at once. Failures are not cached: a query
// refused before the tables existed compiles once they do.
sqlite3_stmt* TRegistryStore::prepare(const char* sql) {
  if (!FDb) return nullptr;
  for (const Cached& c : FStatements)
    if (c.sql == sql) return c.stmt;
  sqlite3_stmt* stmt = nullptr;
  if (const int rc = sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr); rc != SQLITE_OK) {
    FLastError = rc;
    return nullptr;
  }
  FStatements.push_back({sql, stmt});
  return stmt;
}

LONG TRegistryStore::hiveRoot(Hive hive, KeyId* id) {
  if (!FDb) return ERROR_READ_FAULT;
  *id = FRoots[int(hive)];
  return ERROR_SUCCESS;
}

// Covers the roots and, through ClassesRoot, the SOFTWARE\Classes key. A 0 in FRoots is an entry
// not loaded yet and matches nothing.
bool TRegistryStore::isProtected(KeyId id) {
  for (KeyId r : FRoots)
    if (r != 0 && r == id) return true;
  return false;
}

// Callers write "if (LONG rc = keyAlive(id)) return rc;", which relies on ERROR_SUCCESS being 0.
// They call it inside their transaction, so the key cannot vanish before they finish.
LONG TRegistryStore::keyAlive(KeyId id) {
  Statement s(*this, "SELECT 1 FROM keys WHERE id = ?1");
  s.bind(1, id);
  const int rc = s.step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ERROR_READ_FAULT;
}

// ERROR_FILE_NOT_FOUND covers both a missing key and a failed query; only *failed tells them
// apart. *id is written on success alone, and since parent is passed by value, id may point at the
// caller's own parent variable, as the path walks do.
LONG TRegistryStore::childOf(KeyId parent, const QString& name, KeyId* id, bool* failed) {
  Statement s(*this, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  s.bind(1, parent).bind(2, FoldName(name));
  const int rc = s.step();
  *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc != SQLITE_ROW) return ERROR_FILE_NOT_FOUND;
  *id = s.int64(0);
  return ERROR_SUCCESS;
}

// Meant to run inside the caller's write transaction, so that the new time and the change it marks
// land together. An id without a row still counts as success.
LONG TRegistryStore::touch(KeyId id) {
  Statement s(*this, "UPDATE keys SET mtime = ?1 WHERE id = ?2");
  s.bind(1, NowFileTime()).bind(2, id);
  return s.done() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Walks down one name at a time within one read transaction, so a concurrent delete cannot show
// half a path. An empty path gives base itself, and *id is set only when every name was found.
LONG TRegistryStore::openPath(KeyId base, const QStringList& path, KeyId* id) {
  Transaction txn(*this, false);
  if (!txn.active()) return ERROR_READ_FAULT;
  if (LONG rc = keyAlive(base)) return rc;
  KeyId current = base;
  for (const QString& name : path) {
    bool failed = false;
    if (childOf(current, name, &current, &failed) != ERROR_SUCCESS) return failed ? ERROR_READ_FAULT : ERROR_FILE_NOT_FOUND;
  }
  *id = current;
  return ERROR_SUCCESS;
}

// Opens the path or creates its missing parts, all in one transaction, so a failure leaves no
// partial chain behind. When a part is missing and mayCreate is false, the answer is
// ERROR_ACCESS_DENIED.
LONG TRegistryStore::createPath(KeyId base, const QStringList& path, const QString& className, bool mayCreate,
                                KeyId* id, DWORD* disposition) {
  // A key that exists is opened without a write: no lock taken, no change seen by the caches.
  KeyId existing = 0;
  if (openPath(base, path, &existing) == ERROR_SUCCESS) {
    *id = existing;
    if (disposition) *disposition = 2;  // REG_OPENED_EXISTING_KEY
    return ERROR_SUCCESS;
  }
  // The walk starts again from base, because another connection may have created or deleted keys
  // between the read above and this lock.
  Transaction txn(*this, true);
  if (!txn.active()) return ERROR_WRITE_FAULT;
  if (LONG rc = keyAlive(base)) return rc;
  KeyId current = base;
  bool created = false;
  for (int i = 0; i < path.size(); ++i) {
    bool failed = false;
    // Reset for each part, so the disposition speaks of the last one: with A present and B
    // missing, A\B ends as created.
    created = false;
    if (childOf(current, path[i], &current, &failed) == ERROR_SUCCESS) continue;
    if (failed) return ERROR_WRITE_FAULT;
    if (!mayCreate) return ERROR_ACCESS_DENIED;
    const KeyId parent = current;
    // The hive is copied from the parent's row. If that row were missing, the INSERT would succeed
    // with no rows, which is why the change count is checked as well.
    Statement ins(*this,
                  "INSERT INTO keys(hive, parent, name, fold, class, mtime)"
                  " SELECT hive, ?1, ?2, ?3, ?4, ?5 FROM keys WHERE id = ?1");
    ins.bind(1, parent).bind(2, path[i]).bind(3, FoldName(path[i]));
    // Only the last key gets the class name; parents created on the way get an empty one.
    ins.bind(4, i == path.size() - 1 ? className : QString()).bind(5, NowFileTime());
    if (!ins.done() || sqlite3_changes(FDb) != 1) return ERROR_WRITE_FAULT;
    current = sqlite3_last_insert_rowid(FDb);
    if (touch(parent) != ERROR_SUCCESS) return ERROR_WRITE_FAULT;
    created = true;
  }
  if (!txn.commit()) return ERROR_WRITE_FAULT;
  *id = current;
  if (disposition) *disposition = created ? 1 : 2;  // REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY
  return ERROR_SUCCESS;
}

// Refuses roots and keys that still have subkeys, so a tree has to be deleted from its leaves
// upwards. This also protects SOFTWARE, which is not in FRoots but has Classes below it.
LONG TRegistryStore::deleteKey(KeyId id) {
  Transaction txn(*this, true);
  if (!txn.active()) return ERROR_WRITE_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  if (isProtected(id)) return ERROR_ACCESS_DENIED;
  {
    Statement child(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    child.bind(1, id);
    const int rc = child.step();
    if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
    if (rc != SQLITE_DONE) return ERROR_WRITE_FAULT;
  }
  // Read while the row still exists, since touch needs the parent after the delete.
  KeyId parent = 0;
  {
    Statement p(*this, "SELECT parent FROM keys WHERE id = ?1");
    p.bind(1, id);
    if (p.step() != SQLITE_ROW) return ERROR_WRITE_FAULT;
    parent = p.int64(0);
  }
  Statement values(*this, "DELETE FROM key_values WHERE key_id = ?1");
  if (!values.bind(1, id).done()) return ERROR_WRITE_FAULT;
  Statement key(*this, "DELETE FROM keys WHERE id = ?1");
  if (!key.bind(1, id).done()) return ERROR_WRITE_FAULT;
  if (touch(parent) != ERROR_SUCCESS) return ERROR_WRITE_FAULT;
  return txn.commit() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The index is a position in fold order, counted afresh on each call. Deleting the key at index 0
// moves the one at index 1 to 0, so a loop that deletes as it goes must not advance past it.
LONG TRegistryStore::enumKey(KeyId id, DWORD index, QString* name, QString* className, std::int64_t* lastWrite) {
  Transaction txn(*this, false);
  if (!txn.active()) return ERROR_READ_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  Statement s(*this, "SELECT name, class, mtime FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  s.bind(1, id).bind(2, std::int64_t(index));
  const int rc = s.step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return ERROR_READ_FAULT;
  *name = s.text(0);
  *className = s.text(1);
  *lastWrite = s.int64(2);
  return ERROR_SUCCESS;
}

// Counts and maxima come from one read transaction and so describe a single state. Name and class
// lengths are in UTF-16 units without a terminator, so "Path" counts 4, while maxValueLen is in
// bytes. On a read fault *info may be partly filled.
LONG TRegistryStore::queryInfo(KeyId id, KeyInfo* info) {
  Transaction txn(*this, false);
  if (!txn.active()) return ERROR_READ_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  *info = KeyInfo();
  {
    Statement self(*this, "SELECT class, mtime FROM keys WHERE id = ?1");
    if (self.bind(1, id).step() != SQLITE_ROW) return ERROR_READ_FAULT;
    info->className = self.text(0);
    info->lastWrite = self.int64(1);
  }
  {
    Statement keys(*this, "SELECT name, class FROM keys WHERE parent = ?1");
    keys.bind(1, id);
    int rc;
    while ((rc = keys.step()) == SQLITE_ROW) {
      ++info->subKeys;
      info->maxSubKeyLen = std::max(info->maxSubKeyLen, Utf16Length(keys.text(0)));
      info->maxClassLen = std::max(info->maxClassLen, Utf16Length(keys.text(1)));
    }
    if (rc != SQLITE_DONE) return ERROR_READ_FAULT;
  }
  Statement values(*this, "SELECT name, length(data) FROM key_values WHERE key_id = ?1");
  values.bind(1, id);
  int rc;
  while ((rc = values.step()) == SQLITE_ROW) {
    ++info->values;
    info->maxValueNameLen = std::max(info->maxValueNameLen, Utf16Length(values.text(0)));
    info->maxValueLen = std::max(info->maxValueLen, DWORD(values.int64(1)));
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_READ_FAULT;
}

// Tries an UPDATE first and inserts only when no row matched. The initial queryValue has its own
// transaction, which is over before the write one begins.
LONG TRegistryStore::setValue(KeyId id, const QString& name, DWORD type, const QByteArray& data) {
  // Writing what is stored already changes nothing: no write lock, no change for the caches.
  ValueData present;
  if (queryValue(id, name, &present) == ERROR_SUCCESS && present.type == type && present.data == data)
    return ERROR_SUCCESS;
  Transaction txn(*this, true);
  if (!txn.active()) return ERROR_WRITE_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  // An existing value keeps its name's case and its place in the enumeration.
  Statement upd(*this, "UPDATE key_values SET type = ?1, data = ?2 WHERE key_id = ?3 AND fold = ?4");
  upd.bind(1, std::int64_t(type)).bind(2, data).bind(3, id).bind(4, FoldName(name));
  if (!upd.done()) return ERROR_WRITE_FAULT;
  // SQLite counts matched rows even if their contents stay the same, so 0 really means that the
  // value does not exist.
  if (sqlite3_changes(FDb) == 0) {
    Statement ins(*this,
                  "INSERT INTO key_values(key_id, name, fold, seq, type, data)"
                  " SELECT ?1, ?2, ?3, COALESCE(MAX(seq), 0) + 1, ?4, ?5 FROM key_values WHERE key_id = ?1");
    // MAX over no rows still yields one row, so a key's first value gets seq 1; with 1 and 3
    // stored, the next gets 4.
    ins.bind(1, id).bind(2, name).bind(3, FoldName(name)).bind(4, std::int64_t(type)).bind(5, data);
    if (!ins.done()) return ERROR_WRITE_FAULT;
  }
  if (touch(id) != ERROR_SUCCESS) return ERROR_WRITE_FAULT;
  return txn.commit() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG TRegistryStore::queryValue(KeyId id, const QString& name, ValueData* value) {
  Transaction txn(*this, false);
  if (!txn.active()) return ERROR_READ_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  Statement s(*this, "SELECT name, type, data FROM key_values WHERE key_id = ?1 AND fold = ?2");
  s.bind(1, id).bind(2, FoldName(name));
  return s.readValue(value, ERROR_FILE_NOT_FOUND);
}

// A missing name returns before the commit, so the transaction is rolled back and writeGeneration
// does not move.
LONG TRegistryStore::deleteValue(KeyId id, const QString& name) {
  Transaction txn(*this, true);
  if (!txn.active()) return ERROR_WRITE_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  Statement del(*this, "DELETE FROM key_values WHERE key_id = ?1 AND fold = ?2");
  if (!del.bind(1, id).bind(2, FoldName(name)).done()) return ERROR_WRITE_FAULT;
  if (sqlite3_changes(FDb) == 0) return ERROR_FILE_NOT_FOUND;
  if (touch(id) != ERROR_SUCCESS) return ERROR_WRITE_FAULT;
  return txn.commit() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// OFFSET counts rows and not seq numbers, so gaps left by deletions do not matter: with seq 1 and
// 3 stored, index 1 gives the value with seq 3.
LONG TRegistryStore::enumValue(KeyId id, DWORD index, ValueData* value) {
  Transaction txn(*this, false);
  if (!txn.active()) return ERROR_READ_FAULT;
  if (LONG rc = keyAlive(id)) return rc;
  Statement s(*this, "SELECT name, type, data FROM key_values WHERE key_id = ?1 ORDER BY seq LIMIT 1 OFFSET ?2");
  s.bind(1, id).bind(2, std::int64_t(index));
  return s.readValue(value, ERROR_NO_MORE_ITEMS);
}

// Gives a number to compare with an earlier one; a different number means cached reads may be
// stale. SQLite changes data_version only for commits made by other connections, so this
// connection's own writes show through writeGeneration alone.
bool TRegistryStore::changeStamp(std::uint64_t* generation) {
  // Read before the data version: a commit made in between moves the generation again later.
  std::uint64_t current = writeGeneration.load(std::memory_order_acquire);
  Statement version(*this, "PRAGMA data_version");
  if (version.step() != SQLITE_ROW) return false;
  const std::int64_t seen = version.int64(0);
  // A new connection knows nothing of what was read before it, so it counts as a change.
  if (!FSeenVersion || seen != FDataVersion) {
    FSeenVersion = true;
    FDataVersion = seen;
    // Raising the shared counter passes the news on to other threads: if it stood at 7, this call
    // returns 8 and later callers get at least 8.
    current = writeGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
  }
  *generation = current;
  return true;
}

}  // namespace zuvreg
