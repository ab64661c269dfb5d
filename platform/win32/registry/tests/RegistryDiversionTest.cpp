/*
 * Checks that a TRegistryDiversion sends the registry calls of the thread that made it through a
 * function table, and that its end restores what was there before. The recording table logs calls,
 * hands out a fake handle for created keys and passes other work on through
 * RegistryStoreFunctions(), which reaches the store directly. Afterwards the tests compare the log
 * with what the store really holds. The log is static and shared between threads, so a mutex
 * guards its writes and SetUp empties it.
 */
#include "RegistryTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Only ever compared, never passed to the store, so it has to differ from any handle the store
// hands out.
const HKEY kFakeKey = reinterpret_cast<HKEY>(ULONG_PTR(0x12345679));

// A table that records what it is asked and swallows writes, reaching the store for the rest.
struct Recorder {
  static std::mutex mutex;
  static std::vector<QString> calls;
  // Locked because a call wrongly diverted from another thread would be logged at the same time as
  // this thread's own.
  static void note(const QString& call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
  }

  static LONG CreateKeyEx(HKEY, const QString& sub, DWORD, const QString&, DWORD, REGSAM, const void*, HKEY* out,
                          DWORD*) {
    note("create " + sub);
    *out = kFakeKey;
    return ERROR_SUCCESS;
  }
  static LONG SetValueEx(HKEY h, const QString& name, DWORD r, DWORD type, const BYTE* data, DWORD cb) {
    note("set " + name);
    // Swallows writes to the fake key and to handles with the top bit set, as the predefined roots
    // have. With 8-byte handles the shift is 63, which leaves just that bit. A handle from the
    // store falls through and is really written.
    if (h == kFakeKey || (ULONG_PTR(h) >> (sizeof(ULONG_PTR) * 8 - 1))) return ERROR_SUCCESS;
    return RegistryStoreFunctions().RegSetValueEx(h, name, r, type, data, cb);
  }
  static LONG CloseKey(HKEY h) {
    note("close");
    return h == kFakeKey ? LONG(ERROR_SUCCESS) : RegistryStoreFunctions().RegCloseKey(h);
  }
  static LONG EnumKeyEx(HKEY h, DWORD i, WCHAR* n, DWORD* cn, DWORD* r, WCHAR* c, DWORD* cc, FILETIME* ft) {
    // The fake key looks empty. Enumeration is not logged, which is why the expected list in the
    // test has no entry for it.
    if (h == kFakeKey) return ERROR_NO_MORE_ITEMS;
    return RegistryStoreFunctions().RegEnumKeyEx(h, i, n, cn, r, c, cc, ft);
  }
};
std::mutex Recorder::mutex;
std::vector<QString> Recorder::calls;

// Entries left empty go to the store.
TRegistryFunctions RecordingTable() {
  // The braces null the entries that are not assigned below, and a null entry means the store is
  // used.
  TRegistryFunctions t{};
  t.RegCreateKeyEx = Recorder::CreateKeyEx;
  t.RegSetValueEx = Recorder::SetValueEx;
  t.RegCloseKey = Recorder::CloseKey;
  t.RegEnumKeyEx = Recorder::EnumKeyEx;
  return t;
}

class RegistryDiversionTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    Recorder::calls.clear();
  }
  // Asks the store directly, so the answer does not depend on a diversion and leaves nothing in
  // the log.
  static bool exists(const QString& path) {
    HKEY h = nullptr;
    const LONG rc = RegistryStoreFunctions().RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &h);
    if (rc == ERROR_SUCCESS) RegistryStoreFunctions().RegCloseKey(h);
    return rc == ERROR_SUCCESS;
  }
};

TEST_F(RegistryDiversionTest, OnlyTheDivertingThreadIsDiverted) {
  const TRegistryFunctions table = RecordingTable();
  HKEY before = create("Software\\Before");  // a real key opened before the diversion

  // Forces the overlap: 1 means the diversion is in place, 2 means the other thread has finished
  // its calls. The diversion stays active throughout, so those calls prove that it is bound to one
  // thread.
  std::atomic<int> stage{0};
  std::thread other([&] {
    while (stage.load() < 1) std::this_thread::yield();
    // Meanwhile this thread still reaches the store.
    HKEY h = create("Software\\OtherThread");
    EXPECT_NE(h, kFakeKey);
    EXPECT_EQ(setDword(h, "v", 1), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(h), LONG(ERROR_SUCCESS));
    stage = 2;
  });
  {
    TRegistryDiversion diversion(&table);
    EXPECT_EQ(ThreadRegistryFunctions(), &table);
    stage = 1;
    while (stage.load() < 2) std::this_thread::yield();

    HKEY h = create("Software\\Diverted");
    EXPECT_EQ(h, kFakeKey);
    EXPECT_EQ(setDword(h, "v", 1), LONG(ERROR_SUCCESS));
    // Reported as a success but swallowed; the query after the diversion confirms that the store
    // never got it.
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, "onRoot", 1), LONG(ERROR_SUCCESS));
    LONG rc = 0;
    enumKey(h, 0, &rc);
    EXPECT_EQ(rc, LONG(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(RegCloseKey(h), LONG(ERROR_SUCCESS));
    // A real handle still writes, and functions the table leaves empty reach the store.
    EXPECT_EQ(setDword(before, "during", 7), LONG(ERROR_SUCCESS));
    DWORD type = 0;
    QByteArray data;
    EXPECT_EQ(query(before, "during", &type, &data), LONG(ERROR_SUCCESS));
  }
  other.join();
  EXPECT_EQ(ThreadRegistryFunctions(), nullptr);

  EXPECT_FALSE(exists("Software\\Diverted"));
  EXPECT_TRUE(exists("Software\\OtherThread"));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, "onRoot", nullptr, nullptr, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  // Exactly the diverting thread's calls were recorded.
  EXPECT_EQ(Recorder::calls,
            (std::vector<QString>{"create Software\\Diverted", "set v", "set onRoot", "close", "set during"}));
  RegCloseKey(before);
}

// The innermost table replaces the outer one and does not stack on it: with an empty inner table,
// create() gets a real key and not the outer table's fake one. Leaving the inner scope brings the
// outer table back, and leaving both brings back none.
TEST_F(RegistryDiversionTest, DiversionsNestAndRestore) {
  const TRegistryFunctions outer = RecordingTable();
  TRegistryFunctions inner{};  // all empty: straight to the store
  {
    TRegistryDiversion a(&outer);
    {
      TRegistryDiversion b(&inner);
      EXPECT_EQ(ThreadRegistryFunctions(), &inner);
      HKEY h = create("Software\\Inner");
      EXPECT_NE(h, kFakeKey);
      RegCloseKey(h);
    }
    EXPECT_EQ(ThreadRegistryFunctions(), &outer);
    EXPECT_EQ(create("Software\\Outer"), kFakeKey);
  }
  EXPECT_EQ(ThreadRegistryFunctions(), nullptr);
  EXPECT_TRUE(exists("Software\\Inner"));
  EXPECT_FALSE(exists("Software\\Outer"));
}

}  // namespace
