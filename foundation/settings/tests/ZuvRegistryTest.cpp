/*
 * Pins down how TZuvRegistry behaves over the registry and over the INI file, including the places
 * where the two give different results. A table of edge cases runs on one store object per
 * backend, each case in a key of its own and with one expected text for each backend. Further
 * tests cover which thread owns an object between OpenKey and CloseKey. The last group follows the
 * portable file through loading, escaping, writing, a failed write and discarding; several of its
 * tests write through a store object, call FinalizeZuvRegistry and then examine the bytes on disk.
 */
#include "SettingsTestSupport.h"

#include <QStringDecoder>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString kIdentity = "\\Software\\Rerudoza\\Zuv3.0";

// The brackets make an empty name visible: a list holding one empty name gives "[]", an empty list
// gives nothing.
QString Names(const QStringList& list) {
  QString out;
  for (const QString& n : list) out += "[" + n + "]";
  return out;
}

// Collects a case's results in the order they are taken (the operands of "+" are unordered).
struct Out {
  QString s;
  Out& operator<<(const QString& v) {
    s += v;
    return *this;
  }
  // Without this overload a literal would pick the bool one, since pointer to bool is a built-in
  // conversion and beats the one to QString, and would print as 1.
  Out& operator<<(const char* v) { return *this << QString(v); }
  Out& operator<<(bool v) { return *this << QString(v ? "1" : "0"); }
  Out& operator<<(int v) { return *this << QString::number(v); }
};

QString ValueNames(TZuvRegistry& reg) {
  QStringList names;
  reg.GetValueNames(names);
  return Names(names);
}

QString KeyNames(TZuvRegistry& reg) {
  QStringList names;
  reg.GetKeyNames(names);
  return Names(names);
}

// The stored INI text of an entry, "-" in registry mode.
QString Raw(const QString& section, const QString& entry) {
  auto ini = SharedSettingsIni();
  return ini ? ini->ReadString(section, entry, "<none>") : "-";
}

QString ReadBytes(TZuvRegistry& reg, const QString& name, int bufSize) {
  return Outcome([&] {
    // The buffer is 16 bytes whatever bufSize says, so a case can claim less room than a value
    // needs but must not claim more than 16.
    unsigned char buf[16] = {};
    const int n = reg.ReadBinaryData(name, buf, bufSize);
    return QString::number(n) + "|" + QString::fromLatin1(QByteArray(reinterpret_cast<char*>(buf), n).toHex());
  });
}

void Put(TZuvRegistry& reg, const QString& key, const QString& name, int value) {
  // A failed assertion leaves only this helper; the case that called it carries on.
  ASSERT_TRUE(reg.OpenKey(key, true));
  reg.WriteInteger(name, value);
  reg.CloseKey();
}

QString GetInt(TZuvRegistry& reg, const QString& key, const QString& name) {
  // The INI file opens a section even when it does not exist, so an absent key reads "no key" in
  // the registry but "missing" in the INI file.
  if (!reg.OpenKey(key, false)) {
    reg.CloseKey();
    return "no key";
  }
  // The existence test comes first because reading a missing integer raises in the registry and
  // gives 0 in the INI file.
  const QString v = reg.ValueExists(name) ? QString::number(reg.ReadInteger(name)) : "missing";
  reg.CloseKey();
  return v;
}

// One row of the table. The case joins its results into a single text, raised messages included,
// which must equal registry or ini depending on the backend.
struct EdgeCase {
  const char* name;
  // Runs with the case's own key (base) open; may open others.
  std::function<QString(TZuvRegistry& reg, const QString& base)> run;
  QString registry;
  QString ini;
};

