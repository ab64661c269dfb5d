/*
 * Drives the registry calls as a program would and checks result codes, types, sizes, order and
 * rights. The usual path is to make a key, write values through the fixture's helpers, then read
 * them back by another handle, in another spelling or from another thread. A new thread has its
 * own connection, so what it reads was really committed by the first. The fixture tests count on a
 * tree that starts out empty. The path test runs without the fixture and puts the environment
 * variables it saved back itself, and the last test watches a write batch from outside while it is
 * still open.
 */
#include "RegistryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

// The label is both the name of the value in the registry and the text shown when a check fails,
// so labels must differ from one another.
struct TypeCase {
  const char* label;
  DWORD type;
  QByteArray data;
};

// Takes ints so that 0xFF or 0x80 can stand in a list without a narrowing error where char is
// signed; the cast keeps the low 8 bits.
QByteArray Bytes(std::initializer_list<int> v) {
  QByteArray b;
  for (int x : v) b.append(char(x));
  return b;
}

// The type is a tag and not a check on the data: a REG_DWORD of 2 bytes and the unknown type
// 0x1234 must come back exactly as written.
TEST_F(RegistryTest, EveryValueTypeRoundTripsWithTypeAndSize) {
  QByteArray big(100000, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats. It starts with
  // a zero, so data cut at a NUL or moved by one byte would show.
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  const TypeCase cases[] = {
      {"none-empty", REG_NONE, QByteArray()},
      {"none-bytes", REG_NONE, Bytes({1, 2, 3})},
      {"sz", REG_SZ, utf16z(QStringLiteral("Hello, 세계"))},
      {"sz-empty", REG_SZ, utf16z(QString())},
      {"expand-sz", REG_EXPAND_SZ, utf16z(QStringLiteral("%HOME%\\x"))},
      {"binary", REG_BINARY, Bytes({0x0A, 0xFF, 0x00, 0x80})},
      {"binary-empty", REG_BINARY, QByteArray()},
      {"binary-big", REG_BINARY, big},
      {"dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
      {"dword-short", REG_DWORD, Bytes({0x01, 0x02})},
      {"dword-be", REG_DWORD_BIG_ENDIAN, Bytes({0x12, 0x34, 0x56, 0x78})},
      {"multi-sz", REG_MULTI_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
      {"qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"odd-type", 0x1234, Bytes({9})},
  };
  HKEY h = create("Software\\Types");
  for (const TypeCase& c : cases) ASSERT_EQ(setBytes(h, c.label, c.type, c.data), LONG(ERROR_SUCCESS)) << c.label;
  RegCloseKey(h);

  // Read back through a fresh handle and a fresh connection (another thread).
  std::thread([&] {
    // The lambda uses cases by reference, which is sound because the thread is joined before the
    // test goes on. An ASSERT in here leaves the lambda only, not the test.
    HKEY r = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Types", 0, KEY_READ, &r), LONG(ERROR_SUCCESS));
    for (const TypeCase& c : cases) {
      // Starts at a value no case uses. REG_NONE is 0, so starting from 0 would hide a type that
      // was never written.
      DWORD type = 0xDEAD;
      QByteArray data;
      ASSERT_EQ(query(r, c.label, &type, &data), LONG(ERROR_SUCCESS)) << c.label;
      EXPECT_EQ(type, c.type) << c.label;
      EXPECT_EQ(data, c.data) << c.label;
    }
    RegCloseKey(r);
  }).join();
}

TEST_F(RegistryTest, QueryTellsSizeThenDataAndRefusesSmallBuffers) {
  HKEY h = create("Software\\Query");
  const QByteArray text = utf16z("abcdef");  // 14 bytes
  ASSERT_EQ(setBytes(h, "Text", REG_SZ, text), LONG(ERROR_SUCCESS));

  DWORD type = 0, size = 0;
  // A null buffer with a size asks how much room is needed and succeeds. The lower-case name also
  // finds "Text".
  EXPECT_EQ(RegQueryValueEx(h, "text", nullptr, &type, nullptr, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 14u);

  BYTE small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  size = sizeof small;
  // The size goes in as the room there is, 4, and comes out as the room needed, 14, along with the
  // error.
  EXPECT_EQ(RegQueryValueEx(h, "Text", nullptr, &type, small, &size), LONG(ERROR_MORE_DATA));
  EXPECT_EQ(size, 14u);

  BYTE exact[14];
  size = 14;
  // A buffer of exactly the needed size is enough, and the type may be left out.
  EXPECT_EQ(RegQueryValueEx(h, "Text", nullptr, nullptr, exact, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(exact), 14), text);

  // Existence test without type or size, a missing value, and data without a size.
  EXPECT_EQ(RegQueryValueEx(h, "Text", nullptr, nullptr, nullptr, nullptr), LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegQueryValueEx(h, "Missing", nullptr, &type, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  // Refused for the arguments alone, although the handle and the value are good.
  EXPECT_EQ(RegQueryValueEx(h, "Text", nullptr, nullptr, exact, nullptr), LONG(ERROR_INVALID_PARAMETER));

  // The default value has the empty name.
  EXPECT_EQ(RegQueryValueEx(h, QString(), nullptr, &type, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(setDword(h, QString(), 7), LONG(ERROR_SUCCESS));
  // Written under a null QString and read under "": both are the empty name and so the same value.
  EXPECT_EQ(RegQueryValueEx(h, "", nullptr, &type, nullptr, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(h);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  HKEY h = create("Software\\MixedCase\\Ärger");
  ASSERT_EQ(setDword(h, "ValueName", 1), LONG(ERROR_SUCCESS));
  // Replaces the data of the first write without adding a second value or changing the spelling.
  ASSERT_EQ(setDword(h, "VALUENAME", 2), LONG(ERROR_SUCCESS));
  RegCloseKey(h);

  HKEY other = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\äRGER", 0, QString(), 0, KEY_ALL_ACCESS, nullptr,
                           &other, &disposition),
            LONG(ERROR_SUCCESS));
  // Every component differs in case from the path created above, "äRGER" beyond ASCII too. Had one
  // of them not matched, a new key would have been made and reported.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // One name, in the spelling of the first write, while the data checked below is that of the
  // second.
  EXPECT_EQ(valueNames(other), std::vector<QString>{"ValueName"});
  DWORD type = 0;
  QByteArray data;
  ASSERT_EQ(query(other, "valuename", &type, &data), LONG(ERROR_SUCCESS));
  EXPECT_EQ(data, Bytes({2, 0, 0, 0}));
  RegCloseKey(other);

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\MIXEDCASE", 0, KEY_READ, &parent), LONG(ERROR_SUCCESS));
  // Opening the key as "äRGER" did not rename it.
  EXPECT_EQ(keyNames(parent), std::vector<QString>{QStringLiteral("Ärger")});
  RegCloseKey(parent);
}

TEST_F(RegistryTest, SubkeysEnumerateSortedAndValuesInCreationOrder) {
  HKEY h = create("Software\\Order");
  for (const char* k : {"delta", "Bravo", "charlie", "Alpha", "alpha2", "_under"}) {
    HKEY c = create(k, h);
    RegCloseKey(c);
  }
  // Compared upper-cased, so "_" (0x5F) sorts after the letters.
  EXPECT_EQ(keyNames(h), (std::vector<QString>{"Alpha", "alpha2", "Bravo", "charlie", "delta", "_under"}));

  // Values, unlike subkeys, are listed in the order they were made. Overwriting "Alpha" leaves it
  // second, while "mid", deleted and made again as "Mid", moves to the end.
  for (const char* v : {"zeta", "Alpha", "mid", "beta"}) ASSERT_EQ(setDword(h, v, 1), LONG(ERROR_SUCCESS));
  ASSERT_EQ(setDword(h, "ALPHA", 2), LONG(ERROR_SUCCESS));  // overwriting keeps the place
  ASSERT_EQ(RegDeleteValue(h, "mid"), LONG(ERROR_SUCCESS));
  ASSERT_EQ(setDword(h, "Mid", 3), LONG(ERROR_SUCCESS));  // a new value goes last
  EXPECT_EQ(valueNames(h), (std::vector<QString>{"zeta", "Alpha", "beta", "Mid"}));

  // Sets both maxima checked below: the name has 24 characters, and 37 bytes exceed the 4 of each
  // DWORD.
  ASSERT_EQ(setBytes(h, "a-rather-long-value-name", REG_BINARY, QByteArray(37, 'x')), LONG(ERROR_SUCCESS));
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  FILETIME ft{};
  ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                            &maxData, nullptr, &ft),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(subKeys, 6u);
  EXPECT_EQ(maxSubKey, 7u);  // "charlie"
  EXPECT_EQ(values, 5u);
  EXPECT_EQ(maxValueName, 24u);
  EXPECT_EQ(maxData, 37u);
  // The high half counts steps of 2^32 units of 100 ns, about 429 seconds each, so any real time
  // since 1601 makes it nonzero.
  EXPECT_NE(ft.dwHighDateTime, 0u);

  // Past the end, and a name buffer that is too small (room for the NUL counts).
  LONG rc = 0;
  // Six subkeys have the indexes 0 to 5, so 6 is the first one past the end.
  enumKey(h, 6, &rc);
  EXPECT_EQ(rc, LONG(ERROR_NO_MORE_ITEMS));
  WCHAR name[8];
  // Index 3 is "charlie": 7 characters and the NUL need 8, so 7 is one short.
  DWORD len = 7;
  EXPECT_EQ(RegEnumKeyEx(h, 3, name, &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_MORE_DATA));
  len = 8;
  EXPECT_EQ(RegEnumKeyEx(h, 3, name, &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_SUCCESS));
  // The length comes back without the NUL, 7 and not the 8 passed in.
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(QString(reinterpret_cast<QChar*>(name)), "charlie");

  // Value enumeration with a small data buffer reports the size needed.
  WCHAR vname[40];
  DWORD vlen = 40, type = 0, cb = 4;
  BYTE data[4];
  // Index 4 is the long name, which fits in 40 characters, so the error can only be about the
  // 4-byte data buffer.
  EXPECT_EQ(RegEnumValue(h, 4, vname, &vlen, nullptr, &type, data, &cb), LONG(ERROR_MORE_DATA));
  EXPECT_EQ(cb, 37u);
  RegCloseKey(h);
}

TEST_F(RegistryTest, PathsBelowTheRootAndTheKeyItself) {
  // The leading and the trailing "\" are ignored; the key is opened below without them.
  HKEY h = create("\\Software\\Paths\\Deep\\");
  ASSERT_EQ(setDword(h, "v", 5), LONG(ERROR_SUCCESS));

  HKEY same = nullptr;
  // An empty path opens the key of the handle again, under a handle of its own that is closed
  // separately.
  ASSERT_EQ(RegOpenKeyEx(h, QString(), 0, KEY_READ, &same), LONG(ERROR_SUCCESS));
  EXPECT_NE(same, h);
  EXPECT_EQ(valueNames(same), std::vector<QString>{"v"});
  RegCloseKey(same);
  RegCloseKey(h);

  HKEY deep = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Paths\\Deep", 0, KEY_READ, &deep), LONG(ERROR_SUCCESS));
  RegCloseKey(deep);
  // deep still holds the number of the closed handle from above; the failed open must reset it to
  // null.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Paths\\Nope", 0, KEY_READ, &deep), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(deep, nullptr);
  // The same path under another hive is a different place, and nothing was made there.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Paths", 0, KEY_READ, &deep), LONG(ERROR_FILE_NOT_FOUND));

  // Values directly on a hive root.
  ASSERT_EQ(setDword(HKEY_CURRENT_USER, "RootValue", 9), LONG(ERROR_SUCCESS));
  DWORD type = 0;
  QByteArray data;
  // The predefined handle is used directly, with no open before and no close after.
  EXPECT_EQ(query(HKEY_CURRENT_USER, "rootvalue", &type, &data), LONG(ERROR_SUCCESS));

  // Key names longer than 255 characters are refused.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QString(256, 'k'), 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &deep,
                           nullptr),
            LONG(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, ClassesRootIsMachineSoftwareClasses) {
  // Written through one name of the branch and read through the other, first from the classes side
  // and then, with ".mkv", from the machine side.
  HKEY h = create("CLSID\\{00000000-0000-0000-0000-000000000001}", HKEY_CLASSES_ROOT);
  ASSERT_EQ(setBytes(h, QString(), REG_SZ, utf16z("Filter")), LONG(ERROR_SUCCESS));
  RegCloseKey(h);

  HKEY viaMachine = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}", 0,
                         KEY_READ, &viaMachine),
            LONG(ERROR_SUCCESS));
  DWORD type = 0;
  QByteArray data;
  EXPECT_EQ(query(viaMachine, QString(), &type, &data), LONG(ERROR_SUCCESS));
  EXPECT_EQ(data, utf16z("Filter"));
  RegCloseKey(viaMachine);

  HKEY machineSide = create("Software\\Classes\\.mkv", HKEY_LOCAL_MACHINE);
  RegCloseKey(machineSide);
  HKEY classesSide = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".MKV", 0, KEY_READ, &classesSide), LONG(ERROR_SUCCESS));
  RegCloseKey(classesSide);
}

TEST_F(RegistryTest, DispositionTellsNewFromExisting) {
  HKEY h = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Disp\\A", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h,
                           &disposition),
            LONG(ERROR_SUCCESS));
  // "Software\Disp" is made on the way as well, but the answer speaks of "A" alone.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Disp\\A", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h,
                           &disposition),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(h);
  // Only the last component decides: an existing parent with a new child is new.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Disp\\A\\B", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h,
                           &disposition),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(h);
}

