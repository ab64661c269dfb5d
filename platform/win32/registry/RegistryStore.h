#pragma once
// The persistent tree behind the registry functions: one SQLite database per user, one
// connection per thread, every write in its own transaction; held in memory for the run when its
// file cannot be opened or written (RegistryInMemory.h). Nothing is cached across calls
// except the fixed ids of the hive roots, so other processes' changes are always seen.
// changeStamp() lets callers keep their own caches of what they read.
#include "platform/win32/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace zuvreg {

using KeyId = std::int64_t;

enum class Hive : int { CurrentUser = 1, LocalMachine = 2, Users = 3, CurrentConfig = 4, ClassesRoot = 5 };

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLen = 0;  // characters, without the NUL
  DWORD maxClassLen = 0;
  DWORD values = 0;
  DWORD maxValueNameLen = 0;
  DWORD maxValueLen = 0;  // bytes
  QString className;
  std::int64_t lastWrite = 0;  // 100 ns units since 1601
};

struct ValueData {
  QString name;
  DWORD type = 0;
  QByteArray data;
};

// The case-insensitive form under which names are compared and sorted.
QString FoldName(const QString& name);

class TRegistryStore {
 public:
  // The calling thread's connection to the database at path (reopened when the path changes).
  static TRegistryStore& ForThread(const QString& path);
  // Every thread's connection is reopened at its next call (the file was replaced).
  static void ForgetConnections();
  ~TRegistryStore();

  const QString& path() const { return FPath; }

  // The key a hive handle stands for; HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes.
  LONG hiveRoot(Hive hive, KeyId* id);
  bool isProtected(KeyId id);  // hive roots and the classes root cannot be deleted

  LONG keyAlive(KeyId id);  // ERROR_SUCCESS or ERROR_KEY_DELETED
  LONG openPath(KeyId base, const QStringList& path, KeyId* id);
  // Opens or creates every missing component; with mayCreate false a missing one is refused.
  LONG createPath(KeyId base, const QStringList& path, const QString& className, bool mayCreate, KeyId* id,
                  DWORD* disposition);
  LONG deleteKey(KeyId id);  // refuses while subkeys exist
  LONG enumKey(KeyId id, DWORD index, QString* name, QString* className, std::int64_t* lastWrite);
  LONG queryInfo(KeyId id, KeyInfo* info);

  LONG setValue(KeyId id, const QString& name, DWORD type, const QByteArray& data);
  LONG queryValue(KeyId id, const QString& name, ValueData* value);
  LONG deleteValue(KeyId id, const QString& name);
  LONG enumValue(KeyId id, DWORD index, ValueData* value);

  // A process-wide generation that moves on whenever a write may have been committed since the
  // last call on any thread: by a connection of this process, or (seen through this connection's
  // data version) by any other. False when the database cannot be read.
  bool changeStamp(std::uint64_t* generation);

  // Every transaction until the matching end is a savepoint of one outer write transaction;
  // nested calls count. False when the outer transaction cannot start.
  bool beginBatch();
  void endBatch();

 private:
  explicit TRegistryStore(const QString& path);
  class Statement;
  class Transaction;

  bool open();
  // Opens name with flags added; on failure FLastError and FFailure tell why.
  bool connect(const QByteArray& name, int flags, int busyTimeoutMs);
  int startSchema(int busyTimeoutMs);  // SQLITE_OK or the failure
  void close();
  bool exec(const char* sql);
  bool initSchema();
  bool loadRoots();
  sqlite3_stmt* prepare(const char* sql);
  LONG childOf(KeyId parent, const QString& name, KeyId* id, bool* failed);
  LONG touch(KeyId id);

  QString FPath;
  pid_t FPid = 0;
  std::uint64_t FEpoch = 0;
  int FLastError = 0;  // the last failing SQLite result, for telling "busy" from real faults
  QString FFailure;  // the last failed open, in words
  bool FInMemory = false;  // connected to the run's memory database, not to the file
  int FBatchDepth = 0;  // open write batches of this thread
  bool FBatchOpen = false;  // the outer transaction of the batch began
  bool FSeenVersion = false;  // FDataVersion holds a value read on this connection
  std::int64_t FDataVersion = 0;
  sqlite3* FDb = nullptr;
  KeyId FRoots[6] = {};
  struct Cached {
    const char* sql;
    sqlite3_stmt* stmt;
  };
  std::vector<Cached> FStatements;
};

}  // namespace zuvreg