const EdgeCase kCases[] = {
    {"empty value name",
     [](TZuvRegistry& r, const QString& base) {
       r.WriteString("", "x");
       Out o;
       // The registry lists the unnamed value as an empty name; the INI file stores it under "@"
       // and leaves it out of the list.
       o << r.ReadString("") << "|" << ValueNames(r) << "|" << Raw(base, "@");
       return o.s;
     },
     "x|[]|-", "x||str:x"},
    {"binary data",
     [](TZuvRegistry& r, const QString& base) {
       const unsigned char bytes[] = {0x0A, 0xFF};
       r.WriteBinaryData("b", bytes, 2);
       Out o;
       // With room for 2 bytes the read gives 2 and 0aff. With room for 1 it raises, with the
       // message used for a wrong type, instead of cutting the value short.
       o << r.GetDataSize("b") << "|" << r.GetDataType("b") << "|" << ReadBytes(r, "b", 2) << "|"
         << ReadBytes(r, "b", 1) << "|" << Raw(base, "b");
       return o.s;
     },
     "2|4|2|0aff|raise:Invalid data type for 'b'|-", "2|4|2|0aff|raise:Invalid data type for 'b'|bin:0AFF"},
    {"empty binary",
     [](TZuvRegistry& r, const QString&) {
       // A null buffer goes with length 0. In the registry size 0 tells this value from a missing
       // one, which gives -1; in the INI file both give 0.
       r.WriteBinaryData("e", nullptr, 0);
       Out o;
       o << r.GetDataSize("e") << "|" << ReadBytes(r, "e", 0);
       return o.s;
     },
     "0|0|", "0|0|"},
    {"integer of text",
     [](TZuvRegistry& r, const QString&) {
       r.WriteString("s", "abc");
       r.WriteString("n", "12");
       Out o;
       // The registry goes by the stored type and refuses both texts. The INI file converts them:
       // "12" gives 12, and "abc", which is no number, gives 0.
       o << Outcome([&] { return QString::number(r.ReadInteger("s")); }) << "|"
         << Outcome([&] { return QString::number(r.ReadInteger("n")); });
       return o.s;
     },
     "raise:Invalid data type for 's'|raise:Invalid data type for 'n'", "0|12"},
    {"negative integer and bool",
     [](TZuvRegistry& r, const QString& base) {
       r.WriteInteger("i", -5);
       r.WriteBool("t", true);
       r.WriteBool("f", false);
       Out o;
       // The bools are stored as 1 and 0, hence "10" for t and f. The closing "34" is two results
       // side by side, type 3 and size 4.
       o << r.ReadInteger("i") << "|" << Raw(base, "i") << "|" << r.ReadBool("t") << r.ReadInteger("f") << "|"
         << Raw(base, "t") << "|" << r.GetDataType("i") << r.GetDataSize("i");
       return o.s;
     },
     "-5|-|10|-|34", "-5|int:-5|10|int:1|34"},
    {"missing value",
     [](TZuvRegistry& r, const QString&) {
       Out o;
       // Of these calls only the integer read raises, and only in the registry. Text comes back
       // empty, binary data as 0 bytes, and DeleteValue returns false.
       o << Outcome([&] { return QString::number(r.ReadInteger("m")); }) << "|" << r.ReadString("m") << "|"
         << r.GetDataSize("m") << "|" << r.GetDataType("m") << "|" << ReadBytes(r, "m", 4) << "|"
         << r.ValueExists("m") << r.DeleteValue("m");
       return o.s;
     },
     "raise:Failed to get data for 'm'||-1|0|0||00", "0||0|0|0||00"},
    {"text of integer and binary",
     [](TZuvRegistry& r, const QString&) {
       const unsigned char bytes[] = {0x0A, 0xFF};
       r.WriteInteger("i", 7);
       r.WriteBinaryData("b", bytes, 2);
       Out o;
       // The INI file keeps the bytes 0A FF as the characters "0AFF". Read as text they give the
       // hex codes of those four characters: 30, 41, 46, 46.
       o << Outcome([&] { return r.ReadString("i"); }) << "|" << Outcome([&] { return r.ReadString("b"); });
       return o.s;
     },
     "raise:Invalid data type for 'i'|raise:Invalid data type for 'b'", "7|30414646"},
    {"binary of text and integer",
     [](TZuvRegistry& r, const QString&) {
       r.WriteString("s", "ab");
       r.WriteInteger("i", 258);
       Out o;
       // The registry counts "ab" as 6 bytes, two characters and the terminator at two bytes each;
       // the INI file counts 2 characters. Its binary read also returns just 2 bytes, so only the
       // first character arrives, as 61 00. 258 is 0x0102 and comes out low byte first.
       o << ReadBytes(r, "s", 8) << "|" << ReadBytes(r, "i", 8) << "|" << r.GetDataSize("s");
       return o.s;
     },
     "raise:Invalid data type for 's'|raise:Invalid data type for 'i'|6", "2|6100|4|02010000|2"},
    {"date time",
     [](TZuvRegistry& r, const QString&) {
       r.WriteDateTime("d", 45000.25);
       Out o;
       // 45000.25 has an exact binary form, so 17 digits print it without a rounding tail. "84" is
       // size 8 and type 4, the type that binary data has.
       o << QString::number(r.ReadDateTime("d"), 'g', 17) << "|" << r.GetDataSize("d") << r.GetDataType("d");
       return o.s;
     },
     "45000.25|84", "45000.25|84"},
    {"line breaks in text",
     [](TZuvRegistry& r, const QString&) {
       // Ten characters, with 0x1B and the "r" behind it counted separately. After the 1 for an
       // equal read, the registry gives 22 bytes, (10 + 1) * 2, and the INI file 10.
       const QString text = QString("a\r\nb\rc\nd") + QChar(0x1B) + "r";
       r.WriteString("t", text);
       Out o;
       o << (r.ReadString("t") == text) << r.GetDataSize("t");
       return o.s;
     },
     "122", "110"},
    {"names ignore case",
     [](TZuvRegistry& r, const QString&) {
       r.WriteInteger("Foo", 1);
       // This write lands on the existing value, which keeps its first spelling: the list shows
       // one entry, Foo, holding 2.
       r.WriteInteger("FOO", 2);
       Out o;
       o << r.ReadInteger("foo") << "|" << ValueNames(r) << "|" << r.DeleteValue("fOO") << r.ValueExists("Foo");
       return o.s;
     },
     "2|[Foo]|10", "2|[Foo]|10"},
    {"relative after relative",
     [](TZuvRegistry& r, const QString& base) {
       r.CloseKey();
       r.OpenKey(base, true);
       r.OpenKey("RelArea", true);
       r.WriteInteger("v", 1);
       // Opened while RelArea is still the current key, yet it must not end up below it. The
       // registry puts both keys below the root key, the INI file puts both below base.
       r.OpenKey("RelList", true);
       r.WriteInteger("w", 2);
       r.CloseKey();
       Out o;
       o << GetInt(r, base + "\\RelArea", "v") << GetInt(r, base + "\\RelList", "w") << "|"
         << GetInt(r, "\\RelArea", "v") << GetInt(r, "\\RelList", "w");
       return o.s;
     },
     "no keyno key|12", "12|missingmissing"},
    {"delete key",
     [](TZuvRegistry& r, const QString& base) {
       r.CloseKey();
       Put(r, base + "\\OptionList\\A", "x", 1);
       Put(r, base + "\\OptionList\\A\\Sub\\Deep", "x", 1);
       Put(r, base + "\\OptionList\\AB", "x", 1);
       r.OpenKey(base + "\\OptionList", false);
       Out o;
       // "a" must match A and take Sub\Deep with it, but spare AB, which merely starts with the
       // same letter. So "0101" reads: A gone, AB there, A\Sub gone, AB found as "ab".
       o << r.DeleteKey("a") << "|" << r.KeyExists("A") << r.KeyExists("AB") << r.KeyExists("A\\Sub")
         << r.KeyExists("ab") << "|" << KeyNames(r);
       return o.s;
     },
     "1|0101|[AB]", "1|0101|[AB]"},
    {"move key",
     [](TZuvRegistry& r, const QString& base) {
       r.CloseKey();
       Put(r, base + "\\Src", "v", 1);
       Put(r, base + "\\Src\\Mid\\Leaf", "w", 2);  // Mid holds nothing of its own
       r.OpenKey(base, false);
       // The copy has to come before the move, which takes Src away. Both must carry Mid along
       // although it has no values.
       r.MoveKey("Src", "Copy", false);
       r.MoveKey("Src", "Dst", true);
       // Moving a key that does not exist must neither raise nor create Other.
       r.MoveKey("Gone", "Other", true);
       Out o;
       o << KeyNames(r) << "|";
       r.CloseKey();
       o << GetInt(r, base + "\\Dst", "v") << GetInt(r, base + "\\Dst\\Mid\\Leaf", "w")
         << GetInt(r, base + "\\Copy\\Mid\\Leaf", "w") << "|" << GetInt(r, base + "\\Src", "v");
       return o.s;
     },
     "[Copy][Dst]|122|no key", "[Copy][Dst]|122|missing"},
    {"move into itself is refused",
     [](TZuvRegistry& r, const QString& base) {
       r.CloseKey();
       Put(r, base + "\\Self", "v", 1);
       r.OpenKey(base, false);
       // If a key were copied into its own subtree, or onto its own name in another case, deleting
       // the source would take the copy along. Both calls must leave Self with its 1 and create no
       // Inner.
       r.MoveKey("Self", "Self\\Inner", true);
       r.MoveKey("Self", "self", true);
       r.CloseKey();
       Out o;
       o << GetInt(r, base + "\\Self", "v") << GetInt(r, base + "\\Self\\Inner", "v");
       return o.s;
     },
     "1no key", "1missing"},
    {"key names and existence",
     [](TZuvRegistry& r, const QString& base) {
       r.CloseKey();
       Put(r, base + "\\K\\a", "x", 1);
       Put(r, base + "\\K\\B\\c", "x", 1);  // B only through its child
       Put(r, base + "\\K\\b\\d", "x", 1);
       r.OpenKey(base + "\\K", false);
       Out o;
       // B is reached through two spellings but listed once, with the first one. Names are looked
       // up from the open key, so "c" alone is not found, while "B\C" and the absolute path are.
       o << KeyNames(r) << "|" << r.KeyExists("b") << r.KeyExists("B\\C") << r.KeyExists("c")
         << r.KeyExists(base + "\\K\\a");
       return o.s;
     },
     "[a][B]|1101", "[a][B]|1101"},
    {"read-only object",
     [](TZuvRegistry& r, const QString& base) {
       // KEY_READ has an effect in the registry only: the write raises there and stores nothing,
       // while the INI file accepts it.
       TZuvRegistry ro(r.UsesIni(), KEY_READ);
       ro.OpenKey(base, false);
       Out o;
       o << Outcome([&] {
         ro.WriteString("x", "y");
         return QString("ok");
       }) << "|" << ro.ValueExists("x");
       ro.CloseKey();
       return o.s;
     },
     "raise:Failed to set data for 'x'|0", "ok|1"},
};

