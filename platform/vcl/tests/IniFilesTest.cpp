/*
 * Checks how ini files are decoded, how sections and keys are found, how values convert and what
 * is written back. Files are prepared and compared as raw bytes, so byte-order marks and line
 * breaks are part of what is tested. TMemIniFile writes nothing before UpdateFile, while TIniFile
 * puts each change on disk at once and sees what others wrote in between.
 */
#include "platform/vcl/IniFiles.h"
#include "platform/win32/CodePage.h"
#include "platform/vcl/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray utf16le(const QString& s) { return TEncoding::Unicode().GetBytes(s); }

// ReadSection fills a list passed to it; returning that list lets a test compare the key names in
// one expression.
QStringList sectionNames(TCustomIniFile& ini, const QString& section) {
  QStringList l;
  ini.ReadSection(section, l);
  return l;
}

class IniTest : public ::testing::Test {
 protected:
  // Only builds the path. A file is there once a test writes one or an ini object saves to it.
  QString path(const char* name = "t.ini") const { return dir.path() + "/" + name; }
  // The test framework makes a new fixture for each test, so each starts with an empty folder that
  // is removed afterwards.
  QTemporaryDir dir;
};

// One small settings file in every byte-order variant must read the same.
TEST_F(IniTest, ByteOrderMarksChooseTheDecoding) {
  // The Korean value brings out a wrong decoding, which plain ASCII could hide.
  const QString text = QString::fromUtf8("[\\Software\\Rerudoza\\Zuv3.0]\r\nSelOptionName=str:한국어\r\n");
  struct Case {
    const char* name;
    QByteArray bytes;
    TEncoding given;
  } cases[] = {
      {"utf16le-bom", QByteArray("\xFF\xFE", 2) + utf16le(text), TEncoding::Unicode()},
      {"utf16le-no-bom", utf16le(text), TEncoding::Unicode()},
      {"utf8-bom-read-as-utf16", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TEncoding::Unicode()},
      {"utf16be-bom-read-as-utf16", QByteArray("\xFE\xFF", 2) + TEncoding::BigEndianUnicode().GetBytes(text),
       TEncoding::Unicode()},
      {"utf8-no-bom", text.toUtf8(), TEncoding::UTF8()},
      {"utf8-no-bom-read-as-utf16", text.toUtf8(), TEncoding::Unicode()},  // written by hand
      {"utf16le-bom-auto", QByteArray("\xFF\xFE", 2) + utf16le(text), TEncoding::Default()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path(), c.bytes);
    // The given encoding does not have the last word: UTF-8 and big-endian marks win over a given
    // UTF-16, and UTF-8 text without a mark is recognised there too.
    TMemIniFile ini(path(), c.given);
    EXPECT_EQ(ini.ReadString("\\software\\rerudoza\\zuv3.0", "selOPTIONname", "-"), QString::fromUtf8("str:한국어"));
  }
  // The file is still the one from the last case, UTF-16LE with its mark.
  TMemIniFile automatic(path());  // no encoding: the mark decides, and is kept for writing
  EXPECT_EQ(automatic.Encoding(), TEncoding::Unicode());
}

TEST_F(IniTest, LookupIgnoresCaseButKeepsSpellingAndOrder) {
  writeFile(path(), "[Zeta]\nB=2\na=1\nC=3\n[alpha]\nx=9\n[ZETA]\nd=4\nb=dup\n");
  TMemIniFile ini(path(), TEncoding::UTF8());
  QStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections, QStringList({"Zeta", "alpha"}));  // a repeated section continues the first
  // The second [ZETA] adds d to the end of the first section, but its b brings no new name because
  // B is already there.
  EXPECT_EQ(sectionNames(ini, "zeta"), QStringList({"B", "a", "C", "d"}));
  EXPECT_EQ(ini.ReadString("ZETA", "b", ""), "2");  // first of a name wins
  // Changes the existing C, which keeps its spelling and place; the new key in the next line goes
  // to the end of the section.
  ini.WriteString("zeta", "c", "33");
  ini.WriteString("ZETA", "New", "n");
  QStringList values;
  ini.ReadSectionValues("Zeta", values);
  EXPECT_EQ(values, QStringList({"B=2", "a=1", "C=33", "d=4", "New=n"}));
  ini.WriteString("Third", "k", "v");
  ini.ReadSections(sections);
  EXPECT_EQ(sections, QStringList({"Zeta", "alpha", "Third"}));
}