// Deletes a tree the way callers must: children first, last index to first.
void DeleteTree(HKEY parent, const QString& name) {
  // A failed ASSERT in a helper returns from this level only. The callers further up run on, and
  // their own RegDeleteKey then fails because the child is still there.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyEx(parent, name, 0, KEY_ALL_ACCESS, &h), LONG(ERROR_SUCCESS));
  DWORD count = 0, maxLen = 0;
  ASSERT_EQ(RegQueryInfoKey(h, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            LONG(ERROR_SUCCESS));
  // maxLen leaves out the NUL, hence the extra character. A buffer of this size holds every subkey
  // name at this level.
  std::vector<WCHAR> buffer(maxLen + 1);
  // Going down, the removal of entry i does not move those still to come. With count 3 the indexes
  // are 2, 1, 0, and the test before the decrement ends the loop although DWORD has no negative
  // values.
  for (DWORD i = count; i-- > 0;) {
    // Set again in each round, because the call replaces it with the length of the name.
    DWORD len = maxLen + 1;
    ASSERT_EQ(RegEnumKeyEx(h, i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_SUCCESS));
    // Each level has its own buffer, and the name is copied into a QString, so the recursion
    // cannot overwrite it.
    DeleteTree(h, QString(reinterpret_cast<QChar*>(buffer.data()), len));
  }
  RegCloseKey(h);
  ASSERT_EQ(RegDeleteKey(parent, name), LONG(ERROR_SUCCESS));
}

TEST_F(RegistryTest, DeleteRefusesKeysWithSubkeysAndRecursiveDeleteWorks) {
  // Each key gets a value as well, which shows that values do not stand in the way of a delete as
  // subkeys do.
  for (const char* p : {"Software\\Tree\\a\\x", "Software\\Tree\\a\\y\\z", "Software\\Tree\\B", "Software\\Tree\\c"}) {
    HKEY h = create(p);
    ASSERT_EQ(setDword(h, "v", 1), LONG(ERROR_SUCCESS));
    RegCloseKey(h);
  }
  // The refusal comes from the subkeys and not from rights, since a predefined handle has full
  // access.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tree"), LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tree\\a"), LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Tree\\missing"), LONG(ERROR_FILE_NOT_FOUND));

  HKEY software = create("Software");
  DeleteTree(software, "Tree");
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyEx(software, "Tree", 0, KEY_READ, &gone), LONG(ERROR_FILE_NOT_FOUND));
  // Holds because the test began with nothing else below "Software".
  EXPECT_TRUE(keyNames(software).empty());
  RegCloseKey(software);

  // Hive roots and the classes root stay.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, QString()), LONG(ERROR_ACCESS_DENIED));
  // A key directly below the classes root can be deleted; only the root itself is protected.
  HKEY empty = create("Empty", HKEY_CLASSES_ROOT);
  RegCloseKey(empty);
  ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Empty"), LONG(ERROR_SUCCESS));
  // Reaches the classes root by its machine path. The key "Empty" is gone again by now, so the
  // refusal does not come from it.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), LONG(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryTest, HandlesOfDeletedKeysFail) {
  HKEY h = create("Software\\Doomed");
  ASSERT_EQ(setDword(h, "v", 1), LONG(ERROR_SUCCESS));
  // Deletes the key while h is open. The handle stays in the table with the id of the lost key,
  // which is why the calls below give ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Doomed"), LONG(ERROR_SUCCESS));

  DWORD type = 0, size = 0;
  HKEY child = nullptr;
  LONG rc = 0;
  EXPECT_EQ(RegQueryValueEx(h, "v", nullptr, &type, nullptr, &size), LONG(ERROR_KEY_DELETED));
  EXPECT_EQ(setDword(h, "v", 2), LONG(ERROR_KEY_DELETED));
  EXPECT_EQ(RegOpenKeyEx(h, QString(), 0, KEY_READ, &child), LONG(ERROR_KEY_DELETED));
  EXPECT_EQ(RegCreateKeyEx(h, "c", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), LONG(ERROR_KEY_DELETED));
  enumKey(h, 0, &rc);
  EXPECT_EQ(rc, LONG(ERROR_KEY_DELETED));
  EXPECT_EQ(RegFlushKey(h), LONG(ERROR_KEY_DELETED));

  // A key made again under the same name is a different key.
  HKEY again = create("Software\\Doomed");
  // The old handle goes by id and not by path, so it must not reach the new key of the same name;
  // the next line checks that nothing was written there.
  EXPECT_EQ(setDword(h, "v", 2), LONG(ERROR_KEY_DELETED));
  EXPECT_TRUE(valueNames(again).empty());
  RegCloseKey(again);
  // Closing concerns the handle alone and works although its key is gone.
  EXPECT_EQ(RegCloseKey(h), LONG(ERROR_SUCCESS));
}

