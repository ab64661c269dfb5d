// The AVI header walk, its index and the file utilities on files made by ffmpeg, checked
// against ffprobe's packets, and on headers damaged here.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstring>
#include "platform/vcl/HandleStream.h"
#include "sources/avi/AviFileUtils.h"
#include "sources/avi/AviHeaderWalk.h"
#include "tests/support/AviBuilder.h"
#include "tests/support/TestChildProcess.h"

namespace {

// One packet as ffprobe lists it, the yardstick for an index entry or a key frame time.
struct TPacket {
  qint64 size;
  bool key;
  qint64 pts;  // the frame number in an AVI
};

// Stream counts all streams of the file from 0. The program's result is not checked here: without
// JSON on its output the list stays empty, and the size checks of the callers fail instead.
std::vector<TPacket> ffprobePackets(const QString& path, int stream) {
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"),
                 {"-v", "error", "-select_streams", QString::number(stream), "-show_entries", "packet=size,flags,pts", "-of", "json", path},
                 &out, 60000);
  std::vector<TPacket> list;
  // ffprobe writes the size as a JSON string but pts as a number, hence the two ways of reading
  // them. The flags begin with K for a key packet.
  for (const QJsonValue& p : QJsonDocument::fromJson(out).object()["packets"].toArray())
    list.push_back({p["size"].toString().toLongLong(), p["flags"].toString().startsWith(u'K'), p["pts"].toVariant().toLongLong()});
  return list;
}

// Video at 30000/1001 with a key frame every 7 pictures, MP3 beside it with a title.
QString makeAvi(QTemporaryDir& dir, const QString& name, const char* rate = "30000/1001") {
  // Only the audio stream is given a title, so the picture stream has to fall back to its default
  // name. The result is tested with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  const QString path = dir.filePath(name);
  EXPECT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=96x64:rate=%1:duration=2").arg(rate), "-f",
                            "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-g", "7", "-c:a", "libmp3lame", "-metadata:s:a:0",
                            "title=Commentary", path},
                           nullptr, 60000),
            0);
  return path;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// An existing file of that name is truncated, so a loop can reuse one name. The file is closed
// when f goes out of scope, so the bytes are written out before the caller opens the path.
QString writeAll(QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return f.fileName();
}

// The same file with its OpenDML indexes hidden as JUNK: only 'idx1' is left.
QByteArray withoutSuperIndex(QByteArray bytes) {
  for (qsizetype at = bytes.indexOf("indx"); at >= 0; at = bytes.indexOf("indx", at + 4)) bytes.replace(at, 4, "JUNK");
  return bytes;
}

// The order matters: Process reads the headers, PlayableStreams lists what they describe, and
// BuildIndex then works on that list. The returned walk is used for its headers and counts after
// the file is closed.
TAVIHeaderWalk walkOf(const QString& path, std::vector<TAVIPlayableStream>& streams) {
  TFileStream s(path, fmOpenRead | fmShareDenyNone);
  TAVIHeaderWalk w;
  w.Process(s, false);
  streams = w.PlayableStreams();
  w.BuildIndex(s, streams);
  return w;
}

}  // namespace

// An OpenDML file of three RIFFs written here, with an 'idx1' for the first: video chunks of
// 1000 a RIFF with a key frame every 50, PCM audio in 4-byte blocks with chunks not whole blocks.
TAviTestFile openDml(bool superIndex) {
  TAviTestFile f;
  // The video stream has no name and the audio stream has one, which covers both the default and
  // the stored name.
  f.streams = {{true, 30000, 1001, AviVideoFormat("ZUVT", 64, 48), {}}, {false, 44100, 1, AviPcmFormat(2, 44100, 16), "Commentary"}};
  for (int i = 0; i < 3000; ++i) {
    // Sizes run from 1 to 7 bytes, so odd chunks with a padding byte occur, and none is empty,
    // which ffprobe would leave out.
    f.chunks.push_back({0, QByteArray(1 + i % 7, char(i)), i % 50 == 0});
    // 300 audio chunks of 1000, 1001 or 1002 bytes: only the first size is a whole number of
    // 4-byte blocks.
    if (i % 10 == 0) f.chunks.push_back({1, QByteArray(1000 + i % 3, '\x11'), true});
  }
  f.riffs = 3;
  // Without the super index only the 'idx1' remains, and it covers the 1000 video chunks of the
  // first RIFF.
  f.superIndex = superIndex;
  f.idx1 = true;
  return f;
}

