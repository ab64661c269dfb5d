// Several threads and processes on one database: concurrent writers, and writers killed at any moment.
#include "RegistryTestSupport.h"

#include <sqlite3.h>

#include <csignal>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The writer helper, with its standard output on a pipe.
class Writer {
 public:
  // If the pipe or the spawn fails, FPid is -1 and started() is false, so tests assert started()
  // before using the writer.
  explicit Writer(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; its copy of the read end is
    // closed, since only the test reads.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), ZUV_REGISTRY_TEST_WRITER);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number and may leave the pid unspecified on failure, hence the
    // reset to -1 that started() and the destructor rely on.
    if (posix_spawn(&FPid, ZUV_REGISTRY_TEST_WRITER, &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end. While it stayed open, readLine() would block after
    // the child's exit instead of seeing the end of output.
    close(fds[1]);
    FOut = fds[0];
  }
  // Ends a writer that a failed assertion left running, and reaps it so that no zombie remains.
  // After wait() FPid is -1 and only the pipe is left to close.
  ~Writer() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) close(FOut);
  }

  bool started() const { return FPid > 0; }
  // One line of output; false at end of output.
  bool readLine(std::string* line) {
    line->clear();
    char c;
    // Reads byte by byte so that nothing beyond the newline is taken from the pipe. A last line
    // without a newline gives false, though its text stays in *line.
    while (read(FOut, &c, 1) == 1) {
      if (c == '\n') return true;
      *line += c;
    }
    return false;
  }
  // Returns the raw status: 0 means a normal exit with code 0, and a kill shows through
  // WIFSIGNALED. Clearing FPid keeps the destructor from signalling a pid the system may have
  // reused.
  int wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return status;
  }
  // Only sends the signal; wait() must follow to collect the process. Call it only while started()
  // holds, because kill() takes pid -1 to mean every process it may signal.
  void killHard() { kill(FPid, SIGKILL); }

 private:
  pid_t FPid = -1;
  int FOut = -1;
};

// Callers must look at *rc, as a missing value also returns 0. A value of another type or length
// is turned into ERROR_INVALID_DATA, so stored bytes are never mistaken for a number.
DWORD ReadDword(HKEY h, const QString& name, LONG* rc) {
  DWORD v = 0, size = 4, type = 0;
  *rc = RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  if (*rc == ERROR_SUCCESS && (type != REG_DWORD || size != 4)) *rc = ERROR_INVALID_DATA;
  return v;
}

using RegistryConcurrencyTest = RegistryTest;

// The threads share one handle and also write through a key of their own. Names carry the thread
// number ("2-57"), so none collide: 4 threads with 100 writes must leave exactly 400 values and 4
// subkeys under the shared key.
TEST_F(RegistryConcurrencyTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4, kCount = 100;
  HKEY shared = create("Software\\Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      HKEY own = create(QString("Software\\Threads\\T%1").arg(t));
      for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(setDword(shared, QString("%1-%2").arg(t).arg(i), DWORD(i)), LONG(ERROR_SUCCESS));
        EXPECT_EQ(setDword(own, QString("v%1").arg(i), DWORD(i)), LONG(ERROR_SUCCESS));
      }
      RegCloseKey(own);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(valueNames(shared).size(), size_t(kThreads * kCount));
  EXPECT_EQ(keyNames(shared).size(), size_t(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    HKEY own = nullptr;
    ASSERT_EQ(RegOpenKeyEx(shared, QString("T%1").arg(t), 0, KEY_READ, &own), LONG(ERROR_SUCCESS));
    EXPECT_EQ(valueNames(own).size(), size_t(kCount));
    RegCloseKey(own);
  }
  RegCloseKey(shared);
}

// Three processes write at once: the two writers and this one. "done" and exit status 0 show that
// a writer finished, and the counts afterwards show that no write was lost to another's lock.
TEST_F(RegistryConcurrencyTest, TwoWritersAtOnceLoseNothing) {
  constexpr int kCount = 150;
  Writer a({"write", "A", std::to_string(kCount)});
  Writer b({"write", "B", std::to_string(kCount)});
  ASSERT_TRUE(a.started() && b.started());
  // This process writes too while they run.
  HKEY mine = create("Software\\Race\\Parent");
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(setDword(mine, QString("P%1").arg(i), DWORD(i)), LONG(ERROR_SUCCESS));
  RegCloseKey(mine);
  std::string line;
  EXPECT_TRUE(a.readLine(&line));
  EXPECT_EQ(line, "done");
  EXPECT_TRUE(b.readLine(&line));
  EXPECT_EQ(line, "done");
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);

  HKEY race = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &race), LONG(ERROR_SUCCESS));
  // The list is in name order, so it matches whichever process happened to create its key first.
  EXPECT_EQ(keyNames(race), (std::vector<QString>{"A", "B", "Parent", "Shared"}));
  for (const char* prefix : {"A", "B"}) {
    HKEY own = nullptr;
    ASSERT_EQ(RegOpenKeyEx(race, prefix, 0, KEY_READ, &own), LONG(ERROR_SUCCESS));
    EXPECT_EQ(keyNames(own).size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
      HKEY k = nullptr;
      ASSERT_EQ(RegOpenKeyEx(own, QString("K%1").arg(i), 0, KEY_READ, &k), LONG(ERROR_SUCCESS)) << prefix << i;
      LONG rc = 0;
      EXPECT_EQ(ReadDword(k, "v", &rc), DWORD(i));
      EXPECT_EQ(rc, LONG(ERROR_SUCCESS));
      RegCloseKey(k);
    }
    RegCloseKey(own);
  }
  // Both writers' values in the shared key, each writer's in its own order.
  HKEY shared = nullptr;
  ASSERT_EQ(RegOpenKeyEx(race, "Shared", 0, KEY_READ, &shared), LONG(ERROR_SUCCESS));
  const std::vector<QString> names = valueNames(shared);
  EXPECT_EQ(names.size(), size_t(2 * kCount));
  // Values are expected in the order they were written. Each writer has its own counter, so any
  // interleaving of the two passes, but a gap or a swap within one writer's numbers fails. mid(2)
  // skips the two characters before the number.
  int nextA = 0, nextB = 0;
  for (const QString& n : names) {
    int& next = n.startsWith('A') ? nextA : nextB;
    EXPECT_EQ(n.mid(2).toInt(), next++) << n.toStdString();
  }
  RegCloseKey(shared);
  RegCloseKey(race);
}

