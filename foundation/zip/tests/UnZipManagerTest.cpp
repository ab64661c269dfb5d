/*
 * Checks the ZIP reader against archives from real tools, against cut, prefixed and randomly
 * damaged copies of them, and against hand-made headers, then the inflate helpers against zlib
 * itself. The fixture builds a source folder and its archives once, and an entry's expected bytes
 * are looked up by its name in that folder. Tests write their altered archives beside the
 * originals under other names, so the originals stay as the tools made them. Fixture tests are
 * skipped when the archives could not be built.
 */
#include "foundation/strings/MyWideStrings.h"
#include "foundation/zip/UnZipManager.h"
#include "foundation/zip/ZipInflate.h"
#include "platform/win32/CodePage.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// A file that cannot be opened reads as empty, so a name without a payload gives empty expected
// bytes; the damage test relies on that.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE needs a void function and leaves only this helper: the calling test goes on with the
// failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
QByteArray bytesOf(TMemoryStream* s) {
  // The marker keeps a null stream apart from an empty one, which is a valid result for a damaged
  // entry.
  return s ? QByteArray(static_cast<const char*>(s->Memory()), qsizetype(s->GetSize())) : QByteArray("<nil>");
}
// A program that cannot start, takes over 30 seconds, crashes or returns a nonzero code all give
// false.
bool run(const QString& program, const QStringList& args, const QString& workDir = QString()) {
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(program, args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Archives made by Python's zipfile and by the zip tool, built once per test program.
class ZipFixtures : public ::testing::Test {
 protected:
  // Every early return leaves ready_ false, so a missing tool or a failed step makes SetUp skip
  // the tests rather than fail them.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir();
    if (QStandardPaths::findExecutable("python3").isEmpty() || QStandardPaths::findExecutable("zip").isEmpty()) return;
    const QString script = QStringLiteral(ZUV_SOURCE_DIR "/foundation/zip/tests/fixtures/make-zips.py");
    if (!run("python3", {script, dir_->path()})) return;
    const QString src = dir_->filePath("src");
    // The four levels cover stored entries and different deflate flag bits. zip runs inside src
    // with "." so that entry names are relative to that folder, as payload expects.
    for (const char* level : {"0", "1", "6", "9"})
      if (!run("zip", {"-q", "-X", "-r", QString("-") + level, dir_->filePath(QString("z%1.zip").arg(level)), "."}, src)) return;
    ready_ = true;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "python3 and zip are needed to make the archives";
  }
  static QString path(const QString& name) { return dir_->filePath(name); }
  // The payload an entry name stands for (folders written with either slash).
  static QByteArray payload(QString name) {
    name.replace(u'\\', u'/');
    // The entry with the Korean name holds the same bytes as noise.bin. The test is on the ending,
    // so a folder in front of the name does not matter.
    if (name.endsWith(u"\uc2a4\ud0a8.bin")) name = "noise.bin";
    return readFile(dir_->filePath("src/" + name));
  }
  static void expectAllEntriesExact(TUnZipManager& zip, std::int32_t count) {
    ASSERT_EQ(zip.GetFileCount(), count);
    for (std::int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(zip.GetLocalFile(i).filename.toStdString());
      const QByteArray expected = payload(zip.GetLocalFile(i).filename);
      EXPECT_EQ(bytesOf(zip.GetTempStreamByIndex(i)), expected);
      // Comparing the bytes does not move the stream, so this checks that extraction itself leaves
      // it rewound. The call extracts the entry a second time into the same stream.
      EXPECT_EQ(zip.GetTempStreamByIndex(i)->GetPosition(), 0);
    }
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline bool ready_ = false;
};

}  // namespace

TEST_F(ZipFixtures, EveryEntryOfToolAndPythonArchivesExtractsExactly) {
  struct Case { const char* archive; std::int32_t count; std::uint16_t flagBits; };  // bits 1-2 of deflated
  // zip adds folder entries ("Skin/"), which are stored and empty.
  for (const Case& c : {Case{"py.zip", 5, 0}, Case{"z0.zip", 6, 0}, Case{"z1.zip", 6, 4}, Case{"z6.zip", 6, 0},
                        Case{"z9.zip", 6, 2}}) {
    // The same archive is read once through a file stream and once from a memory copy, and both
    // must give the same entries.
    for (bool usemem : {false, true}) {
      SCOPED_TRACE(std::string(c.archive) + (usemem ? " in memory" : " from file"));
      TUnZipManager zip;
      ASSERT_TRUE(zip.OpenZipFile(path(c.archive), usemem));
      expectAllEntriesExact(zip, c.count);
      for (std::int32_t i = 0; i < zip.GetFileCount(); ++i) {
        if (zip.GetLocalFile(i).CommonFileHeader.CompressionMethod == 8) {
          // The mask 6 keeps bits 1 and 2. They describe a deflate level, which is why stored
          // entries are left out.
          EXPECT_EQ(zip.GetLocalFile(i).CommonFileHeader.GeneralPurposeBitFlag & 6, c.flagBits);
        }
      }
    }
  }
}

TEST_F(ZipFixtures, SuperFastFlagBitsStillInflate) {
  QByteArray bytes = readFile(path("z6.zip"));
  TUnZipManager probe;
  ASSERT_TRUE(probe.OpenZipFile(path("z6.zip"), true));
  // Set bits 1 and 2 on every deflated entry's local header; the level is only informative.
  for (std::int32_t i = 0; i < probe.GetFileCount(); ++i) {
    const TLocalFile& f = probe.GetLocalFile(i);
    if (f.CommonFileHeader.CompressionMethod != 8) continue;
    // Walks back from the data over the extra field, the name and the 26 fixed bytes to just past
    // the signature, then 2 forward over the version. With a header at 0, a 5-letter name and no
    // extra field, the data is at 35 and the flags at 35 - 5 - 26 + 2 = 6.
    const qsizetype flagsAt = f.compressed_pos - f.CommonFileHeader.FilenameLength - f.CommonFileHeader.ExtraFieldLength - 26 + 2;
    bytes[flagsAt] = char(bytes[flagsAt] | 6);
  }
  writeFile(path("z6-fastest.zip"), bytes);
  TUnZipManager zip;
  ASSERT_TRUE(zip.OpenZipFile(path("z6-fastest.zip"), false));
  expectAllEntriesExact(zip, 6);
}

TEST_F(ZipFixtures, NamesAreFoundAsTheyAreWrittenIgnoringAsciiCase) {
  TUnZipManager zip;
  ASSERT_TRUE(zip.OpenZipFile(path("py.zip"), false));
  EXPECT_EQ(bytesOf(zip.GetTempStreamByFileName("SKIN\\MAIN.BMP")), payload("Skin/Main.bmp"));
  EXPECT_EQ(bytesOf(zip.GetTempStreamByFileName("skin\\skin.ini")), payload("Skin/Skin.ini"));
  EXPECT_EQ(zip.GetTempStreamByFileName("main.bmp"), nullptr);  // folders are part of the name
  // Slashes are not converted either: this archive writes the folder with a backslash, so the same
  // path with a forward slash is not found.
  EXPECT_EQ(zip.GetTempStreamByFileName("Skin/Main.bmp"), nullptr);
  // A name marked UTF-8 by its writer is read as UTF-8, whatever the ANSI page.
  EXPECT_EQ(bytesOf(zip.GetTempStreamByFileName(u"skin\\\uc2a4\ud0a8.BIN"_qs)), payload("noise.bin"));

  // The pointer is kept across the next call on purpose: IsFileExist refills the same stream, so
  // temp then shows the .INI entry instead of entry 0.
  TMemoryStream* temp = zip.GetTempStreamByIndex(0);
  EXPECT_TRUE(zip.IsFileExist(".INI"));  // extracts into the temp stream
  EXPECT_EQ(bytesOf(temp), payload("Skin/Skin.ini"));
  EXPECT_TRUE(zip.IsFileExist("readme"));
  EXPECT_FALSE(zip.IsFileExist("nothing"));

  TMyWideStrings cut, full;
  EXPECT_TRUE(zip.GetFileList(cut, false));
  EXPECT_TRUE(zip.GetFileList(full, true));
  ASSERT_EQ(cut.GetCount(), 5);
  EXPECT_EQ(cut.Get(0), "Main.bmp");
  EXPECT_EQ(full.Get(0), "Skin\\Main.bmp");
  EXPECT_EQ(cut.Get(2), "Readme.TXT");
  // The object is the entry index cast to a pointer value, not an address, and must not be
  // dereferenced.
  EXPECT_EQ(cut.GetObj(4), reinterpret_cast<TObjectRef>(std::intptr_t(4)));
  EXPECT_TRUE(zip.GetFileList(cut, true));  // appended, not replaced
  EXPECT_EQ(cut.GetCount(), 10);
}

TEST_F(ZipFixtures, TempStreamIsReusedAndHandedOverStreamsAreIndependent) {
  TUnZipManager zip;
  ASSERT_TRUE(zip.OpenZipFile(path("py.zip"), false));
  TMemoryStream* t1 = zip.GetTempStreamByIndex(0);
  TMemoryStream* t2 = zip.GetTempStreamByIndex(1);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(bytesOf(t2), payload("Skin/Skin.ini"));
  // Each hand-over leaves the manager with a new temp stream, so extracting entry 2 cannot
  // overwrite s1. From here t1 and t2 point at the stream that s1 owns.
  auto s1 = zip.GetStreamByIndex(0);
  auto s2 = zip.GetStreamByIndex(2);
  ASSERT_TRUE(s1 && s2);
  EXPECT_NE(s1.get(), s2.get());
  EXPECT_EQ(bytesOf(s1.get()), payload("Skin/Main.bmp"));
  EXPECT_EQ(bytesOf(s2.get()), payload("Readme.TXT"));
  // An unknown name returns null before any extraction or hand-over.
  EXPECT_EQ(zip.GetStreamByFileName("missing"), nullptr);
  EXPECT_EQ(bytesOf(zip.GetStreamByFileName("README.txt").get()), payload("Readme.TXT"));

  EXPECT_TRUE(zip.GotoFirst());
  std::int32_t steps = 0;
  while (zip.GotoNext()) ++steps;
  // Five entries allow four steps: GotoNext refuses to leave the last one and the index stays at
  // 4.
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(zip.FileIndex(), 4);
  EXPECT_EQ(bytesOf(zip.GetStreamByCurrent().get()), payload("noise.bin"));

  try {
    // One past the last entry raises. Null is kept for a manager with no entries at all.
    zip.GetTempStreamByIndex(5);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Index out of range.");
  }
}

TEST_F(ZipFixtures, StreamedArchivesEndTheListAtTheFirstEntry) {
  // Python writing to a pipe: data descriptors, sizes 0 in the local header.
  TUnZipManager zip;
  ASSERT_TRUE(zip.OpenZipFile(path("streamed.zip"), false));
  // A compressed size of 0 makes the reader look for the next signature right after this header.
  // It meets the entry's data there, so the list stops at one.
  ASSERT_EQ(zip.GetFileCount(), 1);
  EXPECT_EQ(zip.GetLocalFile(0).filename, "a.txt");
  EXPECT_EQ(zip.GetLocalFile(0).CommonFileHeader.GeneralPurposeBitFlag & 8, 8);
  EXPECT_EQ(zip.GetTempStreamByIndex(0)->GetSize(), 0);

  // zip reading stdin into stdout: sizes unknown (0xFFFFFFFF with a Zip64 field).
  QProcess p;
  p.start("sh", {"-c", "echo data | zip -q - -"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QByteArray piped = p.readAllStandardOutput();
  writeFile(path("stdin.zip"), piped);
  // Opening again closes the previous archive first, so one manager can serve both. The huge size
  // sends the seek past the end, where no further signature can be read, and it is also over
  // MaxEntrySize, so the entry comes out empty.
  ASSERT_TRUE(zip.OpenZipFile(path("stdin.zip"), true));
  ASSERT_EQ(zip.GetFileCount(), 1);
  EXPECT_EQ(zip.GetLocalFile(0).filename, "-");
  EXPECT_EQ(zip.GetTempStreamByIndex(0)->GetSize(), 0);
}

TEST_F(ZipFixtures, TruncatedAndPrefixedArchives) {
  const QByteArray whole = readFile(path("py.zip"));
  TUnZipManager probe;
  ASSERT_TRUE(probe.OpenZipFile(path("py.zip"), false));
  const TLocalFile& second = probe.GetLocalFile(1);
  // The 30 is the 4 signature bytes plus the 26 fixed header bytes.
  const std::int32_t secondHeader = second.compressed_pos - second.CommonFileHeader.FilenameLength - 30;

  // count is how many entries are listed, exactEntries how many of those, from the first, come out
  // whole; the rest must be empty. A cut in the data still lists the entry, as its header was read
  // in full, while a cut in the header or name drops it.
  struct Case { const char* what; QByteArray bytes; std::int32_t count; std::int32_t exactEntries; };
  for (const Case& c : {
           Case{"cut inside the second entry's data", whole.left(second.compressed_pos + 100), 2, 1},
           Case{"cut inside the second header", whole.left(secondHeader + 20), 1, 1},
           Case{"cut inside the first name", whole.left(35), 0, 0},
           Case{"three bytes", whole.left(3), 0, 0},
           Case{"only a signature", whole.left(4), 0, 0},
           Case{"empty", QByteArray(), 0, 0},
           Case{"8-byte stub", QByteArray("MZstub!!") + whole, 5, 5},
           // The search steps 4 bytes, so it only meets headers that fall on a step: here from the second.
           Case{"6-byte stub", QByteArray("MZstub") + whole, 4, 4},
       }) {
    SCOPED_TRACE(c.what);
    writeFile(path("case.zip"), c.bytes);
    TUnZipManager zip;
    EXPECT_EQ(zip.OpenZipFile(path("case.zip"), false), c.count > 0);
    ASSERT_EQ(zip.GetFileCount(), c.count);
    for (std::int32_t i = 0; i < c.count; ++i) {
      const QByteArray got = bytesOf(zip.GetTempStreamByIndex(i));
      // The payload is found by the listed name and not by position, so the comparison still holds
      // when a stub makes the reader miss the first entry.
      EXPECT_EQ(got, i < c.exactEntries ? payload(zip.GetLocalFile(i).filename) : QByteArray()) << i;
    }
  }
}

TEST_F(ZipFixtures, DamagedArchivesNeverCrashAndGiveEmptyOrExactEntries) {
  const QByteArray whole = readFile(path("py.zip"));
  // The fixed seed repeats the same damage in each run, so a round number from a failure message
  // can be replayed.
  std::mt19937 rng(99);
  for (int round = 0; round < 1500; ++round) {
    QByteArray bytes = whole;
    // The bound is drawn again at every pass, so a round writes between one and eight bytes. The
    // first pass always runs, as the bound is at least 1.
    for (int k = 0; k < 1 + int(rng() % 8); ++k) bytes[qsizetype(rng() % std::uint32_t(bytes.size()))] = char(rng());
    TPointerStream stream(bytes.constData(), bytes.size());
    TUnZipManager zip;
    // The result is not checked: damage may leave no entry, and a lost first signature can still
    // let the search find a later one.
    zip.OpenZipStream(&stream);
    for (std::int32_t i = 0; i < zip.GetFileCount(); ++i) {
      TMemoryStream* s = zip.GetTempStreamByIndex(i);
      ASSERT_NE(s, nullptr);
      const QByteArray expected = payload(zip.GetLocalFile(i).filename);
      const QByteArray got = bytesOf(s);
      // A damaged entry comes out empty; an intact one (or one whose damage CRC-32 cannot see,
      // such as a changed name) exactly. Stored entries of an unknown method are copied raw.
      const std::uint16_t method = zip.GetLocalFile(i).CommonFileHeader.CompressionMethod;
      if (method == 0 || method == 8) {
        // An empty expected value means that the name itself was damaged and matches no source
        // file, so there is nothing to compare the bytes with.
        EXPECT_TRUE(got.isEmpty() || got == expected || expected.isEmpty()) << "round " << round << " entry " << i << " flags "
            << zip.GetLocalFile(i).CommonFileHeader.GeneralPurposeBitFlag << " " << zip.GetLocalFile(i).filename.toStdString()
            << " " << got.size() << " " << expected.size();
      }
    }
  }
}

TEST(UnZipManager, ArchivesWithoutEntries) {
  QTemporaryDir dir;
  TUnZipManager zip;
  EXPECT_FALSE(zip.OpenZipFile(dir.filePath("missing.zip"), false));
  EXPECT_FALSE(zip.OpenZipFile(dir.filePath("missing.zip"), true));
  EXPECT_EQ(zip.GetFileCount(), 0);
  // With no entries, access by index gives null, while access to the current entry still returns
  // the temp stream, which is empty.
  EXPECT_EQ(zip.GetTempStreamByIndex(0), nullptr);
  EXPECT_NE(zip.GetTempStreamByCurrent(), nullptr);
  EXPECT_FALSE(zip.GotoNext());
  EXPECT_EQ(zip.FileIndex(), 0);
  const QByteArray text("not an archive at all, just text");
  TPointerStream stream(text.constData(), text.size());
  EXPECT_FALSE(zip.OpenZipStream(&stream));
}

TEST(UnZipManager, AnsiNamesGoThroughTheSystemCodePage) {
  // Local header of a stored entry named "\xC7\xD1.txt" (CP949 for U+D55C) holding "hi".
  QByteArray raw = QByteArray::fromHex("504b03040a00000000000000000000000000020000000200000006000000");
  raw += QByteArray("\xC7\xD1.txt") + "hi";
  const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>("hi"), 2);
  // Writes the CRC-32 little-endian at offset 14 of the header. It has to be right, because a
  // stored entry that fails the check comes out empty.
  for (int i = 0; i < 4; ++i) raw[14 + i] = char((crc >> (8 * i)) & 0xFF);
  const UINT oldPage = GetACP();
  // The page must be set before opening, since names are decoded while the headers are read. The
  // decoded name is kept, so the old page can return before the checks below.
  ASSERT_TRUE(SetSystemAnsiCodePage(949));
  TPointerStream stream(raw.constData(), raw.size());
  TUnZipManager zip;
  ASSERT_TRUE(zip.OpenZipStream(&stream));
  SetSystemAnsiCodePage(oldPage);
  EXPECT_EQ(zip.GetLocalFile(0).filename, u"\ud55c.txt"_qs);
  EXPECT_EQ(bytesOf(zip.GetTempStreamByIndex(0)), "hi");
}

TEST(UnZipManager, OversizedEntriesAreNotAllocated) {
  // A deflated entry of 10 bytes that claims 3 GiB, and a stored one that claims more than the archive.
  for (const char* method : {"0800", "0000"}) {
    SCOPED_TRACE(method);
    QByteArray raw = QByteArray::fromHex(QByteArray("504b03040a000000") + method +
                                         "00000000000000000a000000000000c0010000000000");
    raw += "x" + QByteArray(10, '\x03');
    TPointerStream stream(raw.constData(), raw.size());
    TUnZipManager zip;
    // The claimed size does not stop the listing; it is judged only on extraction. There 3 GiB is
    // over the 1 GiB MaxEntrySize, so the entry is refused before its method is looked at and the
    // stream never grows.
    ASSERT_TRUE(zip.OpenZipStream(&stream));
    EXPECT_EQ(zip.GetTempStreamByIndex(0)->GetSize(), 0);
  }
}

TEST(ZipInflate, SyntheticHeaderPerLevelFlags) {
  struct Case { std::uint16_t flags; std::uint8_t second; };
  // The last two cases show that other flag bits are ignored: 0x0809 has bits 1 and 2 clear and
  // gives the normal header, 0xFFFF has both set and gives the super fast one.
  for (const Case& c : {Case{0x0000, 0x9C}, Case{0x0002, 0xDA}, Case{0x0004, 0x5E}, Case{0x0006, 0x01},
                        Case{0x0809, 0x9C}, Case{0xFFFF, 0x01}}) {
    const auto h = ZipSyntheticZlibHeader(c.flags);
    EXPECT_EQ(h[0], 0x78);
    EXPECT_EQ(h[1], c.second) << std::hex << c.flags;
    EXPECT_EQ((h[0] * 256 + h[1]) % 31, 0);
  }
}

TEST(ZipInflate, Adler32MatchesZlib) {
  // The first half is all 0xFF, which makes the sums grow fastest and would show an overflow; the
  // second half is random.
  std::vector<std::uint8_t> data(200000, 0xFF);
  std::mt19937 rng(5);
  for (std::size_t i = 100000; i < data.size(); ++i) data[i] = std::uint8_t(rng());
  // 0xFFF0 is 65520, the largest value either half can hold below the base 65521.
  for (std::uint32_t start : {1u, 0u, 0xFFF0FFF0u}) {
    // The lengths sit on both sides of the 5552-byte run after which the sums are reduced, and on
    // exactly two runs, 11104.
    for (std::uint32_t len : {0u, 1u, 5551u, 5552u, 5553u, 11104u, 100000u, 200000u}) {
      EXPECT_EQ(ZipAdler32(start, data.data(), len), adler32(start, data.data(), len)) << start << " " << len;
    }
  }
  // Running over pieces gives the same as one call.
  std::uint32_t running = 1;
  for (std::size_t at = 0; at < data.size(); at += 7777)
    running = ZipAdler32(running, data.data() + at, std::uint32_t(std::min<std::size_t>(7777, data.size() - at)));
  EXPECT_EQ(running, adler32(1, data.data(), uInt(data.size())));
  // A null pointer restarts the checksum at 1 whatever value and length come with it.
  EXPECT_EQ(ZipAdler32(12345, nullptr, 10), 1u);
}

TEST(ZipInflate, EntryPointsInflateAZlibStream) {
  const QByteArray text = QByteArray("entry points ").repeated(500);
  uLongf packedSize = compressBound(uLong(text.size()));
  std::vector<Bytef> packed(packedSize);
  // compress replaces packedSize, first the room available, with the length really used; that
  // length is the input size below.
  ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size())), Z_OK);
  std::vector<Bytef> out(std::size_t(text.size()));
  z_stream z{};
  ASSERT_EQ(ZipInflateInit(&z, ZLIB_VERSION, int(sizeof(z))), Z_OK);
  // The second pass runs on the record that ZipInflateReset prepared, without another init.
  for (int pass = 0; pass < 2; ++pass) {
    z.next_in = packed.data();
    z.avail_in = uInt(packedSize);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // This stream carries its checksum trailer, so inflate can report its end, unlike the entries
    // that the ZIP reader feeds it.
    EXPECT_EQ(ZipInflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size())), text);
    EXPECT_EQ(ZipInflateReset(&z), Z_OK);
  }
  EXPECT_EQ(ZipInflateEnd(&z), Z_OK);
}

#include "platform/vcl/ResourceStream.h"

TEST_F(ZipFixtures, ArchiveFromAProgramResource) {
  RegisterResource(RT_RCDATA, "BuiltInSkin", readFile(path("z6.zip")));
  TUnZipManager fromResource, fromFile;
  ASSERT_TRUE(fromFile.OpenZipFile(path("z6.zip"), true));
  // Registered in mixed case and opened in capitals: resource names are found without regard to
  // case.
  ASSERT_TRUE(fromResource.OpenZipResource(nullptr, "BUILTINSKIN"));
  expectAllEntriesExact(fromResource, fromFile.GetFileCount());
  UnregisterResource(RT_RCDATA, "BuiltInSkin");
  // A missing resource raises, where a missing file only gives false: OpenZipResource lets the
  // exception through.
  EXPECT_THROW(fromResource.OpenZipResource(nullptr, "BuiltInSkin"), EResNotFound);
}