TEST_F(IniTest, NamesAreTrimmedValuesAreVerbatim) {
  // Blanks round section names and keys are dropped, while those after the equals sign belong to
  // the value. Only the first equals sign divides a line, so Eq=a=b==c gives the key Eq and the
  // value a=b==c.
  writeFile(path(), QString::fromUtf8(
                        "  [ \\Software\\Rerudoza\\Zuv3.0\\OptionList\\My && Set 한 ]  \n"
                        "  Key One  =  spaced value  \n"
                        "Empty=\n"
                        "Eq=a=b==c\n"
                        "This action requires \"Run as Administrator\" mode!=관리자 권한\n"
                        "Caption=Line1#13Line2\n"
                        "\tTabbed=\t\n")
                        .toUtf8());
  TMemIniFile ini(path(), TEncoding::UTF8());
  const QString sec = QString::fromUtf8("\\software\\rerudoza\\zuv3.0\\optionlist\\my && set 한");
  struct Case {
    const char* key;
    QString value;
  } cases[] = {
      {"Key One", "  spaced value  "},
      {"Empty", ""},
      {"Eq", "a=b==c"},
      {"this action requires \"run as administrator\" mode!", QString::fromUtf8("관리자 권한")},
      {"Caption", "Line1#13Line2"},
      {"Tabbed", "\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(ini.ValueExists(sec, c.key));
    EXPECT_EQ(ini.ReadString(sec, c.key, "default"), c.value);
  }
  // Present-but-empty is a value; a missing key gives the default.
  EXPECT_EQ(ini.ReadString(sec, "Missing", "default"), "default");
  EXPECT_FALSE(ini.ValueExists(sec, "Missing"));
  EXPECT_FALSE(ini.ValueExists("no such section", "Empty"));
  // The key exists, but an empty value is no number, so the default 7 is returned.
  EXPECT_EQ(ini.ReadInteger(sec, "Empty", 7), 7);
}

TEST_F(IniTest, IntegersBoolsAndInt64) {
  // Hexadecimal numbers start with 0x, 0X or $, and a minus may come before the prefix: -$10 is
  // -16. Blanks and tabs round a number do no harm.
  writeFile(path(), "[n]\ndec=-42\nhex0x=0x1F\nhexX=0XfF\ndollar=$10\nnegHex=-$10\nspace= 5\ntrail=5 \t\n"
                    "bad=12a\nbig=2147483648\nwrap=0xFFFFFFFF\nonly0x=0x\nint64=0x7FFFFFFFFFFFFFFF\nbool=2\n");
  TMemIniFile ini(path(), TEncoding::UTF8());
  struct Case {
    const char* key;
    std::int32_t value;
  } cases[] = {{"dec", -42}, {"hex0x", 31}, {"hexX", 255}, {"dollar", 16}, {"negHex", -16}, {"space", 5},
               {"trail", 5}, {"bad", -1},  {"big", -1},   {"wrap", -1},   {"only0x", -1}, {"missing", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // With a default of -1, 12a has to give -1 and not the 12 it starts with. 2147483648 is one
    // above the largest 32-bit integer and gives the default as well.
    EXPECT_EQ(ini.ReadInteger("n", c.key, -1), c.value);
  }
  EXPECT_EQ(ini.ReadInt64("n", "int64", 0), INT64_MAX);
  // The same value that is too large for ReadInteger fits into 64 bits.
  EXPECT_EQ(ini.ReadInt64("n", "big", 0), 2147483648LL);
  EXPECT_EQ(ini.ReadInt64("n", "only0x", -9), -9);
  // The stored value is 2, so true is not limited to 1. Text that is no number gives the default,
  // as a missing key does.
  EXPECT_TRUE(ini.ReadBool("n", "bool", false));
  EXPECT_FALSE(ini.ReadBool("n", "bad", false));
  EXPECT_TRUE(ini.ReadBool("n", "missing", true));
  ini.WriteBool("n", "bool", false);
  ini.WriteInteger("n", "dec", -7);
  ini.WriteInt64("n", "int64", -5000000000LL);
  EXPECT_EQ(ini.ReadString("n", "bool", ""), "0");
  EXPECT_EQ(ini.ReadString("n", "dec", ""), "-7");
  EXPECT_EQ(ini.ReadString("n", "int64", ""), "-5000000000");
}

TEST_F(IniTest, DeleteEraseAndSectionExists) {
  writeFile(path(), "[a]\nk=1\nK2=2\n[empty]\n[b]\nx=1\n");
  TMemIniFile ini(path(), TEncoding::UTF8());
  EXPECT_TRUE(ini.SectionExists("A"));
  // A section counts as existing only with at least one entry, although ReadSections lists an
  // empty one too.
  EXPECT_FALSE(ini.SectionExists("empty"));  // no entries
  EXPECT_FALSE(ini.SectionExists("none"));
  ini.DeleteKey("A", "K");
  EXPECT_FALSE(ini.ValueExists("a", "k"));
  EXPECT_EQ(ini.ReadString("a", "k2", ""), "2");  // lookups after a deletion still find the rest
  ini.DeleteKey("a", "k2");
  EXPECT_FALSE(ini.SectionExists("a"));
  QStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections, QStringList({"a", "empty", "b"}));  // an emptied section stays listed
  ini.EraseSection("B");
  // Erasing a section that is not there changes nothing and raises nothing.
  ini.EraseSection("never there");
  ini.ReadSections(sections);
  EXPECT_EQ(sections, QStringList({"a", "empty"}));
  ini.WriteString("b", "x", "again");  // re-added at the end
  ini.ReadSections(sections);
  EXPECT_EQ(sections.last(), "b");
}

TEST_F(IniTest, UpdateFileWritesUtf16WithBomAndCrLfAndRoundTrips) {
  TMemIniFile ini(path(), TEncoding::Unicode());
  // The helper returns this marker for a file that does not exist, which tells it from an empty
  // file.
  EXPECT_EQ(readFile(path()), "<missing>");  // nothing is written before UpdateFile
  const QString sec = QString::fromUtf8("\\Software\\Rerudoza\\Zuv3.0\\OptionArea");
  ini.WriteString(sec, "SingleInstance", "int:1");
  ini.WriteString(sec, "SelOptionName", "str:_*_");
  ini.WriteString(sec, "@", "str: lead and trail ");
  ini.WriteString(QString::fromUtf8("한글 && 섹션"), QString::fromUtf8("키 \"!\""), QString::fromUtf8("값"));
  ini.WriteString("e", "empty", "");
  ini.UpdateFile();

  // An empty line follows each section, the last one included, and a key with an empty value keeps
  // its equals sign.
  const QString expected = QString::fromUtf8(
      "[\\Software\\Rerudoza\\Zuv3.0\\OptionArea]\r\nSingleInstance=int:1\r\nSelOptionName=str:_*_\r\n"
      "@=str: lead and trail \r\n\r\n[한글 && 섹션]\r\n키 \"!\"=값\r\n\r\n[e]\r\nempty=\r\n\r\n");
  EXPECT_EQ(readFile(path()), QByteArray("\xFF\xFE", 2) + utf16le(expected));

  TMemIniFile back(path(), TEncoding::Unicode());
  QStringList a, b;
  // GetStrings gives the contents as lines, so equal lists mean that nothing was lost on the way
  // to the disk and back.
  ini.GetStrings(a);
  back.GetStrings(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(back.ReadString(sec, "@", ""), "str: lead and trail ");
  EXPECT_TRUE(back.ValueExists("E", "EMPTY"));
}

TEST_F(IniTest, CommentsAndLinesWithoutEqualsSurviveButAreNoEntries) {
  writeFile(path(), "; top comment\n[s]\n;note=1\nplain line\nk=v\n");
  TMemIniFile ini(path(), TEncoding::UTF8());
  // The line ;note=1 has an equals sign, but the semicolon makes it a comment and not a key.
  EXPECT_EQ(sectionNames(ini, "s"), QStringList({"k"}));
  EXPECT_FALSE(ini.ValueExists("s", ";note"));
  ini.UpdateFile();
  // The saved file starts with a UTF-8 mark and has CR LF breaks, though the one read had neither.
  // The comment above the first section stays at the top.
  EXPECT_EQ(readFile(path()), "\xEF\xBB\xBF; top comment\r\n[s]\r\n;note=1\r\nplain line\r\nk=v\r\n\r\n");
}

TEST_F(IniTest, MissingFileStartsEmptyAndSetStringsParses) {
  // A file that is not there is no error; the object simply starts without lines.
  TMemIniFile ini(path("absent.ini"), TEncoding::Unicode());
  QStringList lines;
  ini.GetStrings(lines);
  EXPECT_TRUE(lines.isEmpty());
  // The lines are parsed like those of a file, so lookups work at once and ignore case.
  ini.SetStrings({"[playlist]", "File1=a.mp3", "NumberOfEntries=1"});
  EXPECT_EQ(ini.ReadString("PLAYLIST", "file1", ""), "a.mp3");
  ini.Clear();
  EXPECT_EQ(ini.ReadString("playlist", "file1", "gone"), "gone");
}

TEST_F(IniTest, MalformedBytesNeverCrash) {
  // Lengths are given because the UTF-16 cases contain zero bytes, where a plain C string would
  // end.
  const QByteArray cases[] = {
      QByteArray("\xFF\xFE[", 3),                 // odd UTF-16 byte
      QByteArray("\xFF\xFE\x00\xD8[\x00]\x00", 8),  // lone surrogate
      QByteArray("[s]\n\xC3(=\xFF\n", 9),          // broken UTF-8
      QByteArray("[\n]\n=\n[]\n=v\n", 12),
      QByteArray(),
  };
  for (const QByteArray& bytes : cases) {
    writeFile(path(), bytes);
    TMemIniFile ini(path(), TEncoding::UTF8());
    QStringList sections;
    ini.ReadSections(sections);
    // No result is compared in this loop; reading, listing and saving the damaged input only has
    // to return normally.
    for (const QString& s : sections) sectionNames(ini, s);
    ini.UpdateFile();
  }
  writeFile(path(), "[]\n=v\n");
  TMemIniFile ini(path(), TEncoding::UTF8());
  EXPECT_EQ(ini.ReadString("", "", "-"), "v");  // empty names are names too
}

TEST_F(IniTest, UpdateFileFailureRaisesAndKeepsTheOldFile) {
  // The constructor and WriteString accept a path whose folders do not exist; only UpdateFile
  // raises the error.
  TMemIniFile ini(dir.path() + "/no/such/folder/x.ini", TEncoding::Unicode());
  ini.WriteString("s", "k", "v");
  try {
    ini.UpdateFile();
    FAIL() << "written";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + dir.path() + "/no/such/folder/x.ini\". No such file or directory");
  }
  // A folder in the file's place cannot be replaced, and stays as it was.
  ASSERT_TRUE(QDir(dir.path()).mkpath("taken.ini/inner"));
  TMemIniFile blocked(path("taken.ini"), TEncoding::Unicode());
  blocked.WriteString("s", "k", "v");
  EXPECT_THROW(blocked.UpdateFile(), EFCreateError);
  // The inner folder shows that the failed save did not remove or empty the folder in its way.
  EXPECT_TRUE(QFileInfo(path("taken.ini/inner")).isDir());
}

TEST_F(IniTest, EightBitFilesUseTheirCodePage) {
  // Bytes from iconv -t CP949 / CP1252.
  writeFile(path(), "[\xC7\xD1\xB1\xDB]\nk=\xE9t\xE9\n");
  TMemIniFile cp1252(path(), TEncoding::GetEncoding(1252));
  // The four bytes of the section name are four letters in this code page and two Korean
  // characters in 949.
  EXPECT_EQ(cp1252.ReadString(QString::fromUtf8("ÇÑ±Û"), "k", ""), QString::fromUtf8("été"));
  TMemIniFile cp949(path(), TEncoding::GetEncoding(949));
  EXPECT_TRUE(cp949.SectionExists(QString::fromUtf8("한글")));
  // The new value is stored in the code page of the object, so it reaches the file as the two
  // bytes B0 AA.
  cp949.WriteString(QString::fromUtf8("한글"), "k", QString::fromUtf8("값"));
  cp949.UpdateFile();  // a code page has no preamble
  EXPECT_EQ(readFile(path()), "[\xC7\xD1\xB1\xDB]\r\nk=\xB0\xAA\r\n\r\n");

  // The ANSI code page set here is not tied to one ini object, so the old one is kept and put back
  // for the tests that follow.
  const UINT acp = GetACP();
  ASSERT_TRUE(SetSystemAnsiCodePage(949));
  TMemIniFile byDefault(path());  // no mark: the system ANSI code page
  EXPECT_EQ(byDefault.ReadString(QString::fromUtf8("한글"), "k", ""), QString::fromUtf8("값"));
  SetSystemAnsiCodePage(acp);
  EXPECT_THROW(TEncoding::GetEncoding(12345), EEncodingError);
}

TEST_F(IniTest, IniFileWritesThroughAndSeesOtherWriters) {
  TIniFile ini(path());
  ini.WriteString("s", "k", "v1");
  EXPECT_EQ(readFile(path()), "[s]\r\nk=v1\r\n\r\n");  // on disk at once
  writeFile(path(), "[s]\nk=changed elsewhere\nother=1\n");
  // The file was changed behind the object's back, and the read gives the new value, not the v1
  // written through it.
  EXPECT_EQ(ini.ReadString("S", "K", ""), "changed elsewhere");
  ini.DeleteKey("s", "other");
  // The deletion keeps the value from the other writer and saves the file with CR LF breaks.
  EXPECT_EQ(readFile(path()), "[s]\r\nk=changed elsewhere\r\n\r\n");
  ini.EraseSection("s");
  // With its last section erased the file is empty but still there, as the helper would otherwise
  // return its marker.
  EXPECT_EQ(readFile(path()), "");

  // Here the write itself raises, and with EIniFileException, where TMemIniFile raises
  // EFCreateError from UpdateFile.
  TIniFile bad(dir.path() + "/missing/dir/f.ini");
  try {
    bad.WriteString("s", "k", "v");
    FAIL() << "written";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + dir.path() + "/missing/dir/f.ini");
  }
  EXPECT_EQ(bad.ReadString("s", "k", "none"), "none");  // the failed write is not kept
}

}  // namespace