// Three ways to an index: the file from ffmpeg without a super index, an OpenDML file with one
// super index for each of its two streams, and the same file with 'idx1' alone.
TEST(AviHeaderWalk, IndexEqualsThePacketsByEitherStoredIndex) {
  QTemporaryDir dir;
  const QString ffmpegMade = makeAvi(dir, QStringLiteral("a.avi"));
  const QString odml = writeAll(dir, QStringLiteral("odml.avi"), AviTestFile(openDml(true)));
  const QString firstRiff = writeAll(dir, QStringLiteral("idx1.avi"), AviTestFile(openDml(false)));
  struct TCase {
    QString path;
    int superIndexes;
    std::size_t videoEntries;
  };
  for (const TCase& c : {TCase{ffmpegMade, 0, 0}, TCase{odml, 2, 3000}, TCase{firstRiff, 0, 1000}}) {
    SCOPED_TRACE(c.path.toStdString());
    std::vector<TAVIPlayableStream> streams;
    const TAVIHeaderWalk w = walkOf(c.path, streams);
    EXPECT_EQ(w.SuperIndexCount(), c.superIndexes);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].name, QStringLiteral("Stream 0"));
    EXPECT_EQ(streams[1].name, QStringLiteral("Commentary"));
    // A count of 0 means not fixed: the number of pictures in the ffmpeg file is left to the
    // encoder and is compared with ffprobe below.
    if (c.videoEntries) EXPECT_EQ(streams[0].index.size(), c.videoEntries);
    for (int k = 0; k < 2; ++k) {
      // ffprobe leaves out empty chunks (a picture the encoder dropped), the index keeps them.
      std::vector<TAVIIndexEntry> entries;
      for (const TAVIIndexEntry& e : streams[std::size_t(k)].index)
        if (e.Size > 0) entries.push_back(e);
      std::vector<TPacket> want = ffprobePackets(c.path, k);
      // The 'idx1' stops after the first RIFF while ffprobe may go on into the later ones, so the
      // surplus packets are cut. The minimum keeps resize from padding a list that is too short,
      // which the next check must catch.
      if (c.path == firstRiff) want.resize(std::min(want.size(), entries.size()));
      ASSERT_EQ(entries.size(), want.size()) << "stream " << k;
      // Audio entries count whole blocks (ffmpeg's MP3 names a block of 1152: one frame).
      const int align = k == 1 ? w.FAVIsheader[1].BlockAlign() : 1;
      for (std::size_t i = 0; i < want.size(); ++i) {
        // Rounds up to whole blocks: with 4-byte blocks 1001 gives (1001 + 3) / 4 * 4 = 1004, and
        // with a block of 1152 an MP3 frame of 417 bytes counts as 1152. Video has an align of 1
        // and keeps its size.
        EXPECT_EQ(entries[i].Size, (want[i].size + align - 1) / align * align) << k << ":" << i;
        EXPECT_EQ(entries[i].KeyFrame, want[i].key) << k << ":" << i;
      }
    }
    // Every entry points at its chunk's header.
    TFileStream s(c.path, fmOpenRead | fmShareDenyNone);
    for (const TAVIIndexEntry& e : streams[0].index) {
      // A read that comes up short leaves zeros here, so the comparison fails rather than using
      // stale bytes.
      char id[4] = {};
      s.Seek(e.Position, soBeginning);
      s.Read(id, 4);
      ASSERT_EQ(QByteArray(id, 4), QByteArray("00dc"));
    }
  }
}