TEST_F(RegistryConcurrencyTest, AWriterKilledAtAnyMomentLeavesEveryCommittedValue) {
  Writer w({"loop", "X"});
  ASSERT_TRUE(w.started());
  std::string line;
  // The highest number the writer has reported. Reading stops at 300, or earlier if the output
  // ends, which the assertion below catches. The writer may be further along by the time it is
  // killed.
  long last = -1;
  while (last < 300 && w.readLine(&line)) last = std::stol(line);
  ASSERT_GE(last, 300);
  w.killHard();
  // Proves that the signal ended the writer, not an exit of its own.
  EXPECT_TRUE(WIFSIGNALED(w.wait()));

  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Killed\\X", 0, KEY_ALL_ACCESS, &h), LONG(ERROR_SUCCESS));
  // Checks just the reported numbers, 0 to last; later ones may or may not have been committed
  // before the kill.
  for (long i = 0; i <= last; ++i) {
    LONG rc = 0;
    EXPECT_EQ(ReadDword(h, QString("N%1").arg(i), &rc), DWORD(i));
    ASSERT_EQ(rc, LONG(ERROR_SUCCESS)) << i;
  }
  EXPECT_EQ(setDword(h, "after", 1), LONG(ERROR_SUCCESS));
  RegCloseKey(h);
}

TEST_F(RegistryConcurrencyTest, AWriterKilledInsideATransactionLeavesNoTrace) {
  Writer w({"hold"});
  ASSERT_TRUE(w.started());
  std::string line;
  // Waiting for this line ensures that the writer has reached its holding state before the reads
  // below, so they really run beside it.
  ASSERT_TRUE(w.readLine(&line));
  ASSERT_EQ(line, "holding");

  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Held", 0, KEY_ALL_ACCESS, &h), LONG(ERROR_SUCCESS));
  LONG rc = 0;
  // Readers are not blocked by the open transaction and do not see it.
  EXPECT_EQ(ReadDword(h, "committed", &rc), 1u);
  // Only rc matters here; the returned number is 0 for a missing value.
  ReadDword(h, "uncommitted", &rc);
  EXPECT_EQ(rc, LONG(ERROR_FILE_NOT_FOUND));

  w.killHard();
  EXPECT_TRUE(WIFSIGNALED(w.wait()));

  EXPECT_EQ(ReadDword(h, "committed", &rc), 1u);
  EXPECT_EQ(rc, LONG(ERROR_SUCCESS));
  ReadDword(h, "uncommitted", &rc);
  EXPECT_EQ(rc, LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(setDword(h, "after", 2), LONG(ERROR_SUCCESS));  // the write lock died with the writer
  // Enumeration follows the order of writing, not the alphabet, so "committed" comes before
  // "after".
  EXPECT_EQ(valueNames(h), (std::vector<QString>{"committed", "after"}));
  RegCloseKey(h);

  // A separate SQLite connection inspects the file itself. integrity_check gives a single row "ok"
  // when it finds no damage, and the statement is finalized first because sqlite3_close refuses
  // while one is still open.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryDatabasePath().toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

}  // namespace
