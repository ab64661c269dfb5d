// The DVD title-set reader: the VOBs of a set as one stream with the menu part hidden, reads
// across block and file borders, clipped seeks, refused IFOs, and a real dvdauthor set.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include "platform/dshow/MediaGuids.h"
#include "sources/disc/VTSReader.h"
#include "tests/support/TestChildProcess.h"
#include "DiscTestSupport.h"

using namespace disctest;

namespace {
const QByteArray kVtsIfo = QByteArray("DVDVIDEO-VTS") + QByteArray(2036, '\0');

// A block whose bytes tell its number and their place in it.
QByteArray block(int n) {
  QByteArray b(kDvdBlockSize, '\0');
  for (int i = 0; i < kDvdBlockSize; ++i) b[i] = char((n * 31 + i) & 0xFF);
  return b;
}
QByteArray blocks(int first, int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += block(first + i);
  return out;
}
}  // namespace

TEST(VobSet, HidesTheMenuPartAndReadsAcrossBlocksAndFiles) {
  QTemporaryDir dir;
  const QString ifo = dir.filePath(QStringLiteral("VTS_01_0.IFO"));
  ASSERT_TRUE(WriteFile(ifo, kVtsIfo));
  // Names in any case: the menu part of 2 blocks, then two title files of 3 blocks each.
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("vts_01_0.vob")), blocks(100, 2)));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("VTS_01_1.VOB")), blocks(0, 3)));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("Vts_01_2.Vob")), blocks(3, 3)));
  TVTSStream s;
  ASSERT_TRUE(s.Load(ifo));
  std::int64_t available = 0;
  EXPECT_EQ(s.Size(available), 6 * kDvdBlockSize);
  EXPECT_EQ(ReadAt(s, 0, 16), block(0).left(16));
  // 3000 bytes at 1000: 1048 from block 0 and 1952 from block 1; the next read goes on in block 1.
  EXPECT_EQ(ReadAt(s, 1000, 3000), blocks(0, 2).mid(1000, 3000));
  DWORD got = 0;
  QByteArray next(200, '\0');
  EXPECT_EQ(s.Read(next.data(), 200, FALSE, got), S_OK);
  EXPECT_EQ(next, block(1).mid(1952, 96) + block(2).left(104));
  // Across the border between the two title files, and short at the end.
  EXPECT_EQ(ReadAt(s, 3 * kDvdBlockSize - 10, 20), blocks(0, 6).mid(3 * kDvdBlockSize - 10, 20));
  EXPECT_EQ(ReadAt(s, 6 * kDvdBlockSize - 5, 100), block(5).right(5));
  // A seek past the end lands on the last block and says so.
  EXPECT_EQ(s.SetPointer(10 * kDvdBlockSize), S_FALSE);
  EXPECT_EQ(ReadAt(s, 5 * kDvdBlockSize, 4), block(5).left(4));
}

TEST(VobSet, LargeSetStartsAtItsFirstTitleFile) {
  QTemporaryDir dir;
  const QString ifo = dir.filePath(QStringLiteral("VTS_01_0.IFO"));
  ASSERT_TRUE(WriteFile(ifo, kVtsIfo));
  ASSERT_TRUE(SparseFile(dir.filePath(QStringLiteral("VTS_01_0.VOB")), 100LL * kDvdBlockSize, "menu"));
  ASSERT_TRUE(SparseFile(dir.filePath(QStringLiteral("VTS_01_1.VOB")), 500000LL * kDvdBlockSize, "title"));
  TVTSStream s;
  ASSERT_TRUE(s.Load(ifo));
  std::int64_t available = 0;
  EXPECT_EQ(s.Size(available), 1024000000);
  EXPECT_EQ(ReadAt(s, 0, 5), QByteArray("title"));
}

TEST(VobSet, WithoutAMenuPartNothingIsHidden) {
  QTemporaryDir dir;
  const QString ifo = dir.filePath(QStringLiteral("VTS_02_0.IFO"));
  ASSERT_TRUE(WriteFile(ifo, kVtsIfo));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("VTS_02_1.VOB")), blocks(0, 2)));
  TVTSStream s;
  ASSERT_TRUE(s.Load(ifo));
  std::int64_t available = 0;
  EXPECT_EQ(s.Size(available), 2 * kDvdBlockSize);
  EXPECT_EQ(ReadAt(s, 0, kDvdBlockSize * 2), blocks(0, 2));
}

TEST(VobSet, RefusesWhatIsNoTitleSet) {
  QTemporaryDir dir;
  const QString vmg = dir.filePath(QStringLiteral("VIDEO_TS.IFO"));
  ASSERT_TRUE(WriteFile(vmg, QByteArray("DVDVIDEO-VMG") + QByteArray(100, '\0')));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("VIDEO_TS.VOB")), blocks(0, 1)));
  const QString ragged = dir.filePath(QStringLiteral("VTS_03_0.IFO"));
  ASSERT_TRUE(WriteFile(ragged, kVtsIfo));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("VTS_03_1.VOB")), blocks(0, 1) + "x"));
  const QString empty = dir.filePath(QStringLiteral("VTS_04_0.IFO"));
  ASSERT_TRUE(WriteFile(empty, kVtsIfo));
  for (const QString& name : {vmg, ragged, empty, dir.filePath(QStringLiteral("missing.IFO"))}) {
    TReaderRef<TVTSReader> reader;
    EXPECT_EQ(reader.Load(name), E_FAIL) << name.toStdString();
  }
}

// A set dvdauthor made: the reader serves its title VOBs joined, as an MPEG-2 program stream.
TEST(VobSet, ServesARealTitleSetAsOneProgramStream) {
  QTemporaryDir dir;
  const QString mpg = dir.filePath(QStringLiteral("in.mpg")), out = dir.filePath(QStringLiteral("dvd"));
  QByteArray log;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2",
                                                "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-target", "pal-dvd", mpg},
                     &log, 60000, &log) != 0)
    GTEST_SKIP() << "no ffmpeg";
  qputenv("VIDEO_FORMAT", "PAL");
  if (RunTestProgram(QStringLiteral("dvdauthor"), {"-o", out, "-t", mpg}, &log, 60000, &log) != 0 ||
      RunTestProgram(QStringLiteral("dvdauthor"), {"-o", out, "-T"}, &log, 60000, &log) != 0)
    GTEST_SKIP() << "no dvdauthor";
  const QString ts = out + QStringLiteral("/VIDEO_TS/");
  QByteArray joined;
  for (const QString& name : QDir(ts).entryList({QStringLiteral("VTS_01_*.VOB")}, QDir::Files, QDir::Name))
    if (name != QLatin1String("VTS_01_0.VOB")) joined += FileBytes(ts + name);
  ASSERT_FALSE(joined.isEmpty());
  TReaderRef<TVTSReader> reader;
  ASSERT_EQ(reader.Load(ts + QStringLiteral("VTS_01_0.IFO")), S_OK);
  EXPECT_EQ(reader.r->MediaType().subtype, MEDIASUBTYPE_MPEG2_PROGRAM);
  EXPECT_FALSE(reader.r->MediaType().bFixedSizeSamples);
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(reader.r->Io()->Length(&total, &available), S_OK);
  ASSERT_EQ(total, joined.size());
  QByteArray served(int(total), '\0');
  EXPECT_EQ(reader.r->Io()->SyncRead(0, LONG(total), reinterpret_cast<BYTE*>(served.data())), S_OK);
  EXPECT_TRUE(served == joined);
}