class ZuvRegistryBackends : public SettingsTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(ZuvRegistryBackends, EdgeCases) {
  TZuvRegistry reg(GetParam());
  reg.SetRootKey(HKEY_CURRENT_USER);
  int i = 0;
  for (const EdgeCase& c : kCases) {
    // The number is the case's place in the table, so values left below \Case0 are out of the way
    // of \Case1.
    const QString base = kIdentity + "\\Case" + QString::number(i++);
    ASSERT_TRUE(reg.OpenKey(base, true)) << c.name;
    // Outcome turns a raised ERegistryException into text, so the CloseKey below runs for a
    // failing case too.
    const QString result = Outcome([&] { return c.run(reg, base); });
    reg.CloseKey();
    EXPECT_EQ(result, GetParam() ? c.ini : c.registry) << c.name;
    // OpenKey closes the key that the same thread still has open, so one CloseKey is enough
    // however many keys a case opened.
    EXPECT_EQ(reg.LockCount(), 0) << c.name;
  }
}

// The object is one thread's from OpenKey to CloseKey: a second thread's keys and values wait.
TEST_P(ZuvRegistryBackends, ThreadsSerialiseBetweenOpenAndClose) {
  TZuvRegistry reg(GetParam());
  EventLog log;
  auto note = [&](const QString& s) { log.note(s); };
  std::atomic<bool> firstOpen{false};
  std::thread first([&] {
    reg.OpenKey(kIdentity + "\\First", true);
    note("first open");
    firstOpen = true;
    // Both threads write the same value name. If the second OpenKey got through early, the object
    // would point at \Second and the read below could return 2.
    reg.WriteInteger("owner", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // gives the other thread a chance to cut in
    note("first reads " + QString::number(reg.ReadInteger("owner")));
    note("first closing");  // noted while still holding the key, so the order below is certain
    reg.CloseKey();
  });
  // Waits for firstOpen, so it is certain which thread gets the object first.
  std::thread second([&] {
    while (!firstOpen) std::this_thread::yield();
    reg.OpenKey(kIdentity + "\\Second", true);
    note("second open");
    reg.WriteInteger("owner", 2);
    reg.CloseKey();
  });
  first.join();
  second.join();
  EXPECT_EQ(log.events(), (std::vector<QString>{"first open", "first reads 1", "first closing", "second open"}));
  EXPECT_EQ(GetInt(reg, kIdentity + "\\First", "owner"), "1");
  EXPECT_EQ(GetInt(reg, kIdentity + "\\Second", "owner"), "2");
}

TEST_P(ZuvRegistryBackends, CloseKeyOfAnotherThreadKeepsTheKey) {
  TZuvRegistry reg(GetParam());
  ASSERT_TRUE(reg.OpenKey(kIdentity + "\\Held", true));
  // Joined at once, so the foreign CloseKey has finished before the checks below.
  std::thread([&] { reg.CloseKey(); }).join();
  EXPECT_TRUE(reg.Opened());
  EXPECT_EQ(reg.LockCount(), 1);
  reg.WriteInteger("v", 3);  // still the held key
  // Opening again on the same thread closes first and keeps one level.
  ASSERT_TRUE(reg.OpenKey(kIdentity + "\\Held", false));
  EXPECT_EQ(reg.LockCount(), 1);
  EXPECT_EQ(reg.ReadInteger("v"), 3);
  reg.CloseKey();
  EXPECT_EQ(reg.LockCount(), 0);
  bool free = false;
  // Asked from another thread, because a lock left behind would not stop the thread that owns it.
  std::thread([&] {
    free = reg.TryLock();
    if (free) reg.Unlock();
  }).join();
  EXPECT_TRUE(free);
}

// A key that does not open (missing, not to be made) holds nothing: the caller never closes it,
// and another thread must not wait for it for ever.
TEST_P(ZuvRegistryBackends, AKeyThatDoesNotOpenLeavesTheObjectFree) {
  if (GetParam()) GTEST_SKIP() << "the settings file makes every section it is asked for";
  TZuvRegistry reg(GetParam());
  ASSERT_FALSE(reg.OpenKey(kIdentity + "\\NotThere", false));
  EXPECT_EQ(reg.LockCount(), 0);
  bool free = false;
  std::thread([&] {
    free = reg.TryLock();
    if (free) reg.Unlock();
  }).join();
  EXPECT_TRUE(free);
}

INSTANTIATE_TEST_SUITE_P(Store, ZuvRegistryBackends, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });

