/*
 * Runs file, memory, pointer and string streams through the Delphi rules for position, size, short
 * transfers and errors. The parameterised tests hold file and memory streams to the same results,
 * and the later tests cover where the kinds differ, such as negative seeks, open modes, capacity
 * and text encodings. Tests that touch the disk work in a temporary directory of their own.
 */
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Both concrete streams must agree on the Delphi read/seek rules, so each case runs on both.
struct StreamMaker {
  // Becomes the last part of the test name, so it may hold only characters that GoogleTest accepts
  // there.
  const char* name;
  std::unique_ptr<TStream> (*make)(const QString& dir, const QByteArray& content);
};

// The file has to be written first, because fmOpenReadWrite opens an existing file. The fixed name
// cannot clash, as each test gets a fresh directory.
std::unique_ptr<TStream> makeFile(const QString& dir, const QByteArray& content) {
  const QString path = dir + "/data.bin";
  writeFile(path, content);
  return std::make_unique<TFileStream>(path, fmOpenReadWrite);
}

std::unique_ptr<TStream> makeMemory(const QString&, const QByteArray& content) {
  return std::make_unique<TBytesStream>(content);
}

class StreamSemantics : public ::testing::TestWithParam<StreamMaker> {
 protected:
  // As a fixture member it outlives the stream, which is a local of the test body, so the file is
  // closed before the directory is removed.
  QTemporaryDir dir;
};

TEST_P(StreamSemantics, SeekReturnsNewPositionAndReadsStopAtEnd) {
  auto s = GetParam().make(dir.path(), "0123456789");
  EXPECT_EQ(s->GetSize(), 10);
  EXPECT_EQ(s->Seek(3, soBeginning), 3);
  EXPECT_EQ(s->Seek(2, soCurrent), 5);
  // Offsets from the end are negative to go back: 10 - 2 = 8, which leaves two bytes for the read
  // of eight below.
  EXPECT_EQ(s->Seek(-2, soEnd), 8);
  char buf[8] = {};
  EXPECT_EQ(s->Read(buf, 8), 2);  // short read at the end
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(s->Read(buf, 8), 0);
  // Past the end is a valid position; reading there gives nothing and the size stays.
  EXPECT_EQ(s->Seek(100, soBeginning), 100);
  EXPECT_EQ(s->Read(buf, 4), 0);
  EXPECT_EQ(s->GetSize(), 10);
  EXPECT_EQ(s->Read(buf, -1), 0);
}

