// RegistryChangeStamp: stays while nothing is written, moves on every write from anywhere.
#include "RegistryTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <thread>

namespace {

class RegistryChangeStampTest : public RegistryTest {};

// The cases run in table order on one key and build on each other: "b" is set before it is
// deleted, and Child is created before it is deleted. The last case starts a separate program,
// which inherits ZUV_CONFIG_HOME and so writes to the same database.
TEST_F(RegistryChangeStampTest, StaysWhileReadingAndMovesOnEveryWrite) {
  HKEY key = create("Software\\Stamp");
  ASSERT_EQ(setDword(key, "a", 1), LONG(ERROR_SUCCESS));

  const struct {
    const char* what;
    std::function<void()> write;
  } cases[] = {
      {"value set here", [&] { EXPECT_EQ(setDword(key, "b", 2), LONG(ERROR_SUCCESS)); }},
      {"value deleted", [&] { EXPECT_EQ(RegDeleteValue(key, "b"), LONG(ERROR_SUCCESS)); }},
      {"key created", [&] { RegCloseKey(create("Software\\Stamp\\Child")); }},
      {"key deleted", [&] { EXPECT_EQ(RegDeleteKey(key, "Child"), LONG(ERROR_SUCCESS)); }},
      {"another thread",
       [&] {
         std::thread t([&] { EXPECT_EQ(setDword(key, "t", 3), LONG(ERROR_SUCCESS)); });
         t.join();
       }},
      {"another process",
       [] { EXPECT_EQ(QProcess::execute(ZUV_REGISTRY_TEST_WRITER, {"write", "S", "1"}), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken afresh for each case, so a difference seen below can only come from that case's write.
    const TRegistryStamp before = stamp();
    // Reads leave it alone.
    DWORD type = 0;
    QByteArray data;
    EXPECT_EQ(query(key, "a", &type, &data), LONG(ERROR_SUCCESS));
    keyNames(key);
    valueNames(key);
    EXPECT_EQ(stamp(), before);

    c.write();
    const TRegistryStamp after = stamp();
    EXPECT_NE(after, before);
    // Asking for a stamp must not move it, or a cache keyed on it would never be valid.
    EXPECT_EQ(stamp(), after);
  }
  RegCloseKey(key);
}

TEST_F(RegistryChangeStampTest, AnotherDatabaseNeverGivesAnEqualStamp) {
  const TRegistryStamp first = stamp();
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  // The switch happens inside a running process: the next stamp() has to follow the variable to
  // the other folder's database.
  setenv("ZUV_CONFIG_HOME", other.path().toUtf8().constData(), 1);
  EXPECT_NE(stamp(), first);
  // Back on the first one, on a new connection that cannot know what happened meanwhile.
  setenv("ZUV_CONFIG_HOME", dir().toUtf8().constData(), 1);
  EXPECT_NE(stamp(), first);
}

TEST_F(RegistryChangeStampTest, ADivertedThreadGetsNoStamp) {
  // Even a table with no entries, which would send its calls on to the store, is enough to deny
  // this thread a stamp.
  const TRegistryFunctions table{};
  TRegistryStamp s;
  {
    TRegistryDiversion diversion(&table);
    EXPECT_FALSE(RegistryChangeStamp(&s));
    // Other threads are not diverted.
    std::thread t([] {
      TRegistryStamp other;
      EXPECT_TRUE(RegistryChangeStamp(&other));
    });
    t.join();
  }
  EXPECT_TRUE(RegistryChangeStamp(&s));
  // A null target is answered with false, here on a thread that could otherwise get a stamp.
  EXPECT_FALSE(RegistryChangeStamp(nullptr));
}

}  // namespace