TEST_F(RegistryTest, InvalidHandlesAndBadArguments) {
  HKEY closed = create("Software\\Closed");
  ASSERT_EQ(RegCloseKey(closed), LONG(ERROR_SUCCESS));
  // Odd, while the table gives out multiples of 4, so it cannot be a real handle.
  const HKEY bogus = reinterpret_cast<HKEY>(ULONG_PTR(0x12345679));
  // Four ways to be invalid: null, already closed, never given out, and predefined but without a
  // hive in this store.
  for (HKEY bad : {HKEY(nullptr), closed, bogus, HKEY_PERFORMANCE_DATA}) {
    DWORD size = 0;
    HKEY out = nullptr;
    LONG rc = 0;
    EXPECT_EQ(RegQueryValueEx(bad, "v", nullptr, nullptr, nullptr, &size), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(setDword(bad, "v", 1), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegOpenKeyEx(bad, "x", 0, KEY_READ, &out), LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegDeleteValue(bad, "v"), LONG(ERROR_INVALID_HANDLE));
    enumKey(bad, 0, &rc);
    EXPECT_EQ(rc, LONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegFlushKey(bad), LONG(ERROR_INVALID_HANDLE));
  }
  // The first close removed the entry, so a second one finds nothing.
  EXPECT_EQ(RegCloseKey(closed), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), LONG(ERROR_SUCCESS));  // predefined keys stay usable
  EXPECT_EQ(setDword(HKEY_CURRENT_USER, "still", 1), LONG(ERROR_SUCCESS));

  HKEY h = create("Software\\Args");
  EXPECT_EQ(RegOpenKeyEx(h, QString(), 0, KEY_READ, nullptr), LONG(ERROR_INVALID_PARAMETER));
  // Null data is an error only together with a size; the next line stores an empty value with null
  // and 0.
  EXPECT_EQ(RegSetValueEx(h, "v", 0, REG_BINARY, nullptr, 4), LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegSetValueEx(h, "empty", 0, REG_BINARY, nullptr, 0), LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegDeleteValue(h, "missing"), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegFlushKey(h), LONG(ERROR_SUCCESS));
  RegCloseKey(h);
}