TEST_P(StreamSemantics, ReadBufferRaisesOnShortRead) {
  auto s = GetParam().make(dir.path(), "abc");
  char buf[4];
  s->ReadBuffer(buf, 2);
  try {
    // One byte of the three is left, so asking for two must raise instead of returning a short
    // count.
    s->ReadBuffer(buf, 2);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  s->ReadBuffer(buf, 0);  // nothing asked, nothing raised
}

TEST_P(StreamSemantics, WritePastEndGrowsWithZeroGapAndSetSizeTruncates) {
  auto s = GetParam().make(dir.path(), "abc");
  // Position 5 is two past the end. The write fills 5 and 6, bytes 3 and 4 become zeros, and the
  // size is 5 + 2 = 7.
  s->Seek(5, soBeginning);
  EXPECT_EQ(s->Write("XY", 2), 2);
  EXPECT_EQ(s->GetPosition(), 7);
  EXPECT_EQ(s->GetSize(), 7);
  char buf[7];
  s->SetPosition(0);
  s->ReadBuffer(buf, 7);
  // The length is passed because the literal holds zero bytes and would otherwise end after "abc".
  EXPECT_EQ(std::string(buf, 7), std::string("abc\0\0XY", 7));
  // The position was 7 after the read, and truncating pulls it back to the new end.
  s->SetSize(2);
  EXPECT_EQ(s->GetSize(), 2);
  EXPECT_EQ(s->GetPosition(), 2);
  s->SetPosition(0);
  EXPECT_EQ(s->Read(buf, 7), 2);
}

INSTANTIATE_TEST_SUITE_P(Both, StreamSemantics,
                         ::testing::Values(StreamMaker{"File", makeFile}, StreamMaker{"Memory", makeMemory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandleStream, NegativeSeekFailsOnFile) {
  QTemporaryDir dir;
  TFileStream s(dir.path() + "/n", fmCreate);
  // A file refuses the seek with -1 and stays where it was, unlike the memory stream in the next
  // test, which takes the negative position.
  EXPECT_EQ(s.Seek(-1, soBeginning), -1);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemoryStream, NegativePositionReadsAndWritesNothing) {
  TMemoryStream s;
  EXPECT_EQ(s.Seek(-5, soBeginning), -5);
  char c = 'x';
  EXPECT_EQ(s.Read(&c, 1), 0);
  EXPECT_EQ(s.Write(&c, 1), 0);
  EXPECT_EQ(s.GetSize(), 0);
}

TEST(FileStream, OpenAndCreateErrorsCarryTheRunTimeText) {
  QTemporaryDir dir;
  // The folder "sub" does not exist. The path is shortened as text, and the error message shows
  // that shortened form.
  const QString missing = dir.path() + "/sub/../none.txt";
  const QString expanded = dir.path() + "/none.txt";
  struct Case {
    QString name;
    std::uint32_t mode;
    // Tells which exception class is due: EFCreateError for fmCreate, EFOpenError for the other
    // modes.
    bool create;
    QString text;
  } cases[] = {
      {missing, fmOpenRead, false, "Cannot open file \"" + expanded + "\". No such file or directory"},
      {dir.path() + "/no/such/folder/f", fmCreate, true,
       "Cannot create file \"" + dir.path() + "/no/such/folder/f\". No such file or directory"},
      {dir.path(), fmOpenRead, false, "Cannot open file \"" + dir.path() + "\". Is a directory"},
      {dir.path(), fmCreate, true, "Cannot create file \"" + dir.path() + "\". Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    try {
      TFileStream s(c.name, c.mode);
      ADD_FAILURE() << "opened";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(c.create);
      EXPECT_EQ(e.Message(), c.text);
    } catch (const EFOpenError& e) {
      EXPECT_FALSE(c.create);
      EXPECT_EQ(e.Message(), c.text);
    }
  }
}

TEST(FileStream, ModesAreCheckedAndHonoured) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/m.bin";
  writeFile(path, "hello");
  struct Case {
    std::uint32_t mode;
    bool opens;
  } cases[] = {
      {fmOpenRead, true},
      {fmOpenRead | fmShareDenyNone, true},
      {fmOpenReadWrite | fmShareExclusive, true},
      {3, false},                      // access 3 does not exist
      {fmOpenRead | 0x50, false},      // sharing above 4
      {fmOpenWrite | 0xF0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.opens) {
      // The temporary stream is closed at the end of the statement, so a share mode from one row
      // cannot block the next.
      EXPECT_NO_THROW(TFileStream(path, c.mode));
    } else {
      try {
        TFileStream s(path, c.mode);
        ADD_FAILURE() << "opened";
      } catch (const EFOpenError& e) {
        // Just the ending is compared, since the text before it depends on the temporary path.
        EXPECT_TRUE(e.Message().endsWith(". Invalid argument")) << e.Message().toStdString();
      }
    }
  }
  {
    TFileStream ro(path, fmOpenRead);
    EXPECT_EQ(ro.Write("x", 1), 0);  // read-only handle moves nothing
    EXPECT_THROW(ro.WriteBuffer("x", 1), EWriteError);
  }
  {
    TFileStream w(path, fmOpenWrite);
    char c;
    EXPECT_EQ(w.Read(&c, 1), 0);
    // The refused read left the position at 0, so "J" replaces the "h" of "hello".
    EXPECT_EQ(w.Write("J", 1), 1);
  }
  EXPECT_EQ(readFile(path), "Jello");
  {
    TFileStream created(path, fmCreate | fmShareDenyWrite);  // replaces the old contents
    EXPECT_EQ(created.GetSize(), 0);
    created.WriteBuffer("new", 3);
  }
  EXPECT_EQ(readFile(path), "new");
}

TEST(FileStream, SizesAbove4GiBAreSparseAnd64Bit) {
  QTemporaryDir dir;
  TFileStream s(dir.path() + "/big", fmCreate);
  // The cast comes before the shift because 5 << 30 does not fit an int. The result, 5368709127,
  // is beyond 32 bits and would show up as 1073741831 if a size were cut to them.
  const std::int64_t big = (std::int64_t(5) << 30) + 7;
  s.SetSize(big);
  EXPECT_EQ(s.GetSize(), big);
  EXPECT_EQ(s.Seek(-3, soEnd), big - 3);
  // The three bytes end exactly at the old end, so the size must not change.
  s.WriteBuffer("xyz", 3);
  EXPECT_EQ(s.GetSize(), big);
}

TEST(HandleStream, WrapsAnOpenHandleWithoutClosingIt) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/h";
  writeFile(path, "data");
  const THandle fd = FileOpen(path, fmOpenRead);
  ASSERT_GE(fd, 0);
  {
    THandleStream s(fd);
    EXPECT_EQ(s.Handle(), fd);
    EXPECT_EQ(s.GetSize(), 4);
  }
  char c;
  // pread works on the descriptor itself, so it succeeds only if the stream's destructor left the
  // handle open. Closing it remains the test's job.
  EXPECT_EQ(::pread(fd, &c, 1, 0), 1);  // still open
  FileClose(fd);
}

TEST(MemoryStream, CapacityGrowsIn8KiBStepsAndKeepsData) {
  TMemoryStream s;
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    // The pieces add up to 23890 bytes (18890 digits and 5000 commas), so the block must reach at
    // least three steps, 24576 bytes.
    s.WriteBuffer(piece.data(), std::int32_t(piece.size()));
    expected += piece;
    ASSERT_GE(s.Capacity(), s.GetSize());
    ASSERT_EQ(s.Capacity() % 0x2000, 0);
  }
  EXPECT_EQ(s.GetSize(), std::int64_t(expected.size()));
  EXPECT_EQ(std::memcmp(s.Memory(), expected.data(), expected.size()), 0);

  s.SetCapacity(1);  // never below the data
  EXPECT_GE(s.Capacity(), s.GetSize());
  // Shrinking gives memory back too: ten bytes need one step of 0x2000.
  s.SetSize(10);
  EXPECT_EQ(s.Capacity(), 0x2000);
  EXPECT_EQ(s.GetPosition(), 10);  // was past the new end
  s.SetSize(20);                    // extension reads as zeros
  EXPECT_EQ(std::string(static_cast<char*>(s.Memory()) + 10, 10), std::string(10, '\0'));
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemoryStream, LoadAndSaveThroughStreamsAndFiles) {
  QTemporaryDir dir;
  const QString in = dir.path() + "/in.bin", out = dir.path() + "/out.bin";
  QByteArray content(70000, '\0');
  // The pattern repeats only every 256 bytes, so data shifted by a smaller amount would not
  // compare equal.
  for (int i = 0; i < content.size(); ++i) content[i] = char(i * 7);
  writeFile(in, content);

  TMemoryStream m;
  m.LoadFromFile(in);
  EXPECT_EQ(m.GetSize(), content.size());
  EXPECT_EQ(QByteArray(static_cast<char*>(m.Memory()), content.size()), content);
  m.SaveToFile(out);
  EXPECT_EQ(readFile(out), content);

  TFileStream src(in, fmOpenRead);
  src.Seek(100, soBeginning);
  TMemoryStream m2;
  m2.LoadFromStream(src);  // always from the start
  EXPECT_EQ(m2.GetSize(), content.size());
  TMemoryStream m3;
  m2.SaveToStream(m3);
  EXPECT_EQ(QByteArray(static_cast<char*>(m3.Memory()), content.size()), content);

  EXPECT_THROW(m.LoadFromFile(dir.path() + "/missing"), EFOpenError);
}

