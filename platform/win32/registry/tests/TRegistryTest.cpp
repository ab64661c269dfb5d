/*
 * Exercises the typed TRegistry object against values written through the object itself or, for
 * shapes its own write calls do not produce here, stored as raw bytes with the fixture's create
 * and setBytes. Within a test one object usually moves from key to key with OpenKey, so a relative
 * name or a read means whatever the last successful open made current. Failures come in two forms:
 * typed reads and writes raise ERegistryException, whose text RaisedBy captures for comparison,
 * while opens, deletes and lookups answer with a return value.
 */
#include "platform/win32/registry/Registry.h"

#include "RegistryTestSupport.h"

namespace {

using TRegistryTest = RegistryTest;

// Runs f and returns the ERegistryException message it raised ("" when none).
template <typename F>
QString RaisedBy(F&& f) {
  // Another exception type is not caught here and fails the calling test.
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return QString();
}

TEST_F(TRegistryTest, TypedReadsRaiseTheStoreErrors) {
  TRegistry reg;
  // The leading backslash makes the path start at the root key, and true creates the key when it
  // is absent.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Rerudoza\\Zuv3.0\\OptionArea", true));
  reg.WriteString("Text", "abc");
  reg.WriteInteger("Number", -5);
  const BYTE bin[2] = {0x0A, 0xFF};
  reg.WriteBinaryData("Bin", bin, 2);

  EXPECT_EQ(reg.ReadInteger("Number"), -5);
  // A value of the wrong type and a value that is absent give different messages, so callers can
  // tell the two apart.
  EXPECT_EQ(RaisedBy([&] { reg.ReadInteger("Text"); }), "Invalid data type for 'Text'");
  EXPECT_EQ(RaisedBy([&] { reg.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
  EXPECT_EQ(RaisedBy([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
  EXPECT_EQ(RaisedBy([&] { reg.ReadString("Bin"); }), "Invalid data type for 'Bin'");
  // Unlike ReadInteger, ReadString treats a missing value as empty text and raises nothing.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  // Value names match without regard to case: "text" finds the value written as "Text".
  EXPECT_EQ(reg.ReadString("text"), "abc");

  EXPECT_EQ(reg.GetDataSize("Bin"), 2);
  EXPECT_EQ(reg.GetDataSize("Text"), 8);  // 2 x (length + 1)
  // Zero is a possible size for a stored value, so absence is reported as -1.
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);
  BYTE one[1];
  // A buffer smaller than the data raises the type message instead of returning the first byte
  // alone.
  EXPECT_EQ(RaisedBy([&] { reg.ReadBinaryData("Bin", one, 1); }), "Invalid data type for 'Bin'");
  BYTE two[2] = {};
  EXPECT_EQ(reg.ReadBinaryData("Bin", two, 2), 2);
  EXPECT_EQ(two[0], 0x0A);
  EXPECT_EQ(two[1], 0xFF);
  // A missing value is no error for a binary read either; it reports zero bytes.
  EXPECT_EQ(reg.ReadBinaryData("Missing", two, 2), 0);
  BYTE four[4];
  // Four bytes would hold the DWORD, so it is the type that gets refused, not the size.
  EXPECT_EQ(RaisedBy([&] { reg.ReadBinaryData("Number", four, 4); }), "Invalid data type for 'Number'");
  EXPECT_EQ(RaisedBy([&] { reg.ReadBinaryData("Text", four, 4); }), "Invalid data type for 'Text'");

  reg.WriteBool("Flag", true);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  // A bool is stored as an integer, so true reads back as 1.
  EXPECT_EQ(reg.ReadInteger("Flag"), 1);
}

TEST_F(TRegistryTest, DataTypesMapToTheFiveKinds) {
  HKEY h = create("Software\\Kinds");
  const struct {
    const char* name;
    DWORD type;
    TRegDataType expected;
  } cases[] = {
      {"sz", REG_SZ, rdString},         {"expand", REG_EXPAND_SZ, rdExpandString}, {"dword", REG_DWORD, rdInteger},
      {"binary", REG_BINARY, rdBinary}, {"none", REG_NONE, rdUnknown},            {"multi", REG_MULTI_SZ, rdUnknown},
      {"qword", REG_QWORD, rdUnknown},
  };
  // Every value gets the same eight bytes, even the REG_DWORD, so the kind can only come from the
  // stored type and not from the data or its length.
  for (const auto& c : cases) ASSERT_EQ(setBytes(h, c.name, c.type, QByteArray(8, '\1')), LONG(ERROR_SUCCESS));
  RegCloseKey(h);

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Kinds", false));
  for (const auto& c : cases) {
    EXPECT_EQ(reg.GetDataType(c.name), c.expected) << c.name;
    // The way back loses detail: REG_QWORD becomes rdUnknown, and rdUnknown becomes REG_NONE. Just
    // the four known kinds return to the type they came from.
    EXPECT_EQ(RegDataToDataType(c.expected), c.expected == rdUnknown ? REG_NONE : c.type) << c.name;
  }
  EXPECT_EQ(reg.GetDataType("missing"), rdUnknown);
  // Untyped data is readable as binary; an expand string reads as text, unexpanded.
  BYTE buf[8];
  EXPECT_EQ(reg.ReadBinaryData("qword", buf, 8), 8);
  EXPECT_EQ(reg.ReadBinaryData("none", buf, 8), 8);
}

TEST_F(TRegistryTest, ReadStringCutsAtNulAndReadsOneByteValues) {
  HKEY h = create("Software\\Strings");
  // Two terminated strings back to back leave a NUL after "ab", where the read must stop and drop
  // "cd".
  QByteArray embedded = utf16z("ab");
  embedded += utf16z("cd");
  ASSERT_EQ(setBytes(h, "embedded", REG_SZ, embedded), LONG(ERROR_SUCCESS));
  // These four bytes are "xy" in UTF-16 with no terminator. The explicit length is needed because
  // a plain C string would end at the first zero byte.
  ASSERT_EQ(setBytes(h, "unterminated", REG_SZ, QByteArray("x\0y\0", 4)), LONG(ERROR_SUCCESS));
  ASSERT_EQ(setBytes(h, "onebyte", REG_SZ, QByteArray("z", 1)), LONG(ERROR_SUCCESS));
  // Three bytes make one whole UTF-16 unit, 'p', and a lone low byte 'q'.
  ASSERT_EQ(setBytes(h, "oddsize", REG_SZ, QByteArray("p\0q", 3)), LONG(ERROR_SUCCESS));
  ASSERT_EQ(setBytes(h, "empty", REG_SZ, QByteArray()), LONG(ERROR_SUCCESS));
  ASSERT_EQ(setBytes(h, "expand", REG_EXPAND_SZ, utf16z("%HOME%\\x")), LONG(ERROR_SUCCESS));
  RegCloseKey(h);

  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKey("Software\\Strings", false));
  EXPECT_EQ(reg.ReadString("embedded"), "ab");
  EXPECT_EQ(reg.ReadString("unterminated"), "xy");
  EXPECT_EQ(reg.ReadString("onebyte"), "z");
  EXPECT_EQ(reg.ReadString("oddsize"), "pq");  // the half character is kept
  EXPECT_EQ(reg.ReadString("empty"), "");
  EXPECT_EQ(reg.ReadString("expand"), "%HOME%\\x");
}

TEST_F(TRegistryTest, ReadOnlyObjectsOpenButNeverWrite) {
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey("\\Software\\RO", true));
    writer.WriteInteger("v", 1);
    // The path is relative, so this creates Sub below RO, which the delete check further down
    // needs.
    ASSERT_TRUE(writer.OpenKey("Sub", true));
  }
  TRegistry reg(KEY_READ);
  // Asking to create does no harm with read rights when the key already exists: it is simply
  // opened.
  ASSERT_TRUE(reg.OpenKey("\\Software\\RO", true));
  // Below a read-only key nothing new can be made.
  EXPECT_FALSE(reg.OpenKey("New", true));
  EXPECT_FALSE(reg.KeyExists("\\Software\\RO\\New"));
  // Reopened by its full path so that the checks below do not depend on which key the failed open
  // left current.
  ASSERT_TRUE(reg.OpenKey("\\Software\\RO", true));
  EXPECT_EQ(reg.ReadInteger("v"), 1);
  EXPECT_EQ(RaisedBy([&] { reg.WriteString("x", "y"); }), "Failed to set data for 'x'");
  EXPECT_EQ(RaisedBy([&] { reg.WriteInteger("v", 2); }), "Failed to set data for 'v'");
  // Refused deletes return false, whereas the refused writes above raise.
  EXPECT_FALSE(reg.DeleteValue("v"));
  EXPECT_FALSE(reg.DeleteKey("Sub"));
  // The refused calls must also have left the data alone: Sub is still listed and v still holds 1.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Sub"});
  EXPECT_EQ(reg.ReadInteger("v"), 1);

  // With no key open nothing is found and writes fail.
  TRegistry closed;
  EXPECT_FALSE(closed.ValueExists("v"));
  EXPECT_EQ(closed.GetDataSize("v"), -1);
  EXPECT_EQ(RaisedBy([&] { closed.WriteInteger("v", 1); }), "Failed to set data for 'v'");
}

TEST_F(TRegistryTest, RelativeKeysOpenBelowTheCurrentKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Rel", true));
  // CurrentPath leaves out the leading backslash that marked the path as absolute.
  EXPECT_EQ(reg.CurrentPath(), "Software\\Rel");
  ASSERT_TRUE(reg.OpenKey("Child", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Rel\\Child");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Rel\\Child"));
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  // Relative lookups start at the current key, now Software, so Child is reached through Rel and
  // not by its bare name.
  EXPECT_TRUE(reg.KeyExists("Rel\\Child"));
  EXPECT_FALSE(reg.KeyExists("Child"));

  // KeyExists opens with read rights only and gives the object's rights back.
  TRegistry limited(KEY_SET_VALUE);
  EXPECT_TRUE(limited.KeyExists("\\Software\\Rel"));
  EXPECT_EQ(limited.Access(), KEY_SET_VALUE);

  // Changing the root drops the current key, and the same absolute path is then looked up under
  // the other root, where it was not created.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_FALSE(reg.KeyExists("\\Software\\Rel"));
}

TEST_F(TRegistryTest, DeleteKeyRemovesTheWholeTree) {
  TRegistry reg;
  for (const char* p : {"\\Software\\Del\\a\\b\\c", "\\Software\\Del\\a\\d", "\\Software\\Del\\e", "\\Software\\Keep"}) {
    // Opening with create also makes the keys in between, so Del ends up with branches of
    // different depth and just the last key of each path gets a value.
    ASSERT_TRUE(reg.OpenKey(p, true));
    reg.WriteInteger("v", 1);
  }
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_TRUE(reg.DeleteKey("Del"));
  // Deleting a child leaves the parent open and current, so the listing that follows still refers
  // to Software.
  EXPECT_EQ(reg.CurrentPath(), "Software");
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Keep"});
  // A second delete finds no key and returns false instead of raising.
  EXPECT_FALSE(reg.DeleteKey("Del"));
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Keep"));
  EXPECT_TRUE(reg.GetKeyNames().isEmpty());
}

TEST_F(TRegistryTest, MoveKeyCopiesEverythingUnlessTheTargetExists) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets\\Old", true));
  // The empty name addresses the key's default value.
  reg.WriteString("", "default");
  reg.WriteInteger("n", 3);
  const BYTE bin[3] = {1, 2, 3};
  reg.WriteBinaryData("b", bin, 3);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets\\Old\\Sub\\Deeper", true));
  reg.WriteString("s", "deep");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets\\Taken", true));
  reg.WriteInteger("mine", 1);

  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets", false));
  reg.MoveKey("Old", "Taken", true);  // blocked: nothing changes
  EXPECT_TRUE(reg.KeyExists("Old"));
  // With false the source stays, so Old can be used again for the move to New, which removes it.
  reg.MoveKey("Old", "Copy", false);
  reg.MoveKey("Old", "New", true);
  EXPECT_FALSE(reg.KeyExists("Old"));
  // Subkeys come back in name order, although Taken was created before Copy and New.
  EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Copy", "New", "Taken"}));

  for (const char* name : {"\\Software\\Sets\\Copy", "\\Software\\Sets\\New"}) {
    ASSERT_TRUE(reg.OpenKey(name, false));
    // Values come back in the order they were written, not sorted: n precedes b. The copy has to
    // preserve that order as well.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"", "n", "b"}));
    EXPECT_EQ(reg.ReadString(""), "default");
    EXPECT_EQ(reg.ReadInteger("n"), 3);
    EXPECT_EQ(reg.GetDataType("b"), rdBinary);
    ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", false));
    EXPECT_EQ(reg.ReadString("s"), "deep");
  }
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets\\Taken", false));
  // The blocked move must not have merged any of Old's values into Taken.
  EXPECT_EQ(reg.GetValueNames(), QStringList{"mine"});

  // A target inside the source is copied once, without recursing into itself.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets", false));
  reg.MoveKey("Copy", "Copy\\Inner", false);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Sets\\Copy\\Inner", false));
  // Had the copy walked into its own target, Inner would list another Inner beside Sub.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Sub"});
  EXPECT_EQ(reg.ReadInteger("n"), 3);
}

TEST_F(TRegistryTest, KeyInfoAndClassesRoot) {
  TRegistry machine;
  // The class is written below SOFTWARE\Classes of the machine root and read back through
  // HKEY_CLASSES_ROOT, which must show the same keys.
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Classes\\CLSID\\{ABC}\\InprocServer32", true));
  machine.WriteString("", "filter.so");

  TRegistry classes(KEY_READ);
  classes.SetRootKey(HKEY_CLASSES_ROOT);
  // Key names ignore case too: {abc} opens the key created as {ABC}.
  ASSERT_TRUE(classes.OpenKey("\\CLSID\\{abc}\\InprocServer32", false));
  EXPECT_EQ(classes.ReadString(""), "filter.so");
  ASSERT_TRUE(classes.OpenKey("\\CLSID", false));
  TRegKeyInfo info;
  ASSERT_TRUE(classes.GetKeyInfo(info));
  // Direct children alone are counted, so InprocServer32 one level lower adds nothing; the longest
  // name, "{ABC}", has 5 characters without a terminator.
  EXPECT_EQ(info.NumSubKeys, 1);
  EXPECT_EQ(info.MaxSubKeyLen, 5);
  EXPECT_EQ(info.NumValues, 0);
}

}  // namespace