// ---- the portable INI file ----

using PortableIni = SettingsTest;

TEST_F(PortableIni, WrittenAtFinalisationAsUtf16WithMark) {
  {
    TZuvRegistry reg(true);
    reg.OpenKey(kIdentity, true);
    reg.WriteString("SelOptionName", "_*_");
    reg.OpenKey("OptionArea", true);
    reg.WriteBool("SingleInstance", true);
    reg.WriteString("Multi", "one\rtwo\r\nthree");
    reg.CloseKey();
  }
  FinalizeZuvRegistry();
  const QByteArray bytes = readFile(configIni());
  // FF FE is the byte order mark of UTF-16 LE; mid(2) drops it before decoding.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString text = TEncoding::Unicode().GetString(bytes.mid(2));
  EXPECT_TRUE(text.startsWith("[\\Software\\Rerudoza\\Zuv3.0]\r\nSelOptionName=str:_*_\r\n"));
  EXPECT_TRUE(text.contains("\r\n[\\Software\\Rerudoza\\Zuv3.0\\OptionArea]\r\nSingleInstance=int:1\r\n"));
  // Equal counts mean that every line feed in the file has its carriage return.
  EXPECT_EQ(text.count('\n'), text.count("\r\n"));

  // A later run reads back what was written, the line breaks inside a text included.
  InitializeZuvRegistry();
  TZuvRegistry again(true);
  again.OpenKey("\\software\\RERUDOZA\\zuv3.0\\optionarea\\", false);  // case and trailing "\" do not matter
  EXPECT_TRUE(again.ReadBool("singleinstance"));
  EXPECT_EQ(again.ReadString("Multi"), "one\rtwo\r\nthree");
  again.CloseKey();
}