TEST_F(RegistryTest, RightsOfAHandleLimitWhatItDoes) {
  HKEY setup = create("Software\\Rights\\Existing");
  ASSERT_EQ(setDword(setup, "v", 1), LONG(ERROR_SUCCESS));
  RegCloseKey(setup);

  // KEY_READ has neither the right to set values nor the right to create subkeys.
  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_READ, &ro), LONG(ERROR_SUCCESS));
  HKEY out = nullptr;
  EXPECT_EQ(setDword(ro, "v", 2), LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteValue(ro, "v"), LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKey(ro, "Existing"), LONG(ERROR_ACCESS_DENIED));
  // Fails for want of KEY_SET_VALUE before the path is touched, so no key "New" is left behind;
  // the list of names further down confirms it.
  EXPECT_EQ(RegSetValue(ro, "New", REG_SZ, "x", 0), LONG(ERROR_ACCESS_DENIED));
  // Here the handle itself is accepted, and the refusal comes when the store finds that "New"
  // would have to be created.
  EXPECT_EQ(RegCreateKeyEx(ro, "New", 0, QString(), 0, KEY_READ, nullptr, &out, nullptr), LONG(ERROR_ACCESS_DENIED));
  // Opening an existing key through create needs no right to create.
  ASSERT_EQ(RegCreateKeyEx(ro, "Existing", 0, QString(), 0, KEY_READ, nullptr, &out, nullptr), LONG(ERROR_SUCCESS));
  DWORD type = 0;
  QByteArray data;
  EXPECT_EQ(query(out, "v", &type, &data), LONG(ERROR_SUCCESS));
  // The handle has the KEY_READ it was opened with, though the value itself was written earlier
  // through a handle with more rights.
  EXPECT_EQ(setDword(out, "v", 3), LONG(ERROR_ACCESS_DENIED));
  RegCloseKey(out);
  EXPECT_EQ(keyNames(ro), std::vector<QString>{"Existing"});
  RegCloseKey(ro);

  // Rights are per handle: a write-only handle cannot read, one with only enumerate cannot query.
  HKEY wo = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rights\\Existing", 0, KEY_WRITE, &wo), LONG(ERROR_SUCCESS));
  EXPECT_EQ(setDword(wo, "v", 4), LONG(ERROR_SUCCESS));
  // KEY_WRITE does not include KEY_QUERY_VALUE.
  EXPECT_EQ(query(wo, "v", &type, &data), LONG(ERROR_ACCESS_DENIED));
  RegCloseKey(wo);
  HKEY en = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Rights", 0, KEY_ENUMERATE_SUB_KEYS, &en), LONG(ERROR_SUCCESS));
  EXPECT_EQ(keyNames(en).size(), 1u);
  // Asking for no output at all is allowed, so the missing KEY_QUERY_VALUE is the sole reason for
  // the refusal.
  EXPECT_EQ(RegQueryInfoKey(en, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            LONG(ERROR_ACCESS_DENIED));
  RegCloseKey(en);
}