TEST(MemoryStream, GapsAfterShrinkingReadAsZeros) {
  TMemoryStream s;
  const std::string junk(100, 'Z');
  s.WriteBuffer(junk.data(), 100);
  s.SetSize(3);  // same block, old bytes still behind the end
  // The write at 10 makes the size 11, and bytes 3 to 9 must be cleared, or the old "Z" bytes
  // would show through.
  s.Seek(10, soBeginning);
  s.WriteBuffer("X", 1);
  EXPECT_EQ(std::string(static_cast<char*>(s.Memory()), 11), std::string("ZZZ\0\0\0\0\0\0\0X", 11));
  s.SetSize(3);
  s.SetSize(6);
  EXPECT_EQ(std::string(static_cast<char*>(s.Memory()), 6), std::string("ZZZ\0\0\0", 6));
}

TEST(MemoryStream, PointerStreamReadsForeignMemoryAndNeverWrites) {
  const char data[] = "abcdef";
  // The length of 6 leaves out the terminating zero, so a read from 4 finds just "ef".
  TPointerStream s(data, 6);
  char buf[4];
  s.Seek(4, soBeginning);
  EXPECT_EQ(s.Read(buf, 4), 2);
  EXPECT_EQ(s.Write("zz", 2), 0);
  EXPECT_EQ(std::string(data), "abcdef");
}

TEST(StringStream, HoldsTextInItsEncoding) {
  TStringStream utf16(QString::fromUtf8("가a"), TEncoding::Unicode());
  EXPECT_EQ(utf16.GetSize(), 4);
  // The literal is split because "\xACa" would be read as one longer hex escape. The explicit
  // length keeps the zero bytes.
  EXPECT_EQ(utf16.Bytes(), QByteArray("\x00\xAC" "a\x00", 4));
  TStringStream ansi(QString::fromUtf8("한글"));  // the system ANSI code page (949 here)
  EXPECT_EQ(ansi.GetSize(), 4);
  EXPECT_EQ(ansi.DataString(), QString::fromUtf8("한글"));
  TStringStream s(QString(), TEncoding::UTF8());
  s.WriteString(QString::fromUtf8("한글 text"));
  EXPECT_EQ(s.DataString(), QString::fromUtf8("한글 text"));
  // WriteString leaves the position behind the text, so reading it back needs a rewind.
  s.SetPosition(0);
  // The count is in bytes, not characters: three bytes are one Hangul syllable in UTF-8. The next
  // call asks for 1000 and gets the remaining eight.
  EXPECT_EQ(s.ReadString(3), QString::fromUtf8("한"));
  EXPECT_EQ(s.ReadString(1000), QString::fromUtf8("글 text"));
}

}  // namespace