// A change reaches the file soon after it is made, before the end: a crash or a kill keeps it.
TEST_F(PortableIni, ChangesReachTheFileSoonAfterTheyAreMade) {
  {
    TZuvRegistry reg(true);
    reg.OpenKey(kIdentity + "\\OptionArea", true);
    reg.WriteInteger("Volume", 37);
    reg.CloseKey();
  }
  QString text;
  // Polls up to 100 times at 100 ms, about 10 seconds, and stops as soon as the entry appears.
  for (int i = 0; i < 100 && !text.contains("Volume=int:37"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QByteArray bytes = readFile(configIni());
    // Until the file exists readFile gives an empty array; more than 2 bytes means that something
    // follows the mark.
    if (bytes.size() > 2) text = TEncoding::Unicode().GetString(bytes.mid(2));
  }
  EXPECT_TRUE(text.contains("Volume=int:37")) << text.toStdString();
  {
    TZuvRegistry reg(true);
    reg.OpenKey(kIdentity + "\\OptionArea", true);
    // A deletion has to count as a change as well, or the Volume line written earlier would stay
    // in the file.
    reg.DeleteValue("Volume");
    reg.CloseKey();
  }
  FinalizeZuvRegistry();
  EXPECT_FALSE(TEncoding::Unicode().GetString(readFile(configIni()).mid(2)).contains("Volume="));
}

// Value names made of paths and addresses keep every character through the file.
TEST_F(PortableIni, ValueNamesWithTheFilesOwnCharactersComeBack) {
  // Equals signs, brackets, a leading semicolon and outer blanks could be taken for structure or
  // trimmed when an INI file is read. The sixth name has none of them and so must appear
  // literally, with the value 6.
  const QStringList names{"/m/a=b [1].mkv", "[x]", ";c", " lead and trail ", "http://h/p?x=1&y=[2]", "plain.mp4"};
  {
    TZuvRegistry reg(true);
    reg.OpenKey(kIdentity + "\\LastPosition", true);
    int i = 0;
    for (const QString& n : names) reg.WriteInteger(n, ++i);
    reg.CloseKey();
  }
  FinalizeZuvRegistry();
  const QString text = TEncoding::Unicode().GetString(readFile(configIni()).mid(2));
  EXPECT_TRUE(text.contains("\r\nplain.mp4=int:6\r\n"));  // names without them are stored as they are
  InitializeZuvRegistry();
  TZuvRegistry again(true);
  ASSERT_TRUE(again.OpenKey(kIdentity + "\\LastPosition", false));
  QStringList read;
  again.GetValueNames(read);
  // Compared unsorted, so the order of the entries has to survive the file too.
  EXPECT_EQ(read, names);
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(again.ReadInteger(names[i]), i + 1) << names[i].toStdString();
  EXPECT_TRUE(again.DeleteValue(names[0]));
  EXPECT_FALSE(again.ValueExists(names[0]));
  again.CloseKey();
}

TEST_F(PortableIni, ReadsOtherMarksAndWritesUtf16LE) {
  struct Case {
    const char* name;
    TEncoding encoding;
  };
  const Case cases[] = {{"utf8", TEncoding::UTF8()}, {"utf16be", TEncoding::BigEndianUnicode()}};
  for (const Case& c : cases) {
    InitializeZuvRegistry();
    const QString text = QString::fromUtf8("[\\S]\r\nname=str:가나 \r\nn=int:42\r\n");
    // The file must be in place before reg is created, since the first INI-mode object brings the
    // shared file into being.
    writeFile(configIni(), c.encoding.GetPreamble() + c.encoding.GetBytes(text));
    {
      TZuvRegistry reg(true);
      reg.OpenKey("\\S", false);
      EXPECT_EQ(reg.ReadString("name"), QString::fromUtf8("가나 ")) << c.name;  // kept verbatim
      EXPECT_EQ(reg.ReadInteger("n"), 42) << c.name;
      reg.CloseKey();
    }
    FinalizeZuvRegistry();
    const QByteArray bytes = readFile(configIni());
    // Nothing was changed through reg, yet finalisation is expected to rewrite the file in UTF-16
    // LE and keep the blank at the end of the text.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << c.name;
    EXPECT_TRUE(TEncoding::Unicode().GetString(bytes.mid(2)).contains(QString::fromUtf8("name=str:가나 \r\n")))
        << c.name;
  }
}

TEST_F(PortableIni, OneSharedFileForAllObjects) {
  // Both objects exist before the write, so b finds the 9 in the shared memory copy without any
  // reload.
  TZuvRegistry a(true), b(true);
  a.OpenKey("\\Shared", true);
  a.WriteInteger("v", 9);
  a.CloseKey();
  b.OpenKey("\\Shared", false);
  EXPECT_EQ(b.ReadInteger("v"), 9);
  b.CloseKey();
  EXPECT_EQ(SharedSettingsIni()->FileName(), configIni());
}

TEST_F(PortableIni, FailedWriteAtExitIsDroppedAndKeepsTheOldFile) {
  QDir().mkpath(configIni() + "/keep");  // a folder where the file should go cannot be replaced
  {
    TZuvRegistry reg(true);
    reg.OpenKey("\\S", true);
    reg.WriteInteger("v", 1);
    reg.CloseKey();
  }
  // The failed write must not leave finalisation as an exception, and the shared object is
  // released all the same.
  EXPECT_NO_THROW(FinalizeZuvRegistry());
  EXPECT_TRUE(QFileInfo(configIni() + "/keep").isDir());
  EXPECT_EQ(SharedSettingsIni(), nullptr);
}

TEST_F(PortableIni, DiscardForgetsChanges) {
  writeFile(configIni(), TEncoding::Unicode().GetPreamble() + TEncoding::Unicode().GetBytes(u"[\\S]\r\nv=int:1\r\n"));
  {
    TZuvRegistry reg(true);
    reg.OpenKey("\\S", true);
    reg.WriteInteger("v", 2);
    reg.CloseKey();
    // reg still holds its own reference, so the 2 stays readable through it, while the shared
    // pointer is dropped.
    DiscardSharedSettingsIni();
    reg.OpenKey("\\S", true);  // the object keeps working on its own copy
    EXPECT_EQ(reg.ReadInteger("v"), 2);
    reg.CloseKey();
  }
  // No shared file is left to write at this point, so the 1 on disk stays.
  FinalizeZuvRegistry();
  EXPECT_TRUE(TEncoding::Unicode().GetString(readFile(configIni()).mid(2)).contains("v=int:1"));
}