TEST_F(RegistryTest, OlderFormsUseTheDefaultValue) {
  // Makes all the missing keys on the way and stores the text as the default value of the last
  // one.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", REG_SZ, "filter.so", 0),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "CLSID\\{X}", REG_DWORD, "1", 0), LONG(ERROR_INVALID_PARAMETER));

  LONG cb = 0;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "clsid\\{x}\\inprocserver32", nullptr, &cb), LONG(ERROR_SUCCESS));
  // "filter.so" has 9 characters; with the NUL that is 10 units of 2 bytes.
  EXPECT_EQ(cb, 20);
  WCHAR small[4];
  // In bytes, not characters: 4 units make 8, less than the 20 needed.
  LONG smallCb = sizeof small;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", small, &smallCb), LONG(ERROR_MORE_DATA));
  EXPECT_EQ(smallCb, 20);
  WCHAR text[10];
  // cb still holds the 20 from the size query, which is exactly the size of text.
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", text, &cb), LONG(ERROR_SUCCESS));
  EXPECT_EQ(QString(reinterpret_cast<QChar*>(text)), "filter.so");
  // A key without a default value reads as empty text; a missing key is an error.
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{X}", text, &cb), LONG(ERROR_SUCCESS));
  // Only the terminator: 2 bytes.
  EXPECT_EQ(cb, 2);
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "CLSID\\{Y}", text, &cb), LONG(ERROR_FILE_NOT_FOUND));

  HKEY opened = nullptr, created = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "CLSID\\{X}", &opened), LONG(ERROR_SUCCESS));
  EXPECT_EQ(setDword(opened, "w", 1), LONG(ERROR_SUCCESS));  // full rights
  ASSERT_EQ(RegCreateKey(opened, "Sub", &created), LONG(ERROR_SUCCESS));
  EXPECT_EQ(keyNames(opened), (std::vector<QString>{"InprocServer32", "Sub"}));
  RegCloseKey(created);
  RegCloseKey(opened);
}