// The expected times come from ffprobe's picture numbers, not from the position in the packet
// list, so a picture that ffprobe leaves out still takes up its frame time.
TEST(AviFileUtils, KeyFrameTimesAreKeyPicturesTimesEvenFrameTimes) {
  QTemporaryDir dir;
  const QString ffmpegMade = makeAvi(dir, QStringLiteral("a.avi"));
  const QString odml = writeAll(dir, QStringLiteral("odml.avi"), AviTestFile(openDml(true)));
  for (const QString& path : {ffmpegMade, odml}) {
    SCOPED_TRACE(path.toStdString());
    // The frame time of 30000/1001 is 333 667, odd: made even.
    std::vector<std::int64_t> want;
    // 10000000 * 1001 / 30000 rounds to 333667 units of 100 ns and is raised to 333668, so picture
    // 50 lies at 16683400.
    for (const TPacket& p : ffprobePackets(path, 0))
      if (p.key) want.push_back(p.pts * 333668);
    // Guards against two empty lists comparing equal.
    ASSERT_GE(want.size(), 3u);
    TFileStream s(path, fmOpenRead | fmShareDenyNone);
    // The value 42 must be gone afterwards: the call replaces the list and does not append to it.
    std::vector<std::int64_t> got{42};
    EXPECT_TRUE(GetAVIKeyFrameTimes(&s, &got));
    EXPECT_EQ(got, want);
  }
  // A null stream fails but still empties the list, and a null list is refused without being
  // touched.
  std::vector<std::int64_t> list{1};
  EXPECT_FALSE(GetAVIKeyFrameTimes(nullptr, &list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(GetAVIKeyFrameTimes(nullptr, nullptr));
}

// Pins the four results: 3 for a plain file with 'idx1', 2 for OpenDML, 1 for an AVI with one of
// the listed deviations, and 0 for a file that is no AVI, has no 'movi' or cannot be opened.
TEST(AviFileUtils, StructureCheckCases) {
  QTemporaryDir dir;
  const QByteArray good = readAll(makeAvi(dir, QStringLiteral("a.avi")));
  // Overwrites bytes counted from the first match of find, so the length and all chunk sizes stay
  // as they were. The first 'strf' is that of the video stream.
  auto patched = [&](const char* find, int offset, const QByteArray& with) {
    QByteArray b = good;
    const qsizetype at = b.indexOf(find);
    EXPECT_GE(at, 0) << find;
    b.replace(at + offset, with.size(), with);
    return b;
  };
  // A recorder's file: 'movi' right after the header list, its size still 0.
  const qsizetype movi = good.indexOf("movi");
  // The header list starts at byte 12 behind the RIFF header, and its size field lies at 16. That
  // size counts from byte 20, so the list ends at 20 plus the size.
  const qsizetype hdrlEnd = 20 + qsizetype(*reinterpret_cast<const quint32*>(good.constData() + 16));
  // Eight bytes before 'movi' stand the LIST tag and its size. Whatever lay between the two lists
  // is dropped, and hdrlEnd + 4 becomes the size field that is zeroed next.
  QByteArray unfinished = good.left(hdrlEnd) + good.mid(movi - 8);
  unfinished.replace(hdrlEnd + 4, 4, QByteArray(4, '\0'));
  // biClrUsed lies 32 bytes into the video 'strf' data.
  const QByteArray clrUsed = patched("strf", 8 + 32, QByteArray("\x02\0\0\0", 4));
  struct TCase {
    const char* what;
    QByteArray bytes;
    int result;
  };
  const TCase cases[] = {
      {"plain file with idx1", good, 3},
      {"OpenDML file", AviTestFile(openDml(true)), 2},
      {"unfinished recording", unfinished, 1},
      {"colours used", clrUsed, 1},
      {"old form", patched("AVI LIST", 0, QByteArray("AVI\x19", 4)), 1},
      {"no header list first", patched("LIST", 0, "JUNK"), 1},
      {"a WAVE file", patched("AVI ", 0, "WAVE"), 0},
      {"header only", good.left(movi - 8), 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(CheckAVIStructure(writeAll(dir, QStringLiteral("c.avi"), c.bytes)), c.result) << c.what;
  EXPECT_EQ(CheckAVIStructure(dir.filePath(QStringLiteral("missing.avi"))), 0);
}

// The third file differs in frame rate. The fourth matches the first two and is dropped as well,
// because the list ends at the first file that does not fit.
TEST(AviFileUtils, SeamlessListKeepsMatchingFilesAndFrameRateIsRewritten) {
  QTemporaryDir dir;
  const QString a = makeAvi(dir, QStringLiteral("1.avi")), b = makeAvi(dir, QStringLiteral("2.avi"));
  const QString c = makeAvi(dir, QStringLiteral("3.avi"), "25"), d = makeAvi(dir, QStringLiteral("4.avi"));
  QStringList list{a, b, c, d};
  TrimAVISeamlessList(list);
  EXPECT_EQ(list, (QStringList{a, b}));

  // 15000 over 1000 is reported by ffprobe in lowest terms as 15/1.
  SetAVIFrameRate(a, 15000, 1000);
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate", "-of", "csv=p=0", a},
                 &out, 60000);
  EXPECT_EQ(out.trimmed(), QByteArray("15/1"));
  // Setting the rate of a missing file must not create it.
  SetAVIFrameRate(dir.filePath(QStringLiteral("none.avi")), 15000, 1000);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.avi"))));
}

TEST(AviFormat, ChunkIdsAndBlockRounding) {
  // Five characters: the four of the id and the terminator.
  struct TCase {
    const char id[5];
    int number;
    const char* type;
    bool data;
  };
  // The number stands in front for data chunks and behind for "ix03". An id can split well and
  // still be no data chunk, as "11dc" and "00zz" show, and a number that cannot be read gives -1.
  for (const TCase& c : {TCase{"01wb", 1, "wb", true}, TCase{"00dc", 0, "dc", true}, TCase{"ix03", 3, "ix", true},
                         TCase{"11dc", 11, "dc", false}, TCase{"x1dc", -1, "dc", false}, TCase{"00zz", 0, "zz", false}}) {
    int n = 0;
    QString t;
    SplitChunkId(AviFourCC(c.id), n, t);
    EXPECT_EQ(n, c.number) << c.id;
    EXPECT_EQ(t, QLatin1String(c.type)) << c.id;
    EXPECT_EQ(IsAVIChunkId(t, n), c.data) << c.id;
  }
  // Sizes go up to the next whole block, so 4097 takes two blocks of 4096. A block size of 0
  // leaves the size unchanged.
  EXPECT_EQ(RoundToBlocks(1000, 4096), 4096);
  EXPECT_EQ(RoundToBlocks(4097, 4096), 8192);
  EXPECT_EQ(RoundToBlocks(1000, 0), 1000);
}

TEST(AviFileUtils, DamagedFilesGiveWhatTheyHold) {
  QTemporaryDir dir;
  const QByteArray good = AviTestFile(openDml(true));
  // Three cuts, the last two within the first 700 bytes, and a whole copy that the next line
  // damages.
  std::vector<QByteArray> damaged = {good.left(good.size() / 3), good.left(700), good.left(100), good};
  // XOR with a value other than 0 changes each byte it touches. Starting at 12 leaves the RIFF
  // header intact, so the walk gets past the file type.
  for (qsizetype i = 12; i < good.size(); i += 211) damaged.back()[i] = char(damaged.back()[i] ^ 0x6C);
  // The literal is split because the A of AVI would otherwise be read as another digit of the hex
  // escape. The RIFF size claims far more than the 5012 bytes that follow or precede it.
  QByteArray noise("RIFF\xff\xff\xff\x7f" "AVI ", 12);
  // Unsigned multiplication wraps, so the noise is the same on each run.
  for (int i = 0; i < 5000; ++i) noise.append(char((i * 2654435761u) >> 11));
  damaged.push_back(noise);
  for (const QByteArray& bytes : damaged) {
    const QString path = writeAll(dir, QStringLiteral("d.avi"), bytes);
    std::vector<TAVIPlayableStream> streams;
    const TAVIHeaderWalk w = walkOf(path, streams);
    TFileStream s(path, fmOpenRead | fmShareDenyNone);
    // From the OpenDML indexes, whatever they say, each stream's entries only move forward.
    if (w.SuperIndexCount() == int(w.FAVImheader.dwStreams))
      for (const TAVIPlayableStream& p : streams)
        for (std::size_t i = 1; i < p.index.size(); ++i) EXPECT_GT(p.index[i].Position, p.index[i - 1].Position);
    std::vector<std::int64_t> times;
    // The result is left open, since damage may or may not leave usable key frames. What counts is
    // that the call returns.
    GetAVIKeyFrameTimes(&s, &times);
    const int check = CheckAVIStructure(path);
    EXPECT_TRUE(check >= 0 && check <= 3);
  }
}

namespace {

// The file with `depth` LISTs nested one in another at the start of its header list; the
// header and RIFF sizes grow to hold them.
QByteArray withNestedLists(QByteArray bytes, int depth) {
  const qsizetype hdrl = bytes.indexOf("hdrl");
  QByteArray nest;
  nest.reserve(qsizetype(depth) * 12);
  for (int i = 0; i < depth; ++i) {
    // Each size covers its own 4-byte type and the 12 bytes of every list inside it: a depth of 3
    // gives 28, 16 and 4.
    const quint32 size = quint32(4 + 12 * (depth - 1 - i));
    nest.append("LIST").append(reinterpret_cast<const char*>(&size), 4).append("nest");
  }
  auto grow = [&](qsizetype sizeAt) {
    // Copied with memcpy, as the field need not be aligned for a 32-bit read.
    quint32 v;
    std::memcpy(&v, bytes.constData() + sizeAt, 4);
    v += quint32(nest.size());
    bytes.replace(sizeAt, 4, QByteArray(reinterpret_cast<const char*>(&v), 4));
  };
  // Offset 4 is the RIFF size and hdrl - 4 that of the header list. Both enclose the nest, so both
  // grow by its whole length.
  grow(4);
  grow(hdrl - 4);
  // Right behind the list type, so a reader meets the nest before the main header.
  bytes.insert(hdrl + 4, nest);
  return bytes;
}

}  // namespace

TEST(AviFileUtils, DeeplyNestedHeaderListsArePassedOver) {
  QTemporaryDir dir;
  const QString plain = makeAvi(dir, QStringLiteral("a.avi"));
  std::vector<TAVIPlayableStream> want;
  walkOf(plain, want);
  ASSERT_EQ(want.size(), 2u);
  // Deep enough that one stack frame a list overflows any thread's stack.
  const QString nested = writeAll(dir, QStringLiteral("nested.avi"), withNestedLists(readAll(plain), 200000));
  EXPECT_EQ(CheckAVIStructure(nested), 3);
  std::vector<TAVIPlayableStream> streams;
  const TAVIHeaderWalk w = walkOf(nested, streams);
  ASSERT_EQ(streams.size(), 2u);
  // The index must be as long as that of the file without the nest.
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(streams[k].index.size(), want[k].index.size()) << k;
  // The main header lies behind the nest, so its stream count shows that the walk got past the
  // lists.
  EXPECT_EQ(w.FAVImheader.dwStreams, 2u);
  TFileStream s(nested, fmOpenRead | fmShareDenyNone);
  std::vector<std::int64_t> times;
  EXPECT_TRUE(GetAVIKeyFrameTimes(&s, &times));
}
