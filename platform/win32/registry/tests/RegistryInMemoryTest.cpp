// A settings folder that cannot hold the database: the registry lives in memory for the run,
// shared by every thread, and the folder is left as it was.
#include "RegistryTestSupport.h"

#include <QFile>

#include <sqlite3.h>

#include <thread>

#include <unistd.h>

#include "platform/win32/registry/RegistryHealth.h"
#include "platform/win32/registry/RegistryInMemory.h"
#include "platform/win32/registry/RegistryStore.h"
#include "tests/support/BrokenSettingsFolder.h"

namespace {

class RegistryInMemoryTest : public RegistryTest {
 protected:
  // Returns 0 for a missing key or value as well, so the tests store numbers other than 0 to tell
  // the cases apart.
  static DWORD readDword(HKEY root, const QString& path, const QString& name) {
    HKEY h = nullptr;
    DWORD v = 0, size = 4;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
    if (RegQueryValueEx(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS) v = 0;
    RegCloseKey(h);
    return v;
  }
  // A write on this thread and one on another, each read on the other thread, and a registration.
  void writesHoldAcrossThreads() {
    HKEY key = create("Software\\Rerudoza\\Zuv3.0");
    ASSERT_NE(key, nullptr);
    const TRegistryStamp before = stamp();
    EXPECT_EQ(setDword(key, "Volume", 70), LONG(ERROR_SUCCESS));
    EXPECT_NE(stamp(), before) << "caches of what was read must see the write";
    // Joined at once, so the steps run in a fixed order and only the thread changes. The new
    // thread has to find 70 without opening a separate, empty memory store.
    std::thread([] {
      EXPECT_EQ(readDword(HKEY_CURRENT_USER, "Software\\Rerudoza\\Zuv3.0", "Volume"), 70u);
      HKEY h = nullptr;
      ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rerudoza\\Zuv3.0", 0, KEY_ALL_ACCESS, &h),
                LONG(ERROR_SUCCESS));
      EXPECT_EQ(setDword(h, "Balance", 5), LONG(ERROR_SUCCESS));
      RegCloseKey(h);
    }).join();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, "Software\\Rerudoza\\Zuv3.0", "Balance"), 5u);
    RegCloseKey(key);
    const QString server = "CLSID\\{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000001}\\InprocServer32";
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, server, REG_SZ, "zuv.so", 0), LONG(ERROR_SUCCESS));
    WCHAR text[32];
    // RegQueryValue counts in bytes, not characters, so the whole array size is passed.
    LONG size = sizeof(text);
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, server, text, &size), LONG(ERROR_SUCCESS));
    // This constructor reads up to a terminating null, so the text must come back terminated.
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(text)), QString("zuv.so"));
  }
};

TEST_F(RegistryInMemoryTest, AFolderThatCannotHoldTheDatabaseKeepsTheRegistryInMemory) {
  for (const TBrokenSettingsCase& c : kBrokenSettingsCases) {
    SCOPED_TRACE(c.name);
    // A subfolder per kind gives each case its own database path, so the memory store of one case
    // cannot answer for the next.
    const QString root = dir() + "/" + QString::number(int(c.kind));
    ASSERT_TRUE(QDir().mkpath(root));
    setenv("ZUV_CONFIG_HOME", MakeBrokenSettings(c.kind, root).toUtf8().constData(), 1);
    // Taken before the first registry call, so that anything the fallback leaves in the folder
    // shows up in the comparison at the end.
    const QStringList tree = SettingsTree(root);

    // The first call falls back by itself, as a program without the start-up check does.
    writesHoldAcrossThreads();
    QString reason;
    EXPECT_TRUE(zuvreg::HeldInMemory(RegistryDatabasePath(), &reason));
    EXPECT_FALSE(reason.isEmpty());

    // The check says so once the store is in memory, and starts nothing over.
    const TRegistryCheck check = CheckRegistryDatabase(0);
    EXPECT_EQ(check.health, TRegistryHealth::Unusable);
    EXPECT_EQ(check.path, RegistryDatabasePath());
    EXPECT_FALSE(check.detail.isEmpty());
    // The value written before the check is still there, so the check did not replace the store in
    // memory.
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, "Software\\Rerudoza\\Zuv3.0", "Volume"), 70u);
    EXPECT_EQ(SettingsTree(root), tree) << "nothing is written into the folder";
  }
}

TEST_F(RegistryInMemoryTest, ADatabaseTheFolderOnlyLetsUsReadLeavesTheRegistryInMemory) {
  // Root may write whatever the mode bits say, so the folder would not be read-only at all.
  if (geteuid() == 0) GTEST_SKIP() << "file rights do not stop root";
  // Has to be the folder RegistryDatabasePath() points into, since sqlite3_open creates a file but
  // no folders.
  const QString folder = dir() + "/rerudoza";
  ASSERT_TRUE(QDir().mkpath(folder));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(RegistryDatabasePath()).constData(), &db), SQLITE_OK);
  // SQLite writes the file only when there is something to store, so a table is needed to have a
  // real, readable database on disk.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other(a); INSERT INTO other VALUES(1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner;
  ASSERT_TRUE(QFile::setPermissions(RegistryDatabasePath(), QFile::ReadOwner));
  // Without the write right on the folder, SQLite cannot create its journal files beside the
  // database either.
  ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
  const QStringList tree = SettingsTree(dir());

  // The check comes first here, unlike in the test above, so falling back to memory has to work
  // from either starting point.
  const TRegistryCheck check = CheckRegistryDatabase(0);
  EXPECT_EQ(check.health, TRegistryHealth::Unusable) << check.detail.toStdString();
  writesHoldAcrossThreads();
  EXPECT_EQ(SettingsTree(dir()), tree);
  // Gives the write right back, or the temporary folder could not be emptied when the test ends.
  QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
}

// Memory is a fallback only for a store that never worked from its file. Once it has, losing the
// file must surface as errors, because an empty registry in memory would look as if the saved
// settings were gone.
TEST_F(RegistryInMemoryTest, AStoreThatWorkedFromItsFileNeverStartsOverInMemory) {
  HKEY key = create("Software\\Kept");
  ASSERT_EQ(setDword(key, "a", 1), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  // The file gives way to a folder under the running process.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(RegistryDatabasePath() + suffix);
  // A folder at the database's own path makes opening it as a file fail, also for a new
  // connection.
  ASSERT_TRUE(QDir().mkpath(RegistryDatabasePath()));
  // An open connection would go on working on the removed file through its descriptor; dropping it
  // forces a new open, which meets the folder.
  zuvreg::TRegistryStore::ForgetConnections();

  EXPECT_NE(setDword(HKEY_CURRENT_USER, "b", 2), LONG(ERROR_SUCCESS));
  DWORD size = 0;
  // Reading must fail too, and the path must not be marked as held in memory.
  EXPECT_NE(RegQueryValueEx(HKEY_CURRENT_USER, "b", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
  EXPECT_FALSE(zuvreg::HeldInMemory(RegistryDatabasePath()));
}

}  // namespace