TEST_F(RegistryTest, AnUnreadableDatabaseGivesErrorsNotSuccess) {
  // The junk file has to be in place before the first registry call of the test, and its folder
  // may not exist yet.
  const QString path = RegistryDatabasePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file opens without trouble but does not begin with the SQLite header, so the fault shows
  // only when it is read as a database.
  f.write(QByteArray(8192, 'Z'));
  f.close();
  HKEY h = nullptr;
  // The checks ask for any failure and do not fix a code. Reading matters as much as writing: a
  // broken store must not pass for an empty one.
  EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            LONG(ERROR_SUCCESS));
  EXPECT_NE(setDword(HKEY_CURRENT_USER, "v", 1), LONG(ERROR_SUCCESS));
  DWORD size = 0;
  EXPECT_NE(RegQueryValueEx(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
}

TEST(RegistryDatabasePathTest, OverrideThenXdgThenHome) {
  // A null entry means the variable is unset, while "" means set but empty. The third case has an
  // empty override and a relative XDG path; neither counts, so the result falls back to ".config"
  // under HOME.
  struct Case {
    const char* zuv;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/tmp/zuv", "/tmp/xdg", "/home/u", "/tmp/zuv/rerudoza/registry.db"},
      {nullptr, "/tmp/xdg", "/home/u", "/tmp/xdg/rerudoza/registry.db"},
      {"", "relative/xdg", "/home/u", "/home/u/.config/rerudoza/registry.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/rerudoza/registry.db"},
  };
  const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME"), savedHome = qgetenv("HOME");
  // Remembers whether the variable existed at all, so that the end of the test can unset it
  // instead of leaving it set but empty.
  const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  for (const Case& c : cases) {
    // setenv cannot take a null value, so null is turned into unsetenv.
    auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    put("ZUV_CONFIG_HOME", c.zuv);
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    // An EXPECT lets the loop go on after a mismatch; an ASSERT would return before the
    // environment is put back.
    EXPECT_EQ(RegistryDatabasePath(), QString(c.expected));
  }
  unsetenv("ZUV_CONFIG_HOME");
  if (hadXdg)
    qputenv("XDG_CONFIG_HOME", savedXdg);
  else
    qunsetenv("XDG_CONFIG_HOME");
  qputenv("HOME", savedHome);
}

}  // namespace

namespace {

// What another thread's connection reads of a DWORD value; -1 when there is none.
long SeenElsewhere(const char* keyPath, const char* name) {
  // Runs on a new thread to get a separate connection, which sees committed data only. The join
  // comes before the return, so seen is not read while the thread may still write it.
  long seen = -1;
  std::thread([&] {
    HKEY r = nullptr;
    // A key that cannot be opened counts as unseen too: seen keeps its -1.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &r) != ERROR_SUCCESS) return;
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueEx(r, QString::fromLatin1(name), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
      seen = long(value);
    RegCloseKey(r);
  }).join();
  return seen;
}

}  // namespace

TEST_F(RegistryTest, AWriteBatchCommitsItsWritesTogetherWhenItsOuterScopeEnds) {
  {
    // From here on the writes of this thread gather in one outer transaction, the creation of the
    // key included.
    TRegistryWriteBatch batch;
    HKEY h = create("Software\\Batch");
    ASSERT_EQ(setDword(h, "a", 1), LONG(ERROR_SUCCESS));
    {
      // Only raises the nesting count; its end lowers it again and leaves the outer transaction
      // open.
      TRegistryWriteBatch nested;
      ASSERT_EQ(setDword(h, "b", 2), LONG(ERROR_SUCCESS));
    }
    DWORD type = 0;
    QByteArray data;
    EXPECT_EQ(query(h, "b", &type, &data), LONG(ERROR_SUCCESS)) << "the batch's own thread reads its writes";
    // The key itself was made inside the batch, so the other thread already fails to open it.
    EXPECT_EQ(SeenElsewhere("Software\\Batch", "b"), -1) << "the nested scope commits nothing";
    // A failing write inside the batch fails alone.
    EXPECT_NE(RegSetValueEx(nullptr, QStringLiteral("c"), 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4), LONG(ERROR_SUCCESS));
    RegCloseKey(h);
  }
  // The closing brace above destroyed the outer batch and committed it, so both values become
  // visible, the one from the nested scope too.
  EXPECT_EQ(SeenElsewhere("Software\\Batch", "a"), 1);
  EXPECT_EQ(SeenElsewhere("Software\\Batch", "b"), 2);
}
